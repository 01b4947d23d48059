// The style being edited on a canvas (the typed text's, the selection's or the current
// tool's), its changes and resets, stamp choice and saved style recall, the wheel's
// measure steps and the right click's colour menu.

#include "app/editor/canvas/CanvasStyleEditing.h"
#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/canvas/CanvasSessions.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/model/DocumentEditor.h"

#include "core/document/DocumentAnnotations.h"
#include "core/model/StyleMeasure.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

// Decides whose style is edited: the text being typed, else the selected annotations, else the
// current tool's kind. Every edit then flows through changeStyle. It first rewrites the per-kind
// default styles in m_styles, then restyles the typed text or applies a document change to the
// selection. Final changes save the defaults to the settings at once. Continuous ones (the wheel)
// leave that to a final call or to wheelDidStop, which the single-shot timer fires 600 ms after
// the last wheel event. Presets, resets and the colour menu reuse these paths; the menu's late
// choice is guarded by a QPointer on the lifetime object.
CanvasStyleEditing::CanvasStyleEditing(DocumentEditor& editor, Settings& settings, CanvasHost& host,
                                       CanvasSessions& sessions, StyleEditingCanvas& canvas, QObject& lifetime)
    : m_editor(editor),
      m_settings(settings),
      m_host(host),
      m_sessions(sessions),
      m_canvas(canvas),
      m_lifetime(lifetime),
      m_styles(settings.get(setting::toolStyles))
{
    m_wheelTimer.setSingleShot(true);
    m_wheelTimer.setInterval(600);
    // The lifetime object is the connection's context, so the timeout lambda is dropped once that
    // object is destroyed.
    QObject::connect(&m_wheelTimer, &QTimer::timeout, &lifetime, [this] { wheelDidStop(); });
}

Style CanvasStyleEditing::style(AnnotationKind kind) const
{
    const auto it = m_styles.find(kind);
    // A kind never changed has no entry; its built-in default is returned without being inserted.
    return it != m_styles.end() ? it->second : Style::defaults(kind);
}

void CanvasStyleEditing::storeStyles() { m_settings.set(setting::toolStyles, m_styles); }

void CanvasStyleEditing::reloadStyles() { m_styles = m_settings.get(setting::toolStyles); }

std::optional<CanvasStyleEditing::StyleContext> CanvasStyleEditing::styleContext() const
{
    // A typing session wins even when annotations are also selected.
    if (const TextSession* typing = m_sessions.session<TextSession>())
        return StyleContext{{typing->kind()}, typing->style()};
    const CanvasState& state = m_canvas.state();
    if (state.selection.empty()) {
        // With nothing selected, a tool that draws no annotation kind yields no context.
        const std::optional<AnnotationKind> kind = annotationKind(state.tool);
        if (!kind)
            return std::nullopt;
        return StyleContext{{*kind}, style(*kind)};
    }
    const DocumentModel& model = m_editor.model();
    std::optional<StyleContext> context;
    // Draw order makes the first match the lowest-drawn annotation. A selected id whose annotation
    // is missing yields nothing if it comes before any found one, and is skipped otherwise.
    for (const QUuid& id : annotationIDsInDrawOrder(model)) {
        if (!state.selection.contains(id))
            continue;
        const std::optional<Annotation> selected = annotation(model, id);
        if (!selected) {
            if (!context)
                return std::nullopt;
            continue;
        }
        if (!context)
            context = StyleContext{{}, selected->style}; // the lowest-drawn one shows its style
        // An arrow and a rectangle selected together give two kinds, with the style of whichever
        // is drawn lower.
        context->kinds.insert(selected->kind);
    }
    return context;
}

void CanvasStyleEditing::changeStyle(const QString& actionName, bool continuous,
                                     const std::function<void(Style&)>& mutate)
{
    m_canvas.noteActivity();
    const std::optional<StyleContext> context = styleContext();
    if (!context)
        return;
    // Changing a selected object also changes its tool's default style.
    for (const AnnotationKind kind : context->kinds) {
        // Each kind starts from its own default, not the context style, so mutate changes only its
        // field. Setting a width, for example, leaves every other default field of that kind as it
        // was.
        Style changed = style(kind);
        mutate(changed);
        m_styles[kind] = changed;
    }
    // Continuous calls leave storing to the final call or to wheelDidStop.
    if (!continuous)
        storeStyles();

    if (const TextSession* typing = m_sessions.session<TextSession>()) {
        // The style reaches the annotation when the text is committed; the canvas draws
        // the text, so both the widget and the drawing follow at once.
        Style changed = typing->style();
        mutate(changed);
        m_sessions.restyleText(changed);
        m_host.redrawAll();
        m_canvas.stateChanged();
        return;
    }
    // No text and no selection: only the tool defaults changed, so no document step is made.
    if (m_canvas.state().selection.empty()) {
        m_canvas.stateChanged();
        return;
    }
    // The ids and mutate are captured by value, so the change keeps its own copies.
    const std::set<QUuid> ids = m_canvas.state().selection;
    const auto change = [ids, mutate](DocumentModel& doc) {
        for (const QUuid& id : ids)
            updateAnnotation(doc, id, [&](Annotation& a) { mutate(a.style); });
    };
    // A continuous call opens or extends the style change; the final call closes it as one undo
    // step.
    m_canvas.applyChange(ContinuousChange::Subject::style, actionName, continuous, change);
}

void CanvasStyleEditing::resetStyleToDefaults()
{
    m_canvas.noteActivity();
    const std::optional<StyleContext> context = styleContext();
    if (!context)
        return;
    // A reset is always final, so the defaults are stored at once.
    for (const AnnotationKind kind : context->kinds)
        m_styles[kind] = Style::defaults(kind);
    storeStyles();

    if (const TextSession* typing = m_sessions.session<TextSession>()) {
        m_sessions.restyleText(Style::defaults(typing->kind()));
    } else if (!m_canvas.state().selection.empty()) {
        const std::set<QUuid> ids = m_canvas.state().selection;
        // Each annotation returns to its own kind's default, in one undo step.
        m_editor.perform(u"Ripristina stile"_s, [&ids](DocumentModel& doc) {
            for (const QUuid& id : ids)
                updateAnnotation(doc, id, [](Annotation& a) { a.style = Style::defaults(a.kind); });
        });
    }
    m_host.redrawAll();
    m_canvas.stateChanged();
}

void CanvasStyleEditing::chooseStamp(const QString& stamp)
{
    const DocumentModel& model = m_editor.model();
    std::set<QUuid> stamps;
    for (const QUuid& id : m_canvas.state().selection) {
        const std::optional<Annotation> selected = annotation(model, id);
        // Only selected annotations whose text holds a stamp name count. With none, the choice
        // applies to the next stamp placed.
        if (selected && textHolds(selected->kind) == KindText::stampName)
            stamps.insert(id);
    }
    if (stamps.empty()) {
        m_settings.set(setting::currentStamp, stamp);
    } else {
        m_editor.perform(u"Cambia timbro"_s, [&](DocumentModel& doc) {
            for (const QUuid& id : stamps)
                updateAnnotation(doc, id, [&](Annotation& a) { a.text = stamp; });
        });
    }
    m_canvas.stateChanged();
}

QString CanvasStyleEditing::displayedStamp() const
{
    // The first stamp in the selection's id order is shown, else the stamp kept in the settings.
    for (const QUuid& id : m_canvas.state().selection) {
        const std::optional<Annotation> selected = annotation(m_editor.model(), id);
        if (selected && textHolds(selected->kind) == KindText::stampName)
            return selected->text;
    }
    return m_settings.get(setting::currentStamp);
}

bool CanvasStyleEditing::applyStylePreset(std::int64_t index)
{
    const std::optional<StyleContext> context = styleContext();
    // Presets are kept per kind, so a mixed selection has none to offer.
    if (!context || context->kinds.size() != 1)
        return false;
    const AnnotationKind kind = *context->kinds.begin();
    // The list is a local copy, so the preset reference stays valid while changeStyle runs.
    const std::vector<StylePreset> presets = m_settings.get(setting::stylePresets).presets(kind);
    if (index < 0 || index >= std::int64_t(presets.size()))
        return false;
    const StylePreset& preset = presets[std::size_t(index)];
    // A final call: stored in the settings, and one undo step when annotations are selected.
    changeStyle(u"Preset "_s + preset.name, false, [&preset](Style& s) { s = preset.style; });
    // The library is read again after changeStyle and saved with this index marked as selected.
    StylePresetLibrary library = m_settings.get(setting::stylePresets);
    library.select(index, kind);
    m_settings.set(setting::stylePresets, library);
    m_canvas.stateChanged();
    return true;
}

// ---- Wheel ------------------------------------------------------------------------------

void CanvasStyleEditing::turnWheel(double d)
{
    const std::optional<StyleContext> context = styleContext();
    if (!context || d == 0)
        return;
    // The size of the movement only gives the direction: one step per event.
    const StyleMeasure measure = StyleMeasure::primary(context->kinds);
    // One step from the context's current value. A direction of 0.3 or 3 both move exactly one
    // step up.
    const double value = measure.value(context->style.*measure.field, d > 0 ? 1 : -1);
    changeStyle(u"Cambia misura"_s, true, [&measure, value](Style& s) { s.*measure.field = value; });
    m_wheelTimer.start(); // each further event within the interval pushes the end back
}

void CanvasStyleEditing::wheelDidStop()
{
    // When the wheel changed selected annotations, their open style change is ended here.
    if (m_canvas.state().isChanging(ContinuousChange::Subject::style)) {
        m_canvas.endContinuousChange();
        return;
    }
    // The wheel changed only default styles (of the tool, or of the text being typed).
    storeStyles();
}

// ---- Right click -------------------------------------------------------------------------

bool CanvasStyleEditing::requestColorMenu(QPoint globalPosition)
{
    // No colour menu opens during a crop or while the host isn't shown.
    if (m_sessions.session<CropSession>() || !m_host.isShown())
        return false;
    const std::optional<StyleContext> context = styleContext();
    // At least one of the context's kinds must take a colour.
    if (!context || std::none_of(context->kinds.begin(), context->kinds.end(), hasColor))
        return false;
    // The choice may arrive after the canvas is gone; the guard drops it then.
    const QPointer<QObject> alive(&m_lifetime);
    return m_canvas.showColorMenu(globalPosition, context->style.strokeColor, [this, alive](RGBAColor chosen) {
        if (!alive)
            return;
        changeStyle(u"Cambia colore"_s, false, [chosen](Style& s) {
            s.strokeColor = chosen;
            // The separate arrow head colour is cleared, so strokeColor alone carries the choice.
            s.arrowHeadColor.reset();
        });
    });
}

} // namespace vorlix
