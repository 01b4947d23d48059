// The canvas's side of its sessions (sessions/): opening and ending each, giving the
// pointer to the one that runs; the host keeps the widget that takes a text session's typing.
// A session owns its state and the code of its work; here it meets the canvas's view,
// tool and selection.
//
// Text recognition of a region drawn with the OCR tool: the region is rendered and read on
// the work pool, and what was found goes to the clipboard and to the host, which shows it
// under the region. Only the result of the region still shown reaches the host; a
// result that arrives after the window closed still reaches the clipboard (the user asked
// for it) but never touches the canvas.

#include "app/editor/canvas/CanvasSessions.h"
#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/canvas/CanvasStyleEditing.h"
#include "core/model/DocumentEditor.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "app/support/EditorSettings.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"
#include "core/analysis/TextRecognition.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/RegionRender.h"
#include "core/imaging/WorkPool.h"
#include "core/model/Overloaded.h"
#include "core/model/PanelGeometry.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Smaller regions hold no readable text; they are taken for a click.
constexpr double smallestRecognizedRegion = 4;

// Whether the pictures of the panels under `rect` are at hand: a cut-out of a picture not
// decoded yet would cut out its empty place.
bool picturesAtHand(const DocumentModel& model, const Rect& rect, const ImagesAtHand& images)
{
    return std::ranges::all_of(model.panels, [&](const Panel& panel) {
        return !frame(panel).intersects(rect) || !images.image(panel.imageID).isNull();
    });
}

} // namespace

CanvasSessions::CanvasSessions(DocumentEditor& editor, const ImagesAtHand& images, Settings& settings, CanvasHost& host,
                               const CanvasStyleEditing& styles, SessionsCanvas& canvas, QObject& lifetime)
    : m_editor(editor),
      m_images(images),
      m_settings(settings),
      m_host(host),
      m_styles(styles),
      m_canvas(canvas),
      m_lifetime(lifetime),
      m_cutOutSensitivity(settings.get(setting::cutOutSensitivity))
{
}

void CanvasSessions::setSession(Session session)
{
    m_session = std::move(session);
    m_canvas.sessionDidChange();
}

// ---- The pointer --------------------------------------------------------------------------

bool CanvasSessions::press(Point point, int clickCount)
{
    // Any press but the one that ends the typing takes the focus and ends an open
    // continuous change first.
    const auto begin = [this] {
        m_host.takeFocus(Qt::MouseFocusReason);
        m_canvas.endContinuousChange();
    };
    return std::visit(Overloaded{
                          // The press that ends the typing does nothing else.
                          [&](const TextSession&) {
                              commitTextEditing();
                              return true;
                          },
                          [&](const CropSession&) {
                              begin();
                              if (clickCount == 2) {
                                  applyCrop();
                              } else if (CropSession* crop = runningSession<CropSession>()) {
                                  const double m = m_host.magnification();
                                  crop->press(point, m_editor.model(), m);
                                  m_host.setCursor(crop->cursor(point, m_editor.model(), m));
                              }
                              return true;
                          },
                          // A press inside the region belongs to the session; one outside ends it.
                          [&](const CutOutSession& cutOut) {
                              const bool inside = cutOut.region().contains(point);
                              begin();
                              if (inside)
                                  addCutOutHole(point, clickCount > 1);
                              else
                                  setSession(NoSession{});
                              return inside;
                          },
                          [&](const NoSession&) {
                              begin();
                              return false;
                          },
                      },
                      m_session);
}

bool CanvasSessions::drag(Point point, bool constrained)
{
    return std::visit(Overloaded{
                          [&](CropSession& crop) {
                              dragCrop(crop, point, constrained);
                              return true;
                          },
                          [](const OneOf<NoSession, CutOutSession, TextSession> auto&) { return false; },
                      },
                      m_session);
}

bool CanvasSessions::release()
{
    return std::visit(Overloaded{
                          [&](CropSession& crop) {
                              crop.release();
                              m_host.redrawAll(); // settled: the shapes are drawn directly again
                              m_host.refreshCursor();
                              return true;
                          },
                          [](const OneOf<NoSession, CutOutSession, TextSession> auto&) { return false; },
                      },
                      m_session);
}

// ---- Crop ---------------------------------------------------------------------------------

void CanvasSessions::beginCrop()
{
    commitTextEditing();
    m_canvas.setSelection({});
    std::optional<CropSession> crop = CropSession::begin(m_editor.model(), m_host.pointerPosition());
    if (!crop)
        return;
    setSession(std::move(*crop));
    m_host.refitFrame();
}

void CanvasSessions::applyCrop()
{
    const CropSession* running = session<CropSession>();
    if (!running)
        return;
    const CropSession crop = *running;
    setSession(NoSession{});
    m_canvas.endContinuousChange();
    crop.apply(m_editor);
    m_host.refitFrame();
    if (keeps(m_canvas.state().tool) == ToolKeeps::cropSession)
        m_canvas.setTool(Tool::select);
}

void CanvasSessions::cancelCrop()
{
    if (!session<CropSession>())
        return;
    setSession(NoSession{});
    m_host.refitFrame();
    if (keeps(m_canvas.state().tool) == ToolKeeps::cropSession)
        m_canvas.setTool(Tool::select);
}

void CanvasSessions::setCropAspect(CropAspect aspect)
{
    m_cropAspect = aspect;
    if (CropSession* crop = runningSession<CropSession>()) {
        crop->fitToAspect(aspect, m_editor.model());
        m_host.redrawAll();
    }
    m_canvas.stateChanged();
}

void CanvasSessions::setCropRect(const Rect& rect)
{
    CropSession* crop = runningSession<CropSession>();
    if (!crop)
        return;
    crop->setRect(rect);
    m_host.redrawAll();
    m_canvas.stateChanged();
}

void CanvasSessions::followCropPanel()
{
    CropSession* crop = runningSession<CropSession>();
    if (!crop || crop->follow(m_editor.model()))
        return;
    m_session = NoSession{};
    if (keeps(m_canvas.state().tool) == ToolKeeps::cropSession)
        m_canvas.setTool(Tool::select);
}

void CanvasSessions::dragCrop(CropSession& crop, Point point, bool constrained)
{
    const Rect before = crop.canvasRect();
    if (!crop.drag(point, constrained, m_cropAspect, m_editor.model(), m_host.magnification(),
                   [this](Point at) { return m_canvas.pixelsPerPoint(at); }))
        return;
    m_host.redrawCrop(before, crop.canvasRect());
    m_canvas.stateChanged();
}

// ---- Cut-out ------------------------------------------------------------------------------

void CanvasSessions::beginCutOut(const Rect& rect)
{
    m_host.redrawAll();
    if (!picturesAtHand(m_editor.model(), rect, m_images)) {
        Beeper::beep();
        return;
    }
    std::optional<CutOutSession> cutOut = CutOutSession::begin(m_editor.model(), rect, m_images, m_cutOutSensitivity);
    if (!cutOut)
        return;
    if (!cutOut->result())
        Beeper::beep(); // the session starts all the same and says that nothing remains
    setSession(std::move(*cutOut));
}

void CanvasSessions::addCutOutHole(Point point, bool everywhere)
{
    CutOutSession* cutOut = runningSession<CutOutSession>();
    if (!cutOut)
        return;
    cutOut->addHole(point, everywhere, m_cutOutSensitivity);
    m_host.redrawAll();
    m_canvas.stateChanged();
}

void CanvasSessions::removeLastCutOutHole()
{
    CutOutSession* cutOut = runningSession<CutOutSession>();
    if (!cutOut || !cutOut->removeLastHole(m_cutOutSensitivity)) {
        Beeper::beep();
        return;
    }
    m_host.redrawAll();
    m_canvas.stateChanged();
}

void CanvasSessions::cancelCutOut()
{
    if (!session<CutOutSession>())
        return;
    setSession(NoSession{});
    m_host.refreshCursor();
}

void CanvasSessions::setCutOutSensitivity(double value)
{
    m_canvas.noteActivity();
    const double clamped = std::isnan(value) || value <= 0 ? 0.0 : std::min(value, 1.0);
    m_cutOutSensitivity = clamped;
    m_settings.set(setting::cutOutSensitivity, clamped);
    if (CutOutSession* cutOut = runningSession<CutOutSession>()) {
        cutOut->setSensitivity(clamped);
        m_host.redrawAll();
    }
    m_canvas.stateChanged();
}

std::optional<CanvasSessions::CutOutPNG> CanvasSessions::cutOutPNG() const
{
    const CutOutSession* cutOut = session<CutOutSession>();
    std::optional<QByteArray> png = cutOut ? cutOut->png() : std::nullopt;
    if (!png)
        return std::nullopt;
    const ProjectDocument* document = m_canvas.document();
    const QString base = document ? document->imageName() : QString();
    return CutOutPNG{std::move(*png), (base + u" scontornato"_s).trimmed()};
}

bool CanvasSessions::copyCutOut()
{
    const std::optional<CutOutPNG> png = cutOutPNG();
    if (!png) {
        Beeper::beep();
        return false;
    }
    // Receivers wanting another type than PNG get it decoded from the PNG.
    m_host.clipboard().copyPNG(png->data, std::nullopt, u"Scontorno copiato"_s, m_host.noticeWindow());
    return true;
}

void CanvasSessions::placeCutOut()
{
    std::optional<CutOutPNG> png = cutOutPNG();
    // Pictures are added through the document, which keeps the images.
    ProjectDocument* document = m_canvas.document();
    if (!png || !document) {
        Beeper::beep();
        return;
    }
    const CutOutSession cutOut = *session<CutOutSession>();
    setSession(NoSession{});
    m_canvas.endContinuousChange();
    // A PNG refused, as any picture that comes in may be, adds nothing; the session is over
    // all the same.
    const std::variant<ImageCoding::AdmittedPicture, ImageCoding::Refusal> picture = ImageCoding::admit(png->data);
    if (!std::holds_alternative<ImageCoding::AdmittedPicture>(picture))
        return;
    document->addImage(std::get<ImageCoding::AdmittedPicture>(picture), u"png"_s, cutOut.pixelsPerPoint(),
                       u"Scontorna"_s, cutOut.result()->image);
    m_canvas.setTool(Tool::select);
    const std::vector<vorlix::Panel>& panels = m_editor.model().panels;
    if (!panels.empty())
        m_canvas.setSelectedPanel(panels.back().id);
}

// ---- In-place text --------------------------------------------------------------------------

void CanvasSessions::beginNewText(Point at, AnnotationKind kind, std::optional<Point> tail)
{
    startTextSession(TextSession::newText(at, kind, tail, m_styles.style(kind)), false);
}

void CanvasSessions::beginEditingText(const QUuid& id)
{
    std::optional<TextSession> typing = TextSession::editing(m_editor.model(), id);
    if (!typing)
        return;
    m_canvas.setSelection({id});
    startTextSession(std::move(*typing), true);
}

void CanvasSessions::startTextSession(TextSession typing, bool selectAll)
{
    // A session opened over a running one replaces it without applying it; callers
    // commit first.
    const QString text = typing.text();
    m_session = std::move(typing);
    m_host.openTextEditor(text, selectAll);
    m_host.redrawAll();
    m_canvas.stateChanged();
}

void CanvasSessions::typedTextChanged(const QString& text)
{
    if (TextSession* typing = runningSession<TextSession>())
        typing->setText(text);
}

void CanvasSessions::restyleText(const Style& style)
{
    TextSession* typing = runningSession<TextSession>();
    if (!typing)
        return;
    typing->setStyle(style);
    m_host.textSessionChanged();
}

void CanvasSessions::commitTextEditing()
{
    const TextSession* running = session<TextSession>();
    if (!running)
        return;
    TextSession typing = *running;
    m_session = NoSession{};
    if (const std::optional<QString> typed = m_host.closeTextEditor())
        typing.setText(*typed);
    m_host.takeFocus(Qt::OtherFocusReason);
    if (const std::optional<QUuid> placed = typing.commit(m_editor))
        m_canvas.setSelection({*placed});
    m_host.redrawAll();
    m_canvas.stateChanged();
}

// ---- Text recognition of a region --------------------------------------------------------

void CanvasSessions::recognizeText()
{
    const std::optional<Rect> region = m_canvas.state().textRegion;
    if (!region || region->width() < smallestRecognizedRegion || region->height() < smallestRecognizedRegion) {
        m_canvas.setTextRegion(std::nullopt);
        return;
    }
    // Rendered where the pictures may be waited for: on the work pool when the images can
    // be read there. The hand-back is tied to the application, not to the canvas, so that
    // the clipboard gets the text even when the window closed meanwhile; the canvas is
    // reached only through a guard and only while it still shows this very region.
    const DocumentModel model = m_editor.model();
    const Rect started = *region;
    const std::shared_ptr<const ImageProviding> elsewhere = m_images.forOtherThreads();
    QFuture<std::optional<AlignedRegion>> rendering =
        elsewhere ? onWorkPool([model, started, elsewhere] { return renderAlignedRegion(model, started, *elsewhere); })
                  : QtFuture::makeReadyFuture(renderAlignedRegion(model, started, m_images));
    const QPointer<QObject> alive(&m_lifetime);
    rendering.then(QCoreApplication::instance(), [this, alive, started, &pasteboard = m_host.clipboard()](
                                                     std::optional<AlignedRegion> rendered) {
        if (!rendered) {
            if (alive && m_canvas.state().textRegion == started)
                m_canvas.setTextRegion(std::nullopt);
            return;
        }
        TextRecognition::recognize(std::move(rendered->image), QCoreApplication::instance(),
                                   [this, alive, started, &pasteboard](const TextRecognition::Result& result) {
                                       if (!result.isEmpty())
                                           pasteboard.copyText(result.combined());
                                       if (alive)
                                           textRecognized(result, started);
                                   });
    });
}

void CanvasSessions::closeTextResult() { m_canvas.setTextRegion(std::nullopt); }

void CanvasSessions::textRecognized(const TextRecognition::Result& result, const Rect& region)
{
    // The canvas drops the region when its window closes, so a late result finds none.
    if (m_canvas.state().textRegion != region)
        return;
    m_host.showTextResult(result, region);
}

} // namespace vorlix
