/*
 * Collects what a walk may act on at this moment. Each control carries a kind, a widget or action,
 * a global rectangle and a log name. reachNow lists the shown top-level windows in a fixed order,
 * then takes controls from the active popup alone, else from the active modal window alone, else
 * from every window that is not a popup. addControls sorts a window's widgets through kindOf,
 * keeping leaf controls and dropping containers and the inner parts of compound controls. Menus,
 * menu bars and tab bars give one entry per item, and describe and className give the names
 * logged.
 */
#include "app/walk/Controls.h"

#include "app/capture/SelectionView.h"
#include "app/editor/canvas/CanvasView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vorlix::test {

namespace {

// Only the top-left corner is mapped; the size stays the same, since mapping does not scale.
QRect globalRect(const QWidget* widget, const QRect& local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The part of `widget` on screen, clipped by its parents; empty when none is.
QRect shownRect(const QWidget* widget) { return globalRect(widget, widget->visibleRegion().boundingRect()); }

// Only direct, visible, non-window children count; kindOf treats a widget that has one as a
// container.
bool hasShownChild(const QWidget* widget)
{
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::ranges::any_of(children, [](const QWidget* child) { return child->isVisible() && !child->isWindow(); });
}

// Removes mnemonic ampersands, and falls back to the tooltip for an action with no text.
QString actionName(const QAction* action)
{
    QString text = action->text();
    text.remove(u'&');
    return text.isEmpty() ? action->toolTip() : text;
}

// Looks at ancestors up to the enclosing window, but never the window itself or anything beyond
// it.
bool isInside(const QWidget* widget, const char* className)
{
    for (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget())
        if (parent->inherits(className))
            return true;
    return false;
}

// The first matching test decides. For example, a QPlainTextEdit is text here before the
// QAbstractScrollArea and QFrame tests below could drop it.
std::optional<ControlKind> kindOf(const QWidget* widget)
{
    if (dynamic_cast<const vorlix::CanvasView*>(widget))
        return ControlKind::canvas;
    if (dynamic_cast<const vorlix::SelectionView*>(widget))
        return ControlKind::overlay;
    if (qobject_cast<const QAbstractButton*>(widget))
        return ControlKind::button;
    if (qobject_cast<const QComboBox*>(widget))
        return ControlKind::choice;
    if (qobject_cast<const QAbstractSlider*>(widget))
        return ControlKind::slider;
    if (qobject_cast<const QAbstractSpinBox*>(widget))
        return ControlKind::text;
    // A line edit inside a spin box or combo box is a part of that control, which is counted on
    // its own.
    if (qobject_cast<const QLineEdit*>(widget))
        return isInside(widget, "QAbstractSpinBox") || isInside(widget, "QComboBox") ? std::nullopt
                                                                                     : std::optional(ControlKind::text);
    if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return ControlKind::text;
    if (qobject_cast<const QAbstractItemView*>(widget))
        return ControlKind::list;
    if (qobject_cast<const QSplitterHandle*>(widget))
        return ControlKind::other;
    // Containers, labels, frames and the parts of the controls above are no controls of
    // their own; a leaf of a class of the program's own is.
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QMenuBar*>(widget) ||
        qobject_cast<const QTabBar*>(widget) || widget->inherits("QAbstractScrollArea") || widget->inherits("QFrame") ||
        typeid(*widget) == typeid(QWidget) || hasShownChild(widget))
        return std::nullopt;
    // Leaf parts of spin boxes, combo boxes, item views, and direct children of the canvas belong
    // to those controls.
    if (isInside(widget, "QAbstractSpinBox") || isInside(widget, "QComboBox") ||
        isInside(widget, "QAbstractItemView") || dynamic_cast<const vorlix::CanvasView*>(widget->parentWidget()))
        return std::nullopt;
    return ControlKind::other;
}

// "Esci" ends the program, and with it the walk.
bool quits(const QAction* action)
{
    // Either test is enough, so an item with the standard quit shortcut is dropped whatever its
    // text.
    return action->shortcut() == QKeySequence(QKeySequence::Quit) || actionName(action).startsWith(u"Esci");
}

void addMenuItems(QMenu* menu, std::vector<Control>& controls)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled() || quits(action))
            continue;
        // An empty geometry means the item is not laid out, so there is nothing to click.
        const QRect rect = menu->actionGeometry(action);
        if (rect.isEmpty())
            continue;
        controls.push_back({ControlKind::menuItem, menu, action, globalRect(menu, rect), actionName(action)});
    }
}

void addControls(QWidget* window, std::vector<Control>& controls)
{
    // findChildren is recursive and also returns widgets of child windows; the window() test keeps
    // only this window's own.
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->window() != window || !widget->isVisible() || !widget->isEnabled())
            continue;
        if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* action : bar->actions()) {
                const QRect rect = bar->actionGeometry(action);
                if (action->isVisible() && action->isEnabled() && !rect.isEmpty())
                    controls.push_back(
                        {ControlKind::menuBarItem, bar, action, globalRect(bar, rect), actionName(action)});
            }
            // The bar itself is not added as well.
            continue;
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i) && tabs->isTabVisible(i))
                    controls.push_back({ControlKind::tab, tabs, nullptr, globalRect(tabs, tabs->tabRect(i)),
                                        QStringLiteral("scheda \"%1\"").arg(tabs->tabText(i))});
            continue;
        }
        const std::optional<ControlKind> kind = kindOf(widget);
        if (!kind)
            continue;
        QWidget* target = widget;
        // For scroll areas that are not text, the viewport's shown rectangle is used, because the
        // viewport receives the mouse events; text widgets keep their whole rectangle.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget); area && *kind != ControlKind::text)
            target = area->viewport();
        const QRect rect = shownRect(target);
        // Drops controls under 2 pixels wide or high, including those clipped away entirely, whose
        // rectangle is empty.
        if (rect.width() < 2 || rect.height() < 2)
            continue;
        // The name describes the original widget, even when the viewport is the target.
        controls.push_back({*kind, target, nullptr, rect, describe(widget)});
    }
    // findChildren never returns the window itself, so a selection window is added here as its own
    // control.
    if (const std::optional<ControlKind> kind = kindOf(window); kind == ControlKind::overlay)
        controls.push_back({*kind, window, nullptr, shownRect(window), describe(window)});
}

// Windows in a fixed order, so that a seed walks the same way: by kind, then title, then place.
bool shownBefore(const QWidget* a, const QWidget* b)
{
    // Tuples compare field by field, so position and width decide only between windows of the same
    // class and title.
    const auto key = [](const QWidget* w) {
        return std::tuple(className(w), w->windowTitle(), w->x(), w->y(), w->width());
    };
    return key(a) < key(b);
}

} // namespace

QString className(const QWidget* widget)
{
    // Qt's class name is used unless it is plain QWidget, which is also what a subclass without
    // Q_OBJECT reports. In that case the C++ type is demangled instead.
    const QString meta = QString::fromLatin1(widget->metaObject()->className());
    if (meta != QLatin1String("QWidget"))
        return meta;
    int status = 0;
    // The demangler allocates with malloc and sets status to 0 on success, so the pointer is freed
    // with free.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(*widget).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? QString::fromLatin1(name.get()) : meta;
}

QString describe(const QWidget* widget)
{
    // Takes the first non-empty of: button text, accessible name, title (for windows only), and
    // the tooltip's first 40 characters. For example, a QPushButton with text "&Salva" is logged
    // as QPushButton "Salva".
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    if (text.isEmpty())
        text = widget->accessibleName();
    if (text.isEmpty() && widget->isWindow())
        text = widget->windowTitle();
    if (text.isEmpty())
        text = widget->toolTip().left(40);
    text.remove(u'&');
    const QString name = className(widget);
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

Reach reachNow()
{
    Reach reach;
    const auto all = QApplication::topLevelWidgets();
    // Leaves out minimized windows, the tray icon's own window and tooltips.
    for (QWidget* window : all)
        if (window->isVisible() && !window->isMinimized() && !window->inherits("QSystemTrayIconSys") &&
            !(window->windowType() == Qt::ToolTip))
            reach.windows.emplace_back(window);
    std::ranges::sort(reach.windows, [](const QPointer<QWidget>& a, const QPointer<QWidget>& b) {
        return shownBefore(a.data(), b.data());
    });

    // An open popup takes all the input, so only its controls are listed; a QMenu lists its items.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        reach.popup = popup;
        if (auto* menu = qobject_cast<QMenu*>(popup))
            addMenuItems(menu, reach.controls);
        else
            addControls(popup, reach.controls);
        return reach;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        reach.modal = modal;
        addControls(modal, reach.controls);
        return reach;
    }
    // Popup windows are skipped here; they are reached only through the active popup branch above.
    for (const QPointer<QWidget>& window : reach.windows)
        if (window->windowType() != Qt::Popup)
            addControls(window, reach.controls);
    return reach;
}

} // namespace vorlix::test
