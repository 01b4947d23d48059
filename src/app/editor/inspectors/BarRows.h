#pragma once
// One content of the property bar (CropRows, PanelRows, DocumentRows, StyleRows): made for
// that content, it appends its rows to the bar, keeps their controls and brings them up to
// date on every refresh. A rebuild of the bar lets it go once the event that led there is
// handled, with its rows, so that a control whose signal led to the rebuild still finds
// it; connections made with it as their context end with it.
//
// The small controls the rows are made of, alike in every content, are made here too.

#include "app/editor/canvas/CanvasStyleEditing.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace vorlix {

class SegmentedControl;

class BarRows : public QObject {
public:
    // Child of the bar, which deletes it at the latest.
    explicit BarRows(QObject* bar) : QObject(bar) {}

    // Puts current values into the controls; `context` is the style being edited, for the
    // rows that show one.
    virtual void refresh(const std::optional<CanvasStyleEditing::StyleContext>& context) = 0;

    // ---- The controls rows are made of
    // A labelled group inside a row: its items side by side, `spacing` apart.
    static QWidget* group(const std::vector<QWidget*>& items, int spacing = 5);
    // Secondary 11-point text.
    static QLabel* label(const QString& text);
    // An empty label of fixed width for a value, in digits of equal width.
    static QLabel* valueLabel(int width);
    // A choice among pictures: 40-point segments, the i-th tip on segment i.
    static SegmentedControl* largeImageControl(const std::vector<QIcon>& images, const QStringList& tips);
    // A small push button of 11-point text.
    static QPushButton* textButton(const QString& title, const QString& toolTip = {});
    // A vertical rule 9 points wide.
    static QWidget* separator(int height = 20);
};

} // namespace vorlix
