#pragma once
// The widget that shows a canvas (Canvas: what the editing surface does) scrolled and
// magnified: it turns the pointer, keys, wheel and drops into the canvas's input in canvas
// points, draws the document and the canvas's marks, keeps the frame fitted, and hosts the
// widgets the canvas asks for (the typing of a text session, a recognition result).
//
// Drawing: the document through the shared renderer, limited to what is exposed and at
// the device's pixel density times the magnification, with a render cache of its own;
// then the session's and the marks that only the editor shows (CanvasOverlays).
//
// Canvas points, y downwards; the scroll view's geometry maps them to the viewport.

#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/CanvasOverlays.h"
#include "app/editor/canvas/CanvasScrollView.h"
#include "app/editor/canvas/TextSessionEditor.h"
#include "core/render/RenderCache.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace vorlix {

class ShownImages;
class TextRegionPopover;

// The bookkeeping of a view's frame refit.
struct CanvasFrameFit {
    bool isUpdating = false;
    Size lastClipSize;
    std::optional<Point> lastClipOrigin; // the viewport's top-left in its window, pixels
    bool didInitialScroll = false;
};

class CanvasView : public CanvasScrollView, private CanvasHost {
    Q_OBJECT

public:
    // The editor and the images belong to the document and outlive the canvas; the canvas
    // copies to and pastes from `clipboard`, the program's, which outlives it too.
    CanvasView(DocumentEditor& editor, const ImagesAtHand& images, Settings& settings, Pasteboard::Clipboard& clipboard,
               QWidget* parent = nullptr);
    // The view of a document: it draws the document's pictures as they arrive
    // (ProjectDocument::shownImages) and takes its drops and pastes.
    CanvasView(ProjectDocument& document, Settings& settings, Pasteboard::Clipboard& clipboard,
               QWidget* parent = nullptr);
    ~CanvasView() override;

    // What the canvas does; every edit of the document and the canvas state goes through it.
    Canvas& canvas() const { return *m_canvas; }
    // The editing widget while a text session runs.
    TextSessionEditor* textEditor() const { return m_textEditor; }
    // The popover showing the last recognition result, while it is open.
    QWidget* textPopover() const;
    // Image files, or image data without a file, from anywhere but this window, when the
    // canvas has a document. `source` is the drag's source object (none from another program).
    bool canAcceptImages(const QMimeData& data, const QObject* source) const;

    const CanvasFrameFit& frameFit() const { return m_frameFit; }
    // The refit: the frame sized and placed for the clip size now, again while the clip
    // size moves, at most three passes; nothing while a refit runs. The number of passes made.
    int updateFrameForCanvas();
    // Sets the magnification that fits the whole content into the viewport without scroll
    // bars (in 0.05 ... 8; it enlarges a small document) and centres the content.
    void zoomToFit();

    // The caches the canvas draws with.
    const Renderer::RenderCache& renderCache() const { return m_renderCache; }
    // How long after the last scroll the canvas draws directly again.
    static constexpr std::chrono::milliseconds scrollSettleTime{150};
    // How often the place of a picture being opened is drawn again, with its progress.
    static constexpr std::chrono::milliseconds loadingTickInterval{100};

    // The window closes: no timer fires and no notification arrives after this.
    void tearDown();

    // The scroll view's, which the canvas asks for too.
    double magnification() const override { return CanvasScrollView::magnification(); }
    Rect visibleRect() const override { return CanvasScrollView::visibleRect(); }

protected:
    void paintCanvas(QPainter& painter, const Rect& dirty) override;
    void clipSizeDidChange() override;
    void contentsDidScroll() override;
    std::optional<Rect> opaqueCanvasRect() const override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The left button edits the document.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab copies the hovered colour instead of moving the focus.
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CanvasView(std::unique_ptr<Canvas> canvas, Pasteboard::Clipboard& clipboard, QWidget* parent);
    // ---- CanvasHost
    Pasteboard::Clipboard& clipboard() const override { return m_clipboard; }
    bool isShown() const override;
    std::optional<Point> pointerPosition() const override;
    QWidget* noticeWindow() const override;
    void redrawAll() override;
    void redraw(const Rect& area, int pixelMargin) override;
    void redrawCrop(const Rect& before, const Rect& after) override;
    void setCursor(const std::optional<QCursor>& cursor) override;
    void refreshCursor() override;
    void takeFocus(Qt::FocusReason reason) override;
    void refitFrame() override;
    void openTextEditor(const QString& text, bool selectAll) override;
    // The typed text, the style or the view changed: the widget follows and what the
    // text covers is repainted.
    void textSessionChanged() override;
    std::optional<QString> closeTextEditor() override;
    void textRegionChanged(const std::optional<Rect>& region) override;
    void showTextResult(const TextRecognition::Result& result, const Rect& region) override;

    // Sizes and places the canvas frame in the scroll view for the clip size now.
    void applyFrameForCanvas();
    // Scrolls while a drag holds the pointer beyond the viewport.
    void autoscroll();
    void closeTextPopover();

    // The left button's state between its events.
    struct PointerInput;

    // The places of the panels whose pictures are not at hand, veiled over the document.
    void paintPendingPictures(QPainter& painter, const DocumentModel& shown, const CanvasOverlays::Colors& colors);

    Pasteboard::Clipboard& m_clipboard;
    std::unique_ptr<Canvas> m_canvas;
    QPointer<ProjectDocument> m_document;
    // The document's pictures as they arrive; none for a view over bare images.
    QPointer<ShownImages> m_shownImages;
    // Repaints while a picture is being opened, so its progress moves.
    QTimer m_loadingTick;
    Renderer::RenderCache m_renderCache;
    // Runs from a scroll until the view has been still for scrollSettleTime.
    QTimer m_scrollSettle;
    std::unique_ptr<PointerInput> m_pointer;
    CanvasFrameFit m_frameFit;
    QPointer<TextSessionEditor> m_textEditor;
    // What the session's text covered when last drawn, to repaint only that.
    Rect m_textSessionArea = Rect::null();
    QPointer<TextRegionPopover> m_textPopover;
    // The region the open popover shows.
    Rect m_textPopoverRegion;
};

} // namespace vorlix
