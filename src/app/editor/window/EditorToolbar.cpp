/*
 * The editor window's top bar: tool buttons in groups, a readout of the colour under the mouse and
 * of the zoom, and the action buttons on a tinted background. The constructor builds the three
 * areas once, and every press is handed to the owner, so a press does nothing while the bar has no
 * owner. fitTools measures the parts with metrics, lets fitToolbar choose labels, the colour
 * readout and which tools and actions stay, and hides the rest; the overflow and actions menus are
 * rebuilt on each press from m_hiddenTools and m_actionsShown. popUp keeps one menu alive at a
 * time and deletes each once it hides.
 */
#include "app/editor/window/EditorToolbar.h"

#include "app/editor/inspectors/EditorControlsOwner.h"

#include "app/editor/tools/EditorCommand.h"
#include "app/editor/window/BarIndicator.h"
#include "app/editor/window/DragButton.h"
#include "app/editor/window/ToolButton.h"
#include "app/support/CopyNotice.h"
#include "app/support/EditorSettings.h"
#include "app/support/ImageDrag.h"
#include "app/support/MenuItems.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/shapes/QtConversions.h"

#include <QActionGroup>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace vorlix {

namespace {

// The box width of every separator; metrics adds it to the info and actions widths, so it must
// match what makeSeparator builds.
constexpr int separatorWidth = 9;

// A thin vertical line centred in a box 9 wide.
QWidget* makeSeparator(int height)
{
    // The fixed size makes the layout give the separator exactly 9 points; the 1-point line at x =
    // 9 / 2 = 4 leaves 4 points on each side.
    auto* box = new QWidget;
    box->setFixedSize(separatorWidth, height);
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setGeometry(separatorWidth / 2, 0, 1, height);
    // The line is drawn in the palette's Mid colour rather than the text colour, so it reads as a
    // muted divider.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    return box;
}

// A horizontal row with no margins and its items centred vertically; the bar uses spacing 0, the
// tool groups 1 and the info area 2.
QHBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignVCenter);
    return layout;
}

// The straw-tinted rounded background of the action buttons; dragging on it moves the
// window.
class ActionsBackground : public QWidget {
public:
    static QColor strawTint() { return QColor::fromRgbF(0.96, 0.89, 0.62, 0.16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset by half a point so the 1-point stroke falls on pixel centres and is not clipped at
        // the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        painter.fillPath(path, strawTint());
        painter.strokePath(path, QPen(QColor::fromRgbF(0.9, 0.8, 0.5, 0.28), 1));
    }
    // Each move is handed to m_press, and the window starts moving once it reports a drag; the
    // release forgets the press, so a later move starts nothing.
    void mousePressEvent(QMouseEvent* event) override { m_press.press(event->scenePosition()); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_press.moveStartsWindowDrag(event->scenePosition()))
            ClickOrWindowDrag::startWindowDrag(this);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_press.down.reset(); }

private:
    ClickOrWindowDrag m_press;
};

// The width a part takes in its row, with the row's spacing of 1; the bar's parts have
// fixed sizes.
double fittingWidth(const QWidget* widget, double missing)
{
    // E.g. a separator box of fixed width 9 gives 9 + 1 = 10, which is also the width used when
    // the widget is null.
    return widget ? std::max(widget->sizeHint().width(), widget->minimumWidth()) + 1 : missing;
}

// A 14 × 14 swatch for the palette submenu.
QIcon swatchIcon(const RGBAColor& color)
{
    // 28 × 28 pixels at a ratio of 2 make a 14 × 14 point icon; the 12-point circle at offset 1
    // leaves one point clear on each side.
    QPixmap pixmap(28, 28);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(toQColor(color));
    painter.setPen(QPen(QColor(0, 0, 0, 64), 0.5));
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    return QIcon(pixmap);
}

// Dragging an item out of a menu: a press on the item that moves more than 3 points
// closes the menu and, on the next turn of the event loop while the button is still down,
// runs `start`, which begins the drag. A click on the item does nothing; the menu stays.
class MenuItemDrag final : public QObject {
public:
    MenuItemDrag(QMenu* menu, QAction* item, QObject* context, std::function<void()> start)
        : QObject(menu), m_menu(menu), m_item(item), m_context(context), m_start(std::move(start))
    {
        menu->installEventFilter(this);
    }

protected:
    // Only the menu's events pass through here. A press on the item is swallowed so the menu
    // neither triggers nor closes it; a release with a pending press is swallowed too, which is
    // why a plain click on the item does nothing.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() != Qt::LeftButton || m_menu->actionAt(press->position().toPoint()) != m_item)
                return false;
            m_down = press->position();
            return true;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The move must go more than 3 points from the press; a move of exactly 3 still counts
            // as a click.
            if (!m_down || QLineF(*m_down, move->position()).length() <= 3)
                return false;
            m_down.reset();
            m_menu->hide();
            // Run on the next turn with m_context as the receiver, so the drag starts after the
            // menu is hidden and is dropped if the context is already gone.
            QTimer::singleShot(0, m_context, m_start);
            return true;
        }
        case QEvent::MouseButtonRelease:
            return std::exchange(m_down, std::nullopt).has_value();
        default:
            return false;
        }
    }

private:
    QMenu* m_menu;
    QAction* m_item;
    QObject* m_context;
    std::function<void()> m_start;
    std::optional<QPointF> m_down;
};

// One action button: its label, picture and tool tip, and the window's command it runs
// when it runs one (its key goes into the tip).
struct ActionRow {
    BarAction action;
    const char16_t* label;
    Picture picture;
    const char16_t* toolTip;
    // Only rows with a command are run through the owner's runCommand; the others are handled case
    // by case in runAction.
    std::optional<EditorCommand> command = std::nullopt;
};

// Rows are indexed by their BarAction value: runAction reads actionRows[size_t(action)] and
// makeActions and makeActionsMenu walk them by index in bar order, which the static_assert below
// checks.
constexpr std::array<ActionRow, barActionCount> actionRows{{
    {BarAction::add, u"Aggiungi", Picture::addImage,
     u"Aggiungi un nuovo scatto o un'immagine al documento (diventa un pannello)"},
    {BarAction::copy, u"Copia", Picture::copy, u"Copia l'immagine annotata negli appunti", EditorCommand::copyImage},
    {BarAction::drag, u"Trascina", Picture::drag,
     u"Trascina questo pulsante in un'altra app per metterci l'immagine annotata"},
    {BarAction::share, u"Condividi", Picture::share, u"Condividi l'immagine annotata con le altre app"},
    {BarAction::pin, u"Leggio", Picture::pin, u"Leggio: l'immagine in una finestra sempre sopra le altre",
     EditorCommand::pinImage},
    {BarAction::export_, u"Esporta", Picture::export_, u"Esporta l'immagine come PNG o JPEG",
     EditorCommand::exportImage},
}};
static_assert(everyEnumeratorHasItsRow<actionRows, &ActionRow::action>(), "one row per action, in bar order");

// Rows with a command get that command's key added to the tip.
QString actionToolTip(const ActionRow& row)
{
    const QString text = QString::fromUtf16(row.toolTip);
    return row.command ? toolTipWithKey(text, *row.command) : text;
}

} // namespace

// The indicators are made before makeInfo, which places them in the info area.
EditorToolbar::EditorToolbar(Settings& settings, Pasteboard::Clipboard& clipboard, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_clipboard(clipboard)
{
    m_colorInfo = new ColorIndicator(54, QStringLiteral("Colore"));
    m_colorInfo->setAccessibleName(QStringLiteral("Colore sotto il mouse"));
    m_colorInfo->setToolTip(
        QStringLiteral("Colore sotto il mouse. Con il contagocce un clic (o il tasto Tab) copia il codice."));
    m_colorInfo->onPress = [this] { colorPressed(); };
    m_zoomLabel = new ValueIndicator(44, QStringLiteral("Zoom"));
    m_zoomLabel->setValue(QStringLiteral("100%"));
    m_zoomLabel->setAccessibleName(QStringLiteral("Zoom"));
    m_zoomLabel->setToolTip(
        QStringLiteral("Zoom: clic per scegliere il livello (anche %1, %2, Ctrl e rotella, pinch)")
            .arg(menuKeyText(commandKey(EditorCommand::zoomIn)), menuKeyText(commandKey(EditorCommand::zoomOut))));
    // The zoom menu opens 4 points below the label.
    m_zoomLabel->onPress = [this] { popUp(makeZoomMenu(), m_zoomLabel, 4); };

    QWidget* tools = makeTools();
    m_infoView = makeInfo();
    m_actionsView = makeActions();
    auto* layout = row(this, 0);
    layout->addWidget(tools);
    layout->addStretch(1);
    layout->addWidget(m_infoView);
    layout->addSpacing(6);
    layout->addWidget(m_actionsView);
    // Called last, once every button is registered in m_allButtons, so the saved label setting
    // reaches all of them.
    setShowsLabels(settings.get(setting::toolbarShowsLabels));
}

EditorToolbar::~EditorToolbar() = default;

// Every button goes through here so showLabels can reach it.
ToolButton* EditorToolbar::addButton(ToolButton* button)
{
    m_allButtons.push_back(button);
    return button;
}

QWidget* EditorToolbar::makeTools()
{
    auto* area = new QWidget;
    auto* areaLayout = row(area, 1);
    const auto groups = toolGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        auto* group = new QWidget;
        auto* groupLayout = row(group, 1);
        // Each group but the first starts with its own separator, stored under the group's index;
        // metrics and fitTools read m_separators for indices 1 and up only.
        if (g >= 1) {
            m_separators[int(g)] = makeSeparator(20);
            groupLayout->addWidget(m_separators[int(g)]);
        }
        for (const Tool tool : groups[g].tools) {
            auto* button = addButton(new ToolButton(icon(tool), toolbarLabel(tool), toolbarToolTip(tool)));
            // The button only asks the owner to select the tool; it is lit when setActiveTool
            // reports the selection back.
            button->onPress = [this, tool] {
                if (m_owner)
                    m_owner->selectTool(tool);
            };
            button->setActive(tool == m_activeTool);
            m_toolButtons[tool] = button;
            groupLayout->addWidget(button);
        }
        m_groupViews.push_back(group);
        areaLayout->addWidget(group);
    }
    m_moreButton = addButton(new ToolButton(drawing(Picture::more), QStringLiteral("Altri"),
                                            QStringLiteral("Gli strumenti che non stanno nella barra")));
    m_moreButton->onPress = [this] { popUp(makeOverflowMenu(), m_moreButton, 2); };
    // Hidden until fitTools moves at least one tool out of the bar.
    m_moreButton->setHidden(true);
    areaLayout->addWidget(m_moreButton);
    return area;
}

QWidget* EditorToolbar::makeInfo()
{
    auto* area = new QWidget;
    auto* layout = row(area, 2);
    layout->addWidget(makeSeparator(26));
    layout->addWidget(m_colorInfo);
    layout->addWidget(m_zoomLabel);
    layout->addSpacing(4);
    return area;
}

QWidget* EditorToolbar::makeActions()
{
    for (const ActionRow& row : actionRows) {
        const QString label = QString::fromUtf16(row.label);
        // The drag row gets a DragButton, kept in m_dragButton; the static_assert guarantees that
        // row exists, so m_dragButton is set before it is used below.
        ToolButton* button = row.action == BarAction::drag
                                 ? (m_dragButton = new DragButton(drawing(row.picture), label, actionToolTip(row)))
                                 : new ToolButton(drawing(row.picture), label, actionToolTip(row));
        // The button itself is the anchor, so the add and share menus open under it.
        button->onPress = [this, action = row.action, button] { runAction(action, button); };
        m_actionButtons[std::size_t(row.action)] = addButton(button);
    }
    m_shareButton = actionButton(BarAction::share);
    m_dragButton->dragData = [this] { return imageFile(); };
    m_actionsMenuButton = addButton(new ToolButton(drawing(Picture::ellipsisCircle), QStringLiteral("Azioni"),
                                                   QStringLiteral("Le azioni che non stanno nella barra")));
    m_actionsMenuButton->onPress = [this] { popUp(makeActionsMenu(), m_actionsMenuButton, 2); };
    m_actionsMenuButton->setHidden(true);
    m_actionsSeparator = makeSeparator(20);

    auto* background = new ActionsBackground;
    auto* layout = row(background, 1);
    layout->setContentsMargins(4, 2, 4, 2);
    // The add button goes before the separator and the loop starts at 1, so add must be row 0;
    // when no action fits, fitTools hides the separator with it.
    layout->addWidget(actionButton(BarAction::add));
    layout->addWidget(m_actionsSeparator);
    for (std::size_t i = 1; i < barActionCount; ++i)
        layout->addWidget(m_actionButtons[i]);
    layout->addWidget(m_actionsMenuButton);
    return background;
}

std::optional<std::pair<QByteArray, QString>> EditorToolbar::imageFile() const
{
    // Nothing when the bar has no owner, so a drag then carries no data.
    return m_owner ? m_owner->annotatedImageFile() : std::nullopt;
}

// Each press does nothing while the bar has no owner; the menus open under `anchor`.
void EditorToolbar::runAction(BarAction action, QWidget* anchor)
{
    if (!m_owner)
        return;
    switch (action) {
    case BarAction::add:
        m_owner->showAddMenu(anchor);
        return;
    case BarAction::share:
        m_owner->showShareMenu(anchor);
        return;
    case BarAction::drag: // a drag, never a press
        return;
    case BarAction::copy:
    case BarAction::pin:
    case BarAction::export_:
        // Copy, pin and export each have a command in their row, so the dereference holds for
        // these three cases.
        m_owner->runCommand(*actionRows[std::size_t(action)].command);
        return;
    }
}

void EditorToolbar::setActiveTool(Tool tool)
{
    m_activeTool = tool;
    syncActiveTool();
}

void EditorToolbar::syncActiveTool()
{
    for (const auto& [tool, button] : m_toolButtons)
        button->setActive(tool == m_activeTool);
    // The more button is lit when the active tool is one of those moved into the overflow menu.
    m_moreButton->setActive(std::ranges::find(m_hiddenTools, m_activeTool) != m_hiddenTools.end());
    // The items belong to the last overflow menu, which is deleted once it hides, so each entry is
    // tested before use.
    for (const auto& [tool, action] : m_toolMenuItems) {
        if (action)
            action->setChecked(tool == m_activeTool);
    }
}

void EditorToolbar::setShowsLabels(bool shows)
{
    // The wish is remembered apart from what the buttons show, since fitTools may drop the labels
    // for lack of room without changing it.
    m_labelsWanted = shows;
    showLabels(shows);
}

void EditorToolbar::showLabels(bool shows)
{
    // Only buttons whose state differs are touched.
    for (ToolButton* button : m_allButtons)
        if (button->showsLabel() != shows)
            button->setShowsLabel(shows);
}

// A Linux window has no title-bar buttons beside the bar to keep clear of: the bar starts
// where the window's tool bar puts it.
double EditorToolbar::barOrigin() const
{
    // When the bar is its own window it starts at 0; otherwise at its x offset within the window.
    const QWidget* top = window();
    if (top == this)
        return 0;
    return mapTo(top, QPoint()).x();
}

ToolbarMetrics EditorToolbar::metrics() const { return metrics(m_labelsWanted); }

// Measured from the parts rather than the layouts, whose hints follow visibility, and for
// the labels asked for whatever the buttons show now.
ToolbarMetrics EditorToolbar::metrics(bool labels) const
{
    // Each button's width for the asked label mode plus 1 for the row's spacing.
    const auto width = [labels](const ToolButton* button) { return button->sizeFor(labels).width() + 1.0; };
    ToolbarMetrics m;
    m.showsLabels = labels;
    const auto tools = toolbarTools();
    for (std::size_t i = 0; i < tools.size(); ++i)
        m.toolWidths[i] = width(m_toolButtons.at(tools[i]));
    for (int g = 1; g < int(toolGroupCount); ++g)
        m.separatorWidths[g - 1] = fittingWidth(m_separators.at(g), 10);
    m.moreButtonWidth = width(m_moreButton);
    m.barOrigin = barOrigin();
    // The info area's separator, the two spacings of 2, the zoom label and the trailing 4; e.g. a
    // 44-wide zoom label gives 9 + 2 + 44 + 2 + 4 = 61, and a 54-wide colour readout plus its
    // spacing of 2 makes 117.
    const double withoutColor = separatorWidth + 2 + m_zoomLabel->width() + 2 + 4;
    m.infoWidthWithoutColor = withoutColor;
    m.infoWidth = withoutColor + m_colorInfo->width() + 2;
    for (std::size_t i = 0; i < barActionCount; ++i)
        m.actionWidths[i] = width(m_actionButtons[i]);
    // The actions separator plus its spacing of 1.
    m.actionsSeparatorWidth = separatorWidth + 1;
    m.actionsMenuWidth = width(m_actionsMenuButton);
    return m;
}

double EditorToolbar::windowWidth(double tools) const { return metrics().windowWidth(tools, true); }
double EditorToolbar::toolsWidth(double window) const { return metrics().toolsWidth(window, true); }
double EditorToolbar::allToolsWidth() const { return metrics().allToolsWidth(); }
double EditorToolbar::minimumWidth() const { return metrics().minimumWidth(); }

void EditorToolbar::fitTools(double windowWidth)
{
    // fitToolbar gets the widths both with the wanted labels and without any, so it can drop
    // labels before hiding parts.
    const ToolbarFit fit = fitToolbar(metrics(m_labelsWanted), metrics(false), windowWidth);
    showLabels(fit.showsLabels);
    m_colorInfo->setHidden(!fit.colorShown);
    m_hiddenTools = fit.hiddenTools;
    auto hidden = [this](Tool tool) { return std::ranges::find(m_hiddenTools, tool) != m_hiddenTools.end(); };
    for (const auto& [tool, button] : m_toolButtons)
        button->setHidden(hidden(tool));
    const auto groups = toolGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // A group whose tools are all hidden is hidden together with its separator, so no
        // separator is left standing alone.
        const bool allHidden = std::ranges::all_of(groups[g].tools, hidden);
        m_groupViews[g]->setHidden(allHidden);
        if (g >= 1)
            m_separators.at(int(g))->setHidden(allHidden);
    }
    m_moreButton->setHidden(m_hiddenTools.empty());
    m_actionsShown = fit.actionsShown;
    for (std::size_t i = 0; i < barActionCount; ++i)
        m_actionButtons[i]->setHidden(i >= m_actionsShown);
    m_actionsSeparator->setHidden(m_actionsShown == 0);
    // The actions menu button appears only when some action is hidden.
    m_actionsMenuButton->setHidden(m_actionsShown == barActionCount);
    // The hidden set has changed, so the more button's highlight and the menu ticks are brought in
    // line.
    syncActiveTool();
}

std::unique_ptr<QMenu> EditorToolbar::makeActionsMenu()
{
    auto menu = std::make_unique<QMenu>();
    // The menu starts at the first hidden action, so it holds exactly the buttons fitTools hid.
    for (std::size_t i = m_actionsShown; i < barActionCount; ++i) {
        const ActionRow& row = actionRows[i];
        QAction* action =
            menu->addAction(drawing(row.picture).templateImage(QSize(16, 16)), QString::fromUtf16(row.label));
        action->setData(int(i));
        if (row.action == BarAction::drag) {
            action->setToolTip(QStringLiteral("Trascina questa voce in un'altra app per metterci l'immagine annotata"));
            // The drag begins from the actions menu button at the cursor's position mapped into
            // it, since the menu is hidden by then; it does nothing when no image file can be
            // made.
            new MenuItemDrag(menu.get(), action, this, [this] {
                if (const auto data = imageFile())
                    ImageDrag::begin(m_actionsMenuButton, m_actionsMenuButton->mapFromGlobal(QCursor::pos()),
                                     data->first, data->second, Qt::CopyAction);
            });
            // The drag item gets no triggered connection; MenuItemDrag, owned by the menu, is its
            // only behaviour.
            continue;
        }
        connect(action, &QAction::triggered, this,
                [this, which = row.action] { runAction(which, m_actionsMenuButton); });
    }
    menu->setToolTipsVisible(true);
    return menu;
}

std::unique_ptr<QMenu> EditorToolbar::makeOverflowMenu()
{
    // Cleared so syncActiveTool only ticks items of the menu being built.
    m_toolMenuItems.clear();
    auto menu = std::make_unique<QMenu>();
    for (const ToolbarGroup& group : toolGroups()) {
        std::vector<Tool> tools;
        // Group order is kept and only hidden tools are listed; groups with none hidden get no
        // submenu.
        std::ranges::copy_if(group.tools, std::back_inserter(tools), [this](Tool tool) {
            return std::ranges::find(m_hiddenTools, tool) != m_hiddenTools.end();
        });
        if (tools.empty())
            continue;
        QMenu* submenu = menu->addMenu(group.name);
        for (const Tool tool : tools) {
            QAction* action = submenu->addAction(icon(tool).templateImage(QSize(16, 16)), menuTitle(tool));
            // The tool's raw value is read back through toolNamed on trigger; an unknown name or a
            // missing owner does nothing.
            action->setData(rawValue(tool));
            action->setCheckable(true);
            action->setChecked(tool == m_activeTool);
            connect(action, &QAction::triggered, this, [this, action] {
                if (const auto tool = toolNamed(action->data().toString()); tool && m_owner)
                    m_owner->selectTool(*tool);
            });
            m_toolMenuItems[tool] = action;
        }
    }
    return menu;
}

std::unique_ptr<QMenu> EditorToolbar::makeZoomMenu()
{
    auto menu = std::make_unique<QMenu>();
    // A level of nothing asks the owner to zoom to fit.
    auto addLevel = [this, &menu](const QString& text, std::optional<double> level) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, level] {
            if (m_owner)
                m_owner->zoomTo(level);
        });
    };
    addLevel(commandTitle(EditorCommand::zoomToFit), std::nullopt);
    menu->addSeparator();
    for (const int percent : zoomMenuPercentages)
        addLevel(QString::number(percent) + QLatin1Char('%'), percent / 100.0);
    return menu;
}

void EditorToolbar::popUp(std::unique_ptr<QMenu> menu, QWidget* anchor, int gap)
{
    // The menu shown before is deleted later, so one menu at a time stays alive.
    if (m_openMenu)
        m_openMenu->deleteLater();
    QMenu* shown = menu.release();
    // Each menu deletes itself once it hides, so a menu that is closed without a pick does not
    // linger.
    connect(shown, &QMenu::aboutToHide, shown, &QObject::deleteLater);
    m_openMenu = shown;
    // The menu's top-left sits `gap` points below the anchor's bottom-left corner.
    shown->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + gap)));
}

void EditorToolbar::colorPressed()
{
    // Without a hovered colour, the press asks the owner to copy the hovered colour instead of
    // opening the menu.
    const std::optional<RGBAColor> color = m_owner ? m_owner->hoveredColor() : std::nullopt;
    if (!color) {
        if (m_owner)
            m_owner->copyHoveredColor();
        return;
    }
    popUp(makeColorMenu(*color), m_colorInfo, 4);
}

std::unique_ptr<QMenu> EditorToolbar::makeColorMenu(const RGBAColor& color)
{
    auto menu = std::make_unique<QMenu>();
    for (const QString& text : {color.hexString(), color.rgbString(), color.oklchString()}) {
        // Each entry copies its own text and shows a notice over the window.
        connect(menu->addAction(QStringLiteral("Copia ") + text), &QAction::triggered, this, [this, text] {
            m_clipboard.copyText(text);
            CopyNotice::show(QStringLiteral("Colore ") + text + QStringLiteral(" copiato"), window());
        });
    }
    menu->addSeparator();
    QMenu* slotMenu = menu->addMenu(QStringLiteral("Metti nella palette"));
    // The palette is read here only to draw the swatches; the handler reads it again, so changes
    // made while the menu is open are kept and only the chosen slot is replaced.
    const Palette palette = m_settings.get(setting::palette).migratedToCurrentStandard();
    for (std::size_t slot = 0; slot < palette.colors.size(); ++slot) {
        // Slots are shown from 1: slot 0 is "Posizione 1".
        QAction* action = slotMenu->addAction(swatchIcon(palette[slot]), QStringLiteral("Posizione %1").arg(slot + 1));
        connect(action, &QAction::triggered, this, [this, slot, picked = color] {
            Palette stored = m_settings.get(setting::palette).migratedToCurrentStandard();
            stored[slot] = picked;
            m_settings.set(setting::palette, stored);
        });
    }
    return menu;
}

void EditorToolbar::showColor(const std::optional<RGBAColor>& color) { m_colorInfo->setColor(color); }

void EditorToolbar::showZoom(double magnification) { m_zoomLabel->setValue(zoomText(magnification)); }

} // namespace vorlix
