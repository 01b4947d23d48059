#pragma once
// A small dark panel that floats above every window and never takes the keyboard (the
// quick preview, the scrolling capture's controls): a frameless tool window of a fixed
// size whose rounded plate is cut out by a mask, since without a compositing manager a
// translucent window shows black corners. Its palette gives the plate's grey
// (QPalette::Window), the text on it (WindowText) and quieter text (PlaceholderText);
// labels on it inherit them.

#include <QColor>
#include <QWidget>

class QPushButton;

namespace vorlix {

class DarkPanel : public QWidget {
public:
    static constexpr QColor plate{38, 38, 40};
    static constexpr QColor text{235, 235, 235};
    static constexpr QColor quietText{170, 170, 175};

    // `extraFlags` adds to the flags every such panel has.
    DarkPanel(QSize size, double cornerRadius, Qt::WindowFlags extraFlags = {});

    // A small push button for the panel: a click leaves the keyboard where it was.
    static QPushButton* button(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cornerRadius;
};

} // namespace vorlix
