/*
 * Builds and drives the property bar's crop row: a live size label, a popup of aspect ratios, and
 * buttons to reset the frame to the whole picture, cancel and apply. Each control forwards to the
 * canvas's sessions, and every action does nothing while there is no canvas. refreshCropSize
 * rewrites the size label from the current crop session.
 */
#include "app/editor/inspectors/PropertyBar.h"

#include "app/editor/inspectors/StyleBinding.h"
#include "app/support/AccentColor.h"
#include "app/support/SystemFont.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <algorithm>

namespace vorlix {

namespace {

// The popup's item i stands for aspects[i]. Both the initial selection and cropAspectChanged rely
// on this order.
constexpr auto aspects = allCases<CropAspect>();

} // namespace

void PropertyBar::buildCropRows()
{
    auto* size = new QLabel;
    size->setTextFormat(Qt::PlainText);
    size->setFont(digitsFont(11, QFont::DemiBold));
    // Kept, so that refreshCropSize can update it later.
    m_cropSizeLabel = size;

    QPushButton* apply = textButton(QStringLiteral("Applica"),
                                    QStringLiteral("Conferma il ritaglio (Invio, o doppio clic nel riquadro)"));
    // Return belongs to the canvas, which applies the crop itself.
    apply->setDefault(false);
    QPalette accent = apply->palette();
    // The button role gets the accent colour, which marks Apply as the main action.
    accent.setColor(QPalette::Button, vorlixAccent());
    apply->setPalette(accent);
    connect(apply, &QPushButton::clicked, this, &PropertyBar::applyCrop);

    auto* popup = new QComboBox;
    popup->setAttribute(Qt::WA_MacSmallSize);
    popup->setFont(systemFont(11));
    for (const CropAspect aspect : aspects)
        popup->addItem(title(aspect));
    // With no canvas the popup shows the free aspect.
    const CropAspect current = m_canvas ? m_canvas->canvas().sessions().cropAspect() : CropAspect::free;
    const auto found = std::find(aspects.begin(), aspects.end(), current);
    // An aspect missing from the list falls back to the first item.
    popup->setCurrentIndex(found == aspects.end() ? 0 : int(found - aspects.begin()));
    popup->setToolTip(QStringLiteral("Proporzioni del ritaglio"));
    // activated fires only for user choices, so the setCurrentIndex above does not write back to
    // the session.
    connect(popup, &QComboBox::activated, this, &PropertyBar::cropAspectChanged);

    QPushButton* whole =
        textButton(QStringLiteral("Immagine intera"), QStringLiteral("Riporta il riquadro a tutta l'immagine"));
    connect(whole, &QPushButton::clicked, this, &PropertyBar::resetCrop);
    QPushButton* cancel = textButton(QStringLiteral("Annulla"), QStringLiteral("Lascia il ritaglio com'era (Esc)"));
    connect(cancel, &QPushButton::clicked, this, &PropertyBar::cancelCrop);

    addRow({label(QStringLiteral("Ritaglio")), size, separator(20), label(QStringLiteral("Proporzioni")), popup,
            separator(20), whole, cancel, apply});
}

void PropertyBar::refreshCropSize()
{
    const CanvasView* canvas = m_canvas;
    const CropSession* crop = canvas ? canvas->canvas().session<CropSession>() : nullptr;
    // With no crop session or no label, the text stays as it was.
    if (!crop || !m_cropSizeLabel)
        return;
    // Example: a 1023.7 × 511.2 rectangle shows as "1023 × 511 px".
    const Size size = crop->rect().size;
    // Cut toward zero: a fraction of a pixel is not yet a pixel.
    m_cropSizeLabel->setText(
        QStringLiteral("%1 × %2 px").arg(static_cast<long long>(size.width)).arg(static_cast<long long>(size.height)));
}

void PropertyBar::cropAspectChanged(int index)
{
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().sessions().setCropAspect(aspects[std::size_t(std::clamp(index, 0, int(aspects.size()) - 1))]);
}

void PropertyBar::resetCrop()
{
    CanvasView* canvas = m_canvas;
    const CropSession* crop = canvas ? canvas->canvas().session<CropSession>() : nullptr;
    if (!crop)
        return;
    // The whole picture is the rectangle from the origin with the preview's pixel size.
    canvas->canvas().sessions().setCropRect(Rect{{0, 0}, crop->preview().pixelSize});
}

void PropertyBar::cancelCrop()
{
    // Without a canvas, cancel and apply do nothing.
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().sessions().cancelCrop();
}

void PropertyBar::applyCrop()
{
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().sessions().applyCrop();
}

} // namespace vorlix
