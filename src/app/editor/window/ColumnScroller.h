#pragma once
// The property column's place in the editor window: it keeps the column's width and, when
// the window is too low for all the column shows, scrolls it up and down with a thin bar
// over the column's edge instead of asking the window for more height. So choosing a tool,
// selecting an object or starting a crop never resizes the window nor moves the picture.

#include <QScrollArea>

namespace vorlix {

class PropertyColumn;

class ColumnScroller final : public QScrollArea {
public:
    // Takes the column as its scrolled widget.
    explicit ColumnScroller(PropertyColumn* column, QWidget* parent = nullptr);
};

} // namespace vorlix
