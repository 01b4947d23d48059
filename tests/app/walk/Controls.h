#pragma once
// What a person can reach on the program's windows at this moment: the open menu's items
// when a menu is open, the controls of the window that holds the input when a dialog is
// modal, otherwise the controls of every shown window. A control is reachable when it and
// its window are shown, it is enabled and some of it is on screen.
//
// Rectangles are in Qt's global logical pixels.

#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class QAction;
class QWidget;

namespace vorlix::test {

enum class ControlKind {
    button,      // pressed: buttons, check boxes, the bar's tool buttons
    text,        // typed into: line edits, spin boxes, the text being edited on the canvas
    slider,      // dragged or scrolled
    choice,      // a combo box, opened
    tab,         // one tab of a tab bar
    list,        // the items of a list or a tree
    canvas,      // the editor's drawing area: drags, clicks, double clicks, the wheel
    overlay,     // a capture's selection: drags, clicks and its keys
    menuItem,    // an item of the open menu
    menuBarItem, // a title of a window's menu bar
    other,       // any other widget drawn and handled by the program itself
};

struct Control {
    ControlKind kind;
    QPointer<QWidget> widget;
    QPointer<QAction> action; // the menu item or menu title, for those kinds
    QRect rect;
    QString name; // how the walk's log names it
};

// Where the input goes now: the open popup, or the modal window, or every window.
struct Reach {
    QPointer<QWidget> popup;
    QPointer<QWidget> modal;
    std::vector<QPointer<QWidget>> windows; // shown top-level windows, the tray icon left out
    std::vector<Control> controls;
};

Reach reachNow();

// A short name of a widget for the log: its class and its text, title or tooltip.
QString describe(const QWidget* widget);
// The widget's class, unmangled.
QString className(const QWidget* widget);

} // namespace vorlix::test
