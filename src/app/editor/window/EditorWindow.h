#pragma once
// The editor window of one project document: the toolbar with the tools, indicators and
// action buttons; the canvas in its scroll view, with pixel rulers along its top and
// left edges when they are asked for; the size and "NON SALVATO" badges over the canvas.
// It asks for a size that fits the canvas when it opens, keeps the toolbar fitted to its
// width, owns the zoom, undoes and redoes, and asks before an edited document is closed.
// A window manager that chooses the size itself (a tiling one gives the window its tile)
// has the last word: the window then takes every size it is given, asks for none, and
// keeps the picture fitted until the person zooms. Main thread only.
//
// The window owns its document; what it asks of the application around it goes to its
// EditorHost. Sizes are in points (logical pixels).

#include "app/editor/document/DocumentSaving.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/editor/inspectors/EditorControlsOwner.h"

#include <QMainWindow>
#include <QMargins>

#include <functional>
#include <memory>
#include <optional>

class QMenuBar;

namespace vorlix {

class CanvasView;
class EditorCommands;
class EditorHost;
class EditorToolbar;
class PixelRuler;
class PropertyBar;
class PropertyColumn;
class Settings;
class SizeBadge;
class UnsavedBadge;

class EditorWindow final : public QMainWindow, private EditorControlsOwner {
public:
    // `choosePath` names the package of a document saved for the first time; by default
    // the save dialog in the projects folder.
    EditorWindow(std::unique_ptr<ProjectDocument> document, Settings& settings, EditorHost& host,
                 DocumentSaving::PathChooser choosePath = {});
    ~EditorWindow() override;

    ProjectDocument& document() { return *m_document; }
    EditorHost& host() { return m_host; }
    CanvasView& canvas() { return *m_canvas; }
    EditorToolbar& toolbar() { return *m_toolbar; }
    // The inspector of what the canvas works on, shown in the column's popover.
    PropertyBar& propertyBar() { return *m_propertyBar; }
    // The strip beside the canvas; refreshed, with the bar, on every change of the canvas.
    PropertyColumn& column() { return *m_column; }
    bool rulersShown() const;
    // The window's commands, which its keys, menus and bars run, with their menu states.
    EditorCommands& commands() { return *m_commands; }

    void zoomIn();
    void zoomOut();
    void zoomActualSize();
    void zoomToFit();
    void setZoom(double magnification);
    void saveDocument(bool asNew = false);
    // The export dialog for the annotated picture, window-modal; returns at once.
    void exportImage();
    // While in-place text is being edited these act on the typing, which keeps its own
    // history until it is committed; otherwise on the document's.
    void undo();
    void redo();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class EditorCommands;

    // The opening size: the whole canvas with room beside it, at 1 when the screen has
    // room, in a window no narrower than the toolbar wants, centred on the screen.
    void sizeWindowToFitCanvas();
    // The window manager gave the window a size of its own choosing as it mapped it.
    void takeWindowManagersSize();
    // The picture at its opening magnification for the viewport the window has now.
    void fitPictureToWindow();
    // What the window puts around the canvas's viewport in its own area: the menu bar, the
    // tool bar, the rulers, the property column, the scroll view's frame.
    QSize chromeAroundCanvas();
    // What the window manager puts around the window, or will put once it is mapped, as
    // far as it is known now.
    QMargins windowFrameMargins() const;
    // The frame around another editor window the window manager has shown: it frames all of
    // them alike.
    std::optional<QMargins> otherEditorsFrame() const;
    // Each setting of the toolbar labels reaches every open window at once.
    void toolbarLabelsChanged();
    // A badge fades while the pointer is over it; nothing when the pointer left the canvas.
    void hoverBadges(std::optional<QPointF> viewportPosition);
    // ---- EditorControlsOwner: what the canvas, the toolbar and the property bar ask
    void canvasStateChanged() override;
    void hoveredColorChanged(std::optional<RGBAColor> color) override;
    bool showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose) override;
    void selectTool(Tool tool) override;
    void runCommand(EditorCommand command) override;
    void showShareMenu(QWidget* anchor) override;
    void showAddMenu(QWidget* anchor) override;
    std::optional<std::pair<QByteArray, QString>> annotatedImageFile() override;
    std::optional<RGBAColor> hoveredColor() const override;
    void copyHoveredColor() override;
    void zoomTo(std::optional<double> magnification) override;
    void updateTitle();
    void updateRulers();
    void placeBadges();
    void fitToolbar();

    std::unique_ptr<ProjectDocument> m_document;
    Settings& m_settings;
    EditorHost& m_host;
    DocumentSaving::PathChooser m_choosePath;
    EditorToolbar* m_toolbar = nullptr;
    CanvasView* m_canvas = nullptr;
    PixelRuler* m_horizontalRuler = nullptr;
    PixelRuler* m_verticalRuler = nullptr;
    PropertyBar* m_propertyBar = nullptr;
    PropertyColumn* m_column = nullptr;
    SizeBadge* m_sizeBadge = nullptr;
    UnsavedBadge* m_unsavedBadge = nullptr;
    std::unique_ptr<EditorCommands> m_commands;
    bool m_sized = false;
    QMargins m_sizedWithFrame;
    // The size the window asked for as it opened.
    QSize m_askedSize;
    // The window manager sizes the window itself; what the window asks for is not done.
    bool m_sizedByWindowManager = false;
    // The magnification the window chose itself; another one is the person's.
    double m_ownMagnification = 0;
    // The close confirmed (or not needed): the next close event closes.
    bool m_closeConfirmed = false;
    bool m_confirmingClose = false;
};

} // namespace vorlix
