#pragma once
// The property bar while a panel is being cropped: the crop's size in pixels, its
// proportions, and the buttons that reset, cancel and apply it, each acting on the
// canvas's crop session.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/inspectors/BarRows.h"

#include <QLabel>
#include <QPointer>

namespace vorlix {

class PropertyBar;

class CropRows final : public BarRows {
public:
    // Appends its rows to `bar`, which outlives it.
    explicit CropRows(PropertyBar& bar);

    void refresh(const std::optional<CanvasStyleEditing::StyleContext>& context) override;

    // "250 × 120 px": the crop's size, shown at its head.
    QLabel* sizeLabel() const { return m_sizeLabel; }

    void aspectChosen(int index);
    // The frame back to the whole image ("Immagine intera").
    void resetCrop();
    void cancelCrop();
    void applyCrop();

private:
    QPointer<CanvasView> m_canvas;
    QPointer<QLabel> m_sizeLabel;
};

} // namespace vorlix
