/*
 * Walks a shown widget and everything shown inside it, and turns what a person would see wrong
 * into one readable line per fault. For each widget, textFault picks a way to measure the text by
 * the widget's kind, and overflow compares what the text needs with the room it is drawn in,
 * allowing `slack` on each axis. collect then checks each shown child against its parent's
 * rectangle and against its later siblings, and recurses into it, so the walk visits parents
 * before children. lookFaults starts that walk at the window and adds menuFaults when the window
 * is a QMenu, since a menu's items are actions, not widgets. alignmentFaults groups settings rows
 * by the x of their left and right edges, and writeScreenshot stores a grab of the window.
 */
#include "LookCheck.h"

#include "app/editor/inspectors/ColumnButton.h"
#include "app/editor/window/BarIndicator.h"
#include "app/editor/window/CanvasBadge.h"
#include "app/editor/window/ToolButton.h"
#include "app/settings/SettingsRow.h"
#include "app/settings/SettingsSection.h"
#include "app/support/ElidedLabel.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolButton>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace vorlix::test {

namespace {

// Text measured in one font and drawn in another can differ by a fraction of a pixel.
constexpr double slack = 0.5;

// Empty text gives an empty string, so a widget with no text is named by its class alone, with no
// empty pair of guillemets.
QString quoted(const QString& text) { return text.isEmpty() ? QString() : u" «"_s + text + u"»"_s; }

// The project's own painted widgets come first, each named by the text it draws; any other widget
// falls through to the generic Qt kinds below.
QString nameOf(const QWidget& widget)
{
    if (const auto* button = dynamic_cast<const ColumnButton*>(&widget))
        return u"ColumnButton"_s + quoted(button->title());
    if (const auto* button = dynamic_cast<const ToolButton*>(&widget))
        return u"ToolButton"_s + quoted(button->title());
    if (const auto* indicator = dynamic_cast<const BarIndicator*>(&widget))
        return u"BarIndicator"_s + quoted(indicator->caption());
    if (const auto* label = qobject_cast<const ElidedLabel*>(&widget))
        return u"ElidedLabel"_s + quoted(label->text());
    // For Qt's own kinds the text depends on the kind, and an empty line edit is named by its
    // placeholder; widgets of other kinds keep an empty text.
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    else if (const auto* box = qobject_cast<const QComboBox*>(&widget))
        text = box->currentText();
    else if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        text = field->text().isEmpty() ? field->placeholderText() : field->text();
    // The class name, then "#objectName" when one is set, then at most the first 40 characters of
    // the text.
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        name += u"#"_s + widget.objectName();
    return name + quoted(text.left(40));
}

// A titled window goes by its title, an untitled one by its class name.
QString windowName(const QWidget& window)
{
    return window.windowTitle().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                          : window.windowTitle();
}

// The window is the widget's top-level window, so a fault deep in the tree still says which window
// it is in.
QString fault(const QWidget& widget, const QString& what)
{
    return windowName(*widget.window()) + u" › "_s + nameOf(widget) + u": "_s + what;
}

// Prints one decimal: 52.34 prints as "52.3".
QString number(double value) { return QString::number(value, 'f', 1); }

// A rectangle at 10,20 that is 30 wide and 40 high reads "10,20 30 × 40".
QString rectText(const QRect& r) { return u"%1,%2 %3 × %4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// "needs 52.3 × 15.0 in 48.0 × 15.0" when `need` is larger than `room`, else nothing.
std::optional<QString> overflow(QSizeF need, QSizeF room)
{
    // Each axis may go over by up to `slack`: a need of 48.4 in a room of 48.0 passes, 48.6 fails.
    // The check passes only when both axes fit.
    if (need.width() <= room.width() + slack && need.height() <= room.height() + slack)
        return std::nullopt;
    return u"text needs "_s + number(need.width()) + u" × "_s + number(need.height()) + u" but has "_s +
           number(room.width()) + u" × "_s + number(room.height());
}

// `extraWidth` is what sits beside the text on the same line, such as an icon. It is added to the
// text's width rather than taken from the room.
std::optional<QString> singleLine(const QString& text, const QFont& font, QSizeF room, double extraWidth = 0)
{
    const QFontMetricsF metrics(font);
    // With TextShowMnemonic, "&Salva" is measured without its ampersand, as it is drawn.
    const QSizeF need = metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    // Ascent and descent: the line's leading may be cut without losing ink.
    return overflow({need.width() + extraWidth, metrics.ascent() + metrics.descent()}, room);
}

// A label with no text, or one showing a pixmap, has nothing to measure.
std::optional<QString> labelFault(const QLabel& label)
{
    if (label.text().isEmpty() || !label.pixmap().isNull())
        return std::nullopt;
    // The room is the contents rectangle less the label's margin on all four sides: 100 × 20
    // contents with a margin of 2 leave 96 × 16.
    QRectF room =
        QRectF(label.contentsRect()).adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    // A label counts as rich when its format says so, or when its format is AutoText and
    // Qt::mightBeRichText judges the text to be markup.
    const bool rich =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (rich) {
        // The rich text is laid out in the label's font with no document margin, so its size
        // compares directly with the room.
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setDocumentMargin(0);
        document.setHtml(label.text());
        // Only a wrapping label gets the room's width. Otherwise the document keeps its natural
        // width, and idealWidth shows how wide the text wants to be.
        if (label.wordWrap())
            document.setTextWidth(room.width());
        // idealWidth gives the width the laid-out lines actually take, and the height grows when
        // wrapped lines don't fit the room.
        return overflow({document.idealWidth(), document.size().height()}, room.size());
    }
    // Plain text that does not wrap is measured as one line.
    if (!label.wordWrap())
        return singleLine(label.text(), label.font(), room.size());
    const QFontMetricsF metrics(label.font());
    // The text is wrapped at the room's width with the label's alignment. A returned size larger
    // than the room means the lines don't fit.
    const QRectF need = metrics.boundingRect(room, int(label.alignment()) | Qt::TextWordWrap, label.text());
    return overflow(need.size(), room.size());
}

// The text the label draws must fit its contents first. Only then is a shortened text allowed, and
// only if the whole text is in the tool tip.
std::optional<QString> elidedLabelFault(const ElidedLabel& label)
{
    // shownText is what the label draws, and it may be shorter than text().
    const QString shown = label.shownText();
    if (auto cut = singleLine(shown, label.font(), label.contentsRect().size()))
        return cut;
    // A shortened text passes when the tool tip holds the whole text, or when nothing was
    // shortened.
    if (shown != label.text() && label.toolTip() != label.text())
        return u"cut to «"_s + shown + u"» without the whole text in its tool tip"_s;
    return std::nullopt;
}

// A button's text and icon against the part of the button that holds them: the contents
// of a push button (less its menu's arrow), or the text beside a check box's box.
std::optional<QString> buttonFault(const QAbstractButton& button, QStyle::SubElement contents)
{
    // A button with no text has nothing to measure, whatever its icon.
    if (button.text().isEmpty())
        return std::nullopt;
    // The option carries what the style sizes the contents by: the widget's state, its text and
    // icon, and the flat and menu features. That way subElementRect returns the same room the
    // style paints into.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const auto* push = qobject_cast<const QPushButton*>(&button);
    if (push && push->isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (push && push->menu())
        option.features |= QStyleOptionButton::HasMenu;
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    // The icon sits on the text's line, with 4 pixels between them: a 16-wide icon adds 20 to the
    // text's width.
    double extra = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
    // A push button with a menu also needs its indicator's width, added to the text's width.
    if (push && push->menu())
        extra += button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
    return singleLine(button.text(), button.font(), room.size(), extra);
}

std::optional<QString> toolButtonFault(const QToolButton& button)
{
    const bool hasIcon = !button.icon().isNull();
    // A button with an icon in icon-only style draws no text. A button with text but no icon is
    // still measured, whatever its style.
    if (button.text().isEmpty() || (hasIcon && button.toolButtonStyle() == Qt::ToolButtonIconOnly))
        return std::nullopt;
    // The room is the whole button less its default frame on each side: 80 × 24 with a frame of 1
    // leaves 78 × 22.
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    QSizeF room = QSizeF(button.size()) - QSizeF(2 * frame, 2 * frame);
    // A menu's arrow takes a column of its own beside the text, or the corner under it.
    if (button.popupMode() == QToolButton::MenuButtonPopup || button.menu())
        room.rwidth() -= button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button);
    // Beside the icon, the icon's width plus 4 goes on the text's line. Under the icon, the icon's
    // height comes out of the room instead.
    double extra = 0;
    if (hasIcon && button.toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        extra = button.iconSize().width() + 4;
    if (hasIcon && button.toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        room.rheight() -= button.iconSize().height();
    return singleLine(button.text(), button.font(), room, extra);
}

std::optional<QString> comboFault(const QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    option.currentText = box.currentText();
    // The edit field is where the chosen text shows. Every item is measured against it, not just
    // the current one, since any item may be chosen.
    const QRect room = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    for (int i = 0; i < box.count(); ++i) {
        // Each item's icon, if it has one, adds the icon width plus 4 to that item's line.
        const double extra = box.itemIcon(i).isNull() ? 0 : box.iconSize().width() + 4;
        // Only the first item that does not fit is reported, named by its text.
        if (auto cut = singleLine(box.itemText(i), box.font(), room.size(), extra))
            return u"item «"_s + box.itemText(i) + u"»: "_s + *cut;
    }
    return std::nullopt;
}

// A field shows its whole text when the text is the program's: read only, a spin box's
// value, or the placeholder of an empty field. What the user types may scroll.
std::optional<QString> lineEditFault(const QLineEdit& field)
{
    // A line edit whose parent is a spin box is taken as the box's value display.
    const bool spinValue = qobject_cast<const QAbstractSpinBox*>(field.parentWidget()) != nullptr;
    const QString text = field.text().isEmpty() ? field.placeholderText() : field.text();
    // Nothing is checked for a field with neither text nor placeholder, or for typed text in a
    // field that is editable and not a spin box's.
    if (text.isEmpty() || !(field.isReadOnly() || spinValue || field.text().isEmpty()))
        return std::nullopt;
    QStyleOptionFrame option;
    option.initFrom(&field);
    // The frame width is set only when the field has a frame, so the contents rectangle below
    // leaves it out only then.
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    const QMargins margins = field.textMargins();
    QRect room = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    room = room.marginsRemoved(margins).adjusted(2, 0, -2, 0); // the field's own margin at each side
    return singleLine(text, field.font(), room.size());
}

// Picks one measure by kind, most specific first: ElidedLabel before QLabel, and Qt's kinds before
// the project's painted widgets. A widget of no listed kind has no text fault.
std::optional<QString> textFault(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const ElidedLabel*>(&widget))
        return elidedLabelFault(*label);
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return labelFault(*label);
    if (const auto* button = qobject_cast<const QPushButton*>(&widget))
        return buttonFault(*button, QStyle::SE_PushButtonContents);
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget))
        return buttonFault(*box, QStyle::SE_CheckBoxContents);
    if (const auto* radio = qobject_cast<const QRadioButton*>(&widget))
        return buttonFault(*radio, QStyle::SE_RadioButtonContents);
    if (const auto* button = qobject_cast<const QToolButton*>(&widget))
        return toolButtonFault(*button);
    if (const auto* box = qobject_cast<const QComboBox*>(&widget))
        return comboFault(*box);
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        return lineEditFault(*field);
    // A ColumnButton is measured in its title font against its title rectangle, not its whole
    // size.
    if (const auto* button = dynamic_cast<const ColumnButton*>(&widget))
        return singleLine(button->title(), button->titleFont(), button->titleRect().size());
    // A ToolButton is measured only while it shows its label, and against its whole size.
    if (const auto* button = dynamic_cast<const ToolButton*>(&widget))
        return button->showsLabel() ? singleLine(button->title(), ToolButton::labelFont(), button->size())
                                    : std::nullopt;
    // A ValueIndicator whose value fits does not return here. It falls through, so its caption is
    // still checked if it is also a BarIndicator.
    if (const auto* indicator = dynamic_cast<const ValueIndicator*>(&widget)) {
        if (auto cut = singleLine(indicator->value(), ValueIndicator::valueFont(), indicator->size()))
            return cut;
    }
    if (const auto* indicator = dynamic_cast<const BarIndicator*>(&widget))
        return singleLine(indicator->caption(), BarIndicator::captionFont(), indicator->size());
    return std::nullopt;
}

// Only direct child widgets are kept: those that are not windows of their own, are visible as far
// as this parent is concerned, and have a non-empty geometry. Hidden or zero-sized children are
// not measured, bounded or walked.
std::vector<const QWidget*> shownChildren(const QWidget& widget)
{
    std::vector<const QWidget*> children;
    for (const QObject* child : widget.children())
        if (const auto* shown = qobject_cast<const QWidget*>(child))
            if (!shown->isWindow() && shown->isVisibleTo(&widget) && !shown->geometry().isEmpty())
                children.push_back(shown);
    return children;
}

// Badges float over the canvas on purpose, a dialog's size grip over its corner.
bool floatsOnPurpose(const QWidget& widget)
{
    return dynamic_cast<const CanvasBadge*>(&widget) != nullptr || qobject_cast<const QSizeGrip*>(&widget) != nullptr;
}

// The widget a scroll area scrolls may be larger than the part of it that shows.
bool isScrolledContent(const QWidget& widget)
{
    // The chain is widget → viewport → scroll area: the widget counts as scrolled when its parent
    // is the viewport of a QAbstractScrollArea.
    const QWidget* parent = widget.parentWidget();
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// A preorder walk. The widget's own text comes first; then, for each shown child, its bounds and
// its overlaps with later siblings are checked before its own subtree is walked.
void collect(const QWidget& widget, QStringList& faults)
{
    if (auto cut = textFault(widget))
        faults << fault(widget, *cut);
    const std::vector<const QWidget*> children = shownChildren(widget);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QWidget& child = *children[i];
        // Both rectangles are in the parent's coordinates: the child's geometry against the
        // parent's rect(). Content inside a scroll area may be larger than what shows, so it is
        // exempt.
        if (!isScrolledContent(child) && !widget.rect().contains(child.geometry()))
            faults << fault(child, u"lies outside "_s + nameOf(widget) + u" ("_s + rectText(child.geometry()) +
                                       u" in "_s + rectText(widget.rect()) + u")"_s);
        // j starts after i, so each pair of siblings is compared once. The fault goes on the
        // earlier child and names the later one.
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const QWidget& other = *children[j];
            // A pair is exempt when either widget floats on purpose.
            if (!floatsOnPurpose(child) && !floatsOnPurpose(other) && child.geometry().intersects(other.geometry()))
                faults << fault(child, u"overlaps "_s + nameOf(other));
        }
        collect(child, faults);
    }
}

} // namespace

// The window is the root of the walk, so its own text is checked too.
QStringList lookFaults(const QWidget& window)
{
    QStringList faults;
    collect(window, faults);
    if (const auto* menu = qobject_cast<const QMenu*>(&window))
        faults << menuFaults(*menu);
    return faults;
}

QStringList menuFaults(const QMenu& menu)
{
    QStringList faults;
    for (QAction* action : menu.actions()) {
        // Hidden actions and separators are skipped.
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QRect item = menu.actionGeometry(action);
        // The text is cut at the first tab, so "Salva\tCtrl+S" is measured as "Salva".
        const QString title = action->text().section(u'\t', 0, 0);
        const QString where = windowName(menu) + u" › «"_s + title + u"»: "_s;
        // right() and bottom() are the last pixel inside the item, so an item whose right() equals
        // the menu's width is already one pixel out.
        if (item.right() >= menu.width() || item.bottom() >= menu.height())
            faults << where + u"lies outside the menu"_s;
        // A square icon is drawn at the menu's icon size; a picture of other proportions (a
        // shot's thumbnail) is meant to show at its own.
        const QList<QSize> sizes = action->icon().availableSizes();
        // Only an icon with exactly one available size, which is not square, and only when it is
        // taller than its item.
        if (sizes.size() == 1 && sizes.front().width() != sizes.front().height() &&
            sizes.front().height() > item.height())
            faults << where + u"its "_s + QString::number(sizes.front().height()) + u"-high picture in a "_s +
                          QString::number(item.height()) + u"-high item"_s;
        // The action's font is resolved against the menu's, so any attribute the action leaves
        // unset takes the menu's value.
        const QFontMetricsF metrics(action->font().resolve(menu.font()));
        // The title's advance is compared with the whole width of the item.
        if (metrics.horizontalAdvance(title) > item.width())
            faults << where + u"text wider than its item"_s;
    }
    return faults;
}

QStringList alignmentFaults(const QWidget& page)
{
    QStringList faults;
    for (const SettingsSection* section : page.findChildren<const SettingsSection*>()) {
        if (!section->isVisible())
            continue;
        // Each edge's x, in section coordinates, maps to the titles of the rows found at it. A
        // single key means every row shares that edge.
        std::map<int, QStringList> lefts;
        std::map<int, QStringList> rights;
        for (const QWidget* item : section->cardItems()) {
            const auto* row = qobject_cast<const SettingsRow*>(item);
            if (!row)
                continue;
            const QLabel& title = *row->title();
            // A row with an empty title adds no left edge, but its control still adds a right
            // edge, listed under the empty title.
            if (!title.text().isEmpty())
                lefts[title.mapTo(section, title.contentsRect().topLeft()).x()] << title.text();
            const QWidget& control = *row->control();
            // The right edge is the control's right side mapped into the section: a 120-wide
            // control at x 300 ends at 420.
            rights[control.mapTo(section, QPoint(control.width(), 0)).x()] << title.text();
        }
        // With two or more edges, each x is listed with its titles in ascending order of x, e.g.
        // "…: titles start at 12 («A»), 16 («B»)".
        const auto report = [&](const std::map<int, QStringList>& edges, const QString& which) {
            if (edges.size() <= 1)
                return;
            QStringList found;
            for (const auto& [x, titles] : edges)
                found << QString::number(x) + u" («"_s + titles.join(u"», «"_s) + u"»)"_s;
            faults << section->title() + u": "_s + which + u" at "_s + found.join(u", "_s);
        };
        report(lefts, u"titles start"_s);
        report(rights, u"controls end"_s);
    }
    return faults;
}

void writeScreenshot(QWidget& window, const QString& name)
{
    // The folder comes from a build-time macro and is created if it is missing.
    const QDir folder(QStringLiteral(VORLIX_SCREENSHOT_DIR));
    folder.mkpath(u"."_s);
    // Any ratio above 1.5 names the file with "@2x"; ratios of 1 or 1.25 write a plain .png.
    const bool doubled = qApp->devicePixelRatio() > 1.5;
    window.grab().save(folder.filePath(name + (doubled ? u"@2x.png"_s : u".png"_s)));
}

} // namespace vorlix::test
