/*
 * Builds the editor window around one project document and passes what its canvas, toolbar and
 * property bar ask back to them. The constructor lays out the toolbar, rulers, canvas, property
 * column and badges, then connects document and view signals so the zoom label, rulers, title and
 * unsaved badge follow each change. Sizing happens at the first show: sizeWindowToFitCanvas asks
 * for a size, and the native window's first exposure either accepts a different size the window
 * manager chose or sizes again with the real frame. Each resize refits the toolbar and moves the
 * badges. Closing an edited document asks first and then closes the window again from a queued
 * call.
 */
#include "app/editor/window/EditorWindow.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/canvas/TextSessionEditor.h"
#include "app/editor/document/ProjectsFolder.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/editor/inspectors/RadialColorMenu.h"
#include "app/editor/window/CanvasBadge.h"
#include "app/editor/window/ColumnScroller.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorHost.h"
#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/EditorWindowSizing.h"
#include "app/editor/window/EditorZoom.h"
#include "app/editor/window/ImageExportPanel.h"
#include "app/editor/window/PixelRuler.h"
#include "app/editor/window/ShareMenu.h"
#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"
#include "app/support/Termination.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vorlix {

namespace {

// Pointer moves over the canvas, for the rulers' pointer marks.
class PointerWatcher final : public QObject {
public:
    // Must be set before the filter is installed: calling an empty std::function throws
    // std::bad_function_call. It gets the viewport position on a move and nullopt when the pointer
    // leaves.
    std::function<void(std::optional<QPointF>)> moved;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            moved(static_cast<QMouseEvent*>(event)->position());
        else if (event->type() == QEvent::Leave)
            moved(std::nullopt);
        // Returns the default result, so the viewport still receives every event; the filter only
        // watches.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// An empty `choosePath` falls back to ProjectsFolder's save panel for this window and these
// settings.
EditorWindow::EditorWindow(std::unique_ptr<ProjectDocument> document, Settings& settings, EditorHost& host,
                           DocumentSaving::PathChooser choosePath)
    : m_document(std::move(document)),
      m_settings(settings),
      m_host(host),
      m_choosePath(choosePath ? std::move(choosePath) : ProjectsFolder::savePanel(this, settings))
{
    // Only the starting minimum; fitToolbar raises the minimum width to what the toolbar needs
    // unless the window manager sizes the window.
    setMinimumSize(int(EditorWindowSizing::minimumWidth), int(EditorWindowSizing::minimumHeight));

    m_toolbar = new EditorToolbar(settings, host.clipboard(), this);
    QToolBar* bar = addToolBar(QStringLiteral("Strumenti"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Without this, a right click on the bar would open QMainWindow's menu for showing and hiding
    // tool bars.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->addWidget(m_toolbar);

    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_horizontalRuler = new PixelRuler(Qt::Horizontal, content);
    m_verticalRuler = new PixelRuler(Qt::Vertical, content);
    m_canvas = new CanvasView(*m_document, settings, host.clipboard(), content);
    // Grid: the horizontal ruler at row 0 column 1, the vertical ruler at row 1 column 0, the
    // canvas at row 1 column 1, and the column scroller spanning both rows in column 2.
    grid->addWidget(m_horizontalRuler, 0, 1);
    grid->addWidget(m_verticalRuler, 1, 0);
    grid->addWidget(m_canvas, 1, 1);
    m_propertyBar = new PropertyBar(*m_canvas, settings, content);
    m_column = new PropertyColumn(*m_canvas, m_propertyBar, settings, host.paletteEditor(), content);
    grid->addWidget(new ColumnScroller(m_column, content), 0, 2, 2, 1);
    setCentralWidget(content);
    // The badges are children of `content` but not in the grid; placeBadges positions them over
    // the canvas.
    m_sizeBadge = new SizeBadge(content);
    m_unsavedBadge = new UnsavedBadge(content);

    auto* watcher = new PointerWatcher;
    // Parented to the window so it is deleted with it.
    watcher->setParent(this);
    watcher->moved = [this](std::optional<QPointF> position) {
        hoverBadges(position);
        if (!position) {
            m_horizontalRuler->setPointer(std::nullopt);
            m_verticalRuler->setPointer(std::nullopt);
            return;
        }
        // Viewport coordinates become canvas coordinates, so each ruler marks the pointer's x or y
        // in the document's own units.
        const Point point = m_canvas->toCanvas(*position);
        m_horizontalRuler->setPointer(point.x);
        m_verticalRuler->setPointer(point.y);
    };
    // Without mouse tracking the viewport sends MouseMove only while a button is held.
    m_canvas->viewport()->setMouseTracking(true);
    m_canvas->viewport()->installEventFilter(watcher);

    // Created before addKeys below, which reads the commands.
    m_commands = std::make_unique<EditorCommands>(*this);
    // What the controls ask goes to this window, which outlives them as their parent.
    m_canvas->canvas().setOwner(this);
    m_toolbar->setOwner(this);
    m_propertyBar->setOwner(this);
    // Emitted when the view scrolls or zooms: the zoom label and the rulers' visible start must
    // follow.
    connect(m_canvas, &CanvasView::viewChanged, this, [this] {
        m_toolbar->showZoom(m_canvas->magnification());
        updateRulers();
    });
    connect(m_document.get(), &ProjectDocument::editedChanged, this, [this](bool edited) {
        m_unsavedBadge->showEdited(edited);
        setWindowModified(edited);
    });
    connect(m_document.get(), &ProjectDocument::filePathChanged, this, [this] { updateTitle(); });
    connect(m_document.get(), &ProjectDocument::imageAdded, this, [this] { zoomToFit(); });
    // The toolbar labels setting is re-read and the bar refitted each time it changes.
    settings.notifications().observe(setting::toolbarLabelsDidChange, this, [this] { toolbarLabelsChanged(); });

    m_commands->addKeys(*this);
    // The host may give no menu bar; then the window keeps its default.
    if (QMenuBar* bar = m_host.menuBar(*this))
        setMenuBar(bar);
    updateTitle();
    m_unsavedBadge->showEdited(m_document->isEdited());
    // Brings the toolbar's tool, the column, the rulers and the size badge to the document's
    // opening state.
    canvasStateChanged();
    m_toolbar->showZoom(m_canvas->magnification());
}

EditorWindow::~EditorWindow()
{
    // The controls go after this window's own part: nothing they do then reaches it.
    m_canvas->canvas().setOwner(nullptr);
    m_toolbar->setOwner(nullptr);
    m_propertyBar->setOwner(nullptr);
    m_canvas->tearDown();
}

bool EditorWindow::rulersShown() const
{
    // Rulers show when the setting asks for them, or while the current tool keeps measurements,
    // whatever the setting.
    return m_settings.get(setting::showRulers) || keeps(m_canvas->canvas().tool()) == ToolKeeps::measurement;
}

void EditorWindow::setZoom(double magnification)
{
    // The toolbar shows the magnification the canvas actually took, after clamping.
    m_canvas->setMagnification(EditorZoom::clamped(magnification));
    m_toolbar->showZoom(m_canvas->magnification());
    updateRulers();
}

void EditorWindow::zoomIn() { setZoom(EditorZoom::zoomedIn(m_canvas->magnification())); }

void EditorWindow::zoomOut() { setZoom(EditorZoom::zoomedOut(m_canvas->magnification())); }

// A magnification of 1 is 100 %.
void EditorWindow::zoomActualSize() { setZoom(1); }

void EditorWindow::zoomToFit()
{
    m_canvas->zoomToFit();
    m_toolbar->showZoom(m_canvas->magnification());
    updateRulers();
}

void EditorWindow::saveDocument(bool asNew)
{
    // Commits in-place text first, so typing still underway is part of what is saved; the save's
    // outcome is not used here.
    m_canvas->canvas().sessions().commitTextEditing();
    DocumentSaving::save(*m_document, this, m_choosePath, asNew, [](bool) {});
}

void EditorWindow::exportImage()
{
    // Same commit as saveDocument, so the export includes text still being typed.
    m_canvas->canvas().sessions().commitTextEditing();
    ImageExportPanel::open(*m_document, m_settings, this);
}

void EditorWindow::undo()
{
    // A text editor exists only while in-place typing is open; its history is separate from the
    // document's.
    if (TextSessionEditor* typing = m_canvas->textEditor()) {
        typing->undo();
        return;
    }
    m_canvas->canvas().undo();
}

void EditorWindow::redo()
{
    if (TextSessionEditor* typing = m_canvas->textEditor()) {
        typing->redo();
        return;
    }
    m_canvas->canvas().redo();
}

void EditorWindow::showEvent(QShowEvent* event)
{
    // Only the first show sizes the window; a window hidden and shown again keeps its size.
    if (!m_sized) {
        m_sized = true;
        sizeWindowToFitCanvas();
        // The window manager tells the frame it puts around the window only once it has
        // it; the first exposure checks the size against it.
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this);
    }
    QMainWindow::showEvent(event);
    // Fitted once now with the width Qt has, and again from the event loop once the width has
    // settled; `self` guards against the window being deleted meanwhile.
    fitToolbar();
    // Once more when the window has its final width.
    QPointer<EditorWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->fitToolbar();
    });
    m_canvas->setFocus();
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Runs for the first exposure of the native window only, since the filter removes itself.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // The native window's size is the window manager's answer; the widget may not have
        // heard of it yet.
        if (windowHandle()->size() != m_askedSize)
            takeWindowManagersSize();
        else if (windowFrameMargins() != m_sizedWithFrame)
            sizeWindowToFitCanvas();
    }
    return QMainWindow::eventFilter(watched, event);
}

void EditorWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitToolbar();
    placeBadges();
    // Refits only while the window manager sizes the window and the person has not zoomed: with
    // m_ownMagnification 0.8 and a zoom chosen at 2, resizing leaves the 2 alone.
    if (m_sizedByWindowManager && m_canvas->magnification() == m_ownMagnification)
        fitPictureToWindow();
}

// A size the window manager refuses, Qt still takes as the window's own: the window would
// lay itself out for it while the screen shows another, the rest left black. So a window
// the window manager sizes itself asks for nothing, not even a minimum, which Qt enforces
// by resizing; it makes do with the width it has, its tools in "Altri".
void EditorWindow::takeWindowManagersSize()
{
    m_sizedByWindowManager = true;
    // Cleared before fitToolbar, which then skips setMinimumWidth because m_sizedByWindowManager
    // is already set.
    setMinimumSize(1, 1);
    fitToolbar();
    fitPictureToWindow();
}

void EditorWindow::fitPictureToWindow()
{
    // An empty canvas gives null bounds, passed on as an empty QSizeF.
    const Rect bounds = canvasBounds(m_document->model());
    const QSizeF canvas = bounds.isNull() ? QSizeF() : QSizeF(bounds.size.width, bounds.size.height);
    setZoom(EditorWindowSizing::openingMagnification(QSizeF(m_canvas->contentsRect().size()), canvas));
    // Remembered so resizeEvent can tell the window's own magnification from the person's.
    m_ownMagnification = m_canvas->magnification();
}

void EditorWindow::fitToolbar()
{
    if (!m_sizedByWindowManager) {
        // Rounded up because Qt takes whole pixels: a bar needing 812.4 gets a minimum of 813,
        // never one pixel too few.
        const double minimum = std::max(m_toolbar->minimumWidth(), EditorWindowSizing::minimumWidth);
        setMinimumWidth(int(std::ceil(minimum)));
    }
    // Decides which tools go to "Altri", and in a very narrow window whether labels and actions
    // stay, for the present width.
    m_toolbar->fitTools(width());
}

void EditorWindow::toolbarLabelsChanged()
{
    m_toolbar->setShowsLabels(m_settings.get(setting::toolbarShowsLabels));
    fitToolbar();
    // Again once the bar's new height and widths are laid out.
    QPointer<EditorWindow> self(this);
    // Queued with the same guard as in showEvent, since the new labels change the bar's widths
    // only after layout.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->fitToolbar();
    });
}

QMargins EditorWindow::windowFrameMargins() const
{
    QWindow* handle = windowHandle();
    // No native window exists yet before the first show, so no margins are known.
    if (!handle)
        return {};
    if (handle->isExposed())
        return handle->frameMargins();
    // Not yet framed: the frame the window manager has told for this window, asked of it
    // meanwhile, or else the one it gave another editor. A busy window manager is never
    // waited for: a frame it tells otherwise is put right once it shows the window.
    if (const std::optional<QMargins> told = windowFrameExtents(*handle))
        return *told;
    return otherEditorsFrame().value_or(QMargins());
}

std::optional<QMargins> EditorWindow::otherEditorsFrame() const
{
    // The first exposed editor other than this one; unexposed ones have no frame to report yet.
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (const auto* other = dynamic_cast<const EditorWindow*>(widget); other && other != this)
            if (const QWindow* handle = other->windowHandle(); handle && handle->isExposed())
                return handle->frameMargins();
    return std::nullopt;
}

QSize EditorWindow::chromeAroundCanvas()
{
    // Laid out at the window's present size, also before it is first shown, with the tools
    // that fit it (a bar wider than the window would fold away whole).
    fitToolbar();
    // Both layouts are activated so the viewport's size is current even before the window is
    // shown. Example: window 1000×700 with a 800×560 viewport gives 200×140 of chrome.
    layout()->activate();
    centralWidget()->layout()->activate();
    return size() - m_canvas->contentsRect().size();
}

void EditorWindow::sizeWindowToFitCanvas()
{
    const QScreen* screen = this->screen();
    // Without a screen nothing is sized and the window keeps Qt's default geometry.
    if (!screen)
        return;
    const Rect bounds = canvasBounds(m_document->model());
    const QSizeF canvas = bounds.isNull() ? QSizeF() : QSizeF(bounds.size.width, bounds.size.height);
    m_sizedWithFrame = windowFrameMargins();
    // The margins turned into a size: margins of 1, 30, 1, 1 give 2×31.
    const QSize frame = QSize(0, 0).grownBy(m_sizedWithFrame);
    const QSize around = chromeAroundCanvas();
    // The column stands beside the rulers and the viewport.
    const int columnHeight =
        m_column->tallestHeight() - (centralWidget()->height() - m_canvas->contentsRect().height());
    const double preferred =
        EditorWindowSizing::preferredWidth(m_toolbar->windowWidth(m_toolbar->allToolsWidth())) + frame.width();
    const EditorWindowSizing::Opening opening = EditorWindowSizing::opening(
        QRectF(screen->availableGeometry()), QSizeF(around + frame), canvas, preferred, columnHeight);
    const QSize content(int(std::ceil(opening.contentSize.width())), int(std::ceil(opening.contentSize.height())));
    // Kept for the first exposure, where a different native size means the window manager chose
    // its own.
    m_askedSize = content + around;
    // Centred on the available area with the frame counted, so the framed window, not just its
    // content, is centred.
    setGeometry(EditorWindowSizing::centred(screen->availableGeometry(), m_askedSize, m_sizedWithFrame));
    setZoom(opening.magnification);
    m_ownMagnification = m_canvas->magnification();
}

void EditorWindow::hoverBadges(std::optional<QPointF> viewportPosition)
{
    // Badges are children of the central widget, so the position is mapped into its coordinates.
    const std::optional<QPoint> position =
        viewportPosition ? std::optional(m_canvas->viewport()->mapTo(centralWidget(), viewportPosition->toPoint()))
                         : std::nullopt;
    for (CanvasBadge* badge : std::initializer_list<CanvasBadge*>{m_sizeBadge, m_unsavedBadge})
        badge->setHovered(position && badge->isVisible() && badge->geometry().contains(*position));
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    // A document with nothing to save closes at once, so quitting the application is not
    // held up by a question nobody needs to answer.
    if (m_closeConfirmed || (!m_confirmingClose && !m_document->isEdited())) {
        m_canvas->canvas().sessions().commitTextEditing();
        // The canvas is torn down before the close is accepted.
        m_canvas->tearDown();
        event->accept();
        return;
    }
    event->ignore();
    if (m_confirmingClose)
        return;
    m_confirmingClose = true;
    m_canvas->canvas().sessions().commitTextEditing();
    QPointer<EditorWindow> self(this);
    // The answer can arrive after the window is gone, hence the guarded pointer.
    DocumentSaving::confirmClose(*m_document, this, m_choosePath, [self](bool shouldClose) {
        if (!self)
            return;
        self->m_confirmingClose = false;
        if (!shouldClose) {
            // Termination is told of a refusal, so a quit waiting on this window can stop.
            Termination::closeAnswered(false);
            return;
        }
        self->m_closeConfirmed = true;
        // Not from inside the close event that asked.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->close();
            // Reported even when the window was deleted before the queued close ran.
            Termination::closeAnswered(true);
        });
    });
}

void EditorWindow::canvasStateChanged()
{
    // The toolbar's active tool is set here from the canvas, not by the toolbar itself.
    m_toolbar->setActiveTool(m_canvas->canvas().tool());
    m_column->refresh();
    updateRulers();
    const DocumentModel& model = m_document->model();
    const Rect bounds = canvasBounds(model);
    const double pixelsPerPoint = Exporter::pixelsPerPoint(model, ProjectDocument::pictureOptions());
    // Bounds are in points, so the badge shows pixels: 400×300 points at 2 pixels per point show
    // 800×600.
    m_sizeBadge->showSize(bounds.isNull() ? QSizeF() : QSizeF(bounds.size.width, bounds.size.height) * pixelsPerPoint);
}

void EditorWindow::hoveredColorChanged(std::optional<RGBAColor> color) { m_toolbar->showColor(color); }

bool EditorWindow::showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose)
{
    m_host.colorMenu().show(globalPosition, current, std::move(choose));
    // The host's shared colour menu is used, and the request is always reported as handled.
    return true;
}

void EditorWindow::selectTool(Tool tool) { m_canvas->canvas().setTool(tool); }

void EditorWindow::runCommand(EditorCommand command) { m_commands->trigger(command); }

void EditorWindow::showShareMenu(QWidget* anchor) { m_commands->share(anchor); }

void EditorWindow::showAddMenu(QWidget* anchor) { m_commands->showAddMenu(anchor); }

std::optional<std::pair<QByteArray, QString>> EditorWindow::annotatedImageFile()
{
    return m_commands->annotatedImageFile();
}

std::optional<RGBAColor> EditorWindow::hoveredColor() const { return m_canvas->canvas().state().hoveredColor; }

void EditorWindow::copyHoveredColor() { m_canvas->canvas().clipboard().copyHoveredColor(); }

void EditorWindow::zoomTo(std::optional<double> magnification)
{
    if (magnification)
        setZoom(*magnification);
    else
        zoomToFit();
}

void EditorWindow::updateTitle()
{
    // Qt shows its modified mark in place of "[*]" while setWindowModified is true.
    setWindowTitle(m_document->displayName() + QStringLiteral("[*]"));
    setWindowModified(m_document->isEdited());
}

void EditorWindow::updateRulers()
{
    const bool shown = rulersShown();
    m_horizontalRuler->setVisible(shown);
    m_verticalRuler->setVisible(shown);
    if (shown) {
        const DocumentModel& model = m_document->model();
        const Rect bounds = canvasBounds(model);
        // The rulers' zero is the first panel's origin, else the canvas bounds' origin, else 0,0
        // for an empty canvas.
        const Point zero = !model.panels.empty() ? model.panels.front().origin
                           : bounds.isNull()     ? Point{}
                                                 : bounds.origin;
        const double pixelsPerPoint = Exporter::pixelsPerPoint(model, ProjectDocument::pictureOptions());
        const Rect visible = m_canvas->visibleRect();
        // Each ruler gets its axis's zero, the document's pixels per point, the zoom and where the
        // visible part starts, so its marks follow scrolling and zooming.
        m_horizontalRuler->setScale({.zero = zero.x,
                                     .pixelsPerPoint = pixelsPerPoint,
                                     .magnification = m_canvas->magnification(),
                                     .visibleStart = visible.origin.x});
        m_verticalRuler->setScale({.zero = zero.y,
                                   .pixelsPerPoint = pixelsPerPoint,
                                   .magnification = m_canvas->magnification(),
                                   .visibleStart = visible.origin.y});
    }
    // The badges are placed again here as well as on every resize.
    placeBadges();
}

void EditorWindow::placeBadges()
{
    const QPoint canvasTopLeft = m_canvas->geometry().topLeft();
    // The size badge sits 10 pixels in from the canvas's top-left; the unsaved badge 7 pixels
    // below it.
    m_sizeBadge->move(canvasTopLeft + QPoint(10, 10));
    m_unsavedBadge->move(m_sizeBadge->geometry().bottomLeft() + QPoint(0, 7));
    // Raised so they stay above the canvas and rulers, their siblings in the same widget.
    m_sizeBadge->raise();
    m_unsavedBadge->raise();
}

} // namespace vorlix
