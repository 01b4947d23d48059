// The keys that act on the drawing without a menu: the crop and cut-out sessions' keys,
// style presets on the digits, pinning a measurement, copying the hovered colour,
// deleting, cancelling, nudging and the one-letter tool shortcuts; and the Edit menu's
// Delete and Select All.
//
// Keys are told apart by their position on the keyboard, not by the character the layout
// gives them, so the digit row chooses presets whatever the layout prints on it.

#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/CanvasKeys.h"
#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"
#include "core/model/Overloaded.h"

#include <algorithm>
#include <array>
#include <iterator>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr double nudgeStep = 1;
constexpr double shiftNudgeStep = 10;

// The tool whose letter the key types, without Shift's capital.
std::optional<Tool> toolForText(const QString& typed)
{
    const QString text = typed.toLower();
    if (text.isEmpty() || text.front().unicode() > 0x7f)
        return std::nullopt;
    return toolForKey(char(text.front().unicode()));
}

} // namespace

bool Canvas::key(std::optional<std::uint32_t> code, const QString& text, Qt::KeyboardModifiers modifiers)
{
    noteActivity();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const auto is = [&](auto... codes) { return code && ((*code == codes) || ...); };

    const bool taken = std::visit(Overloaded{
                                      // The crop keeps every other key to itself, except a tool letter.
                                      [&](const CropSession&) {
                                          if (is(keycode::returnKey, keycode::enter))
                                              applyCrop();
                                          else if (is(keycode::escape))
                                              cancelCrop();
                                          else if (const std::optional<Tool> tool = toolForText(text))
                                              setTool(*tool);
                                          return true;
                                      },
                                      [&](const CutOutSession&) {
                                          if (is(keycode::returnKey, keycode::enter))
                                              placeCutOut();
                                          else if (is(keycode::backspace, keycode::forwardDelete))
                                              removeLastCutOutHole();
                                          else if (is(keycode::escape))
                                              cancelCutOut();
                                          else
                                              return false;
                                          return true;
                                      },
                                      // The typing's widget has the keys that reach the text.
                                      [](const OneOf<NoSession, TextSession> auto&) { return false; },
                                  },
                                  m_state.session);
    if (taken)
        return true;
    if (const auto digit = code ? std::ranges::find(digitKeys, *code) : digitKeys.end(); digit != digitKeys.end()) {
        endContinuousChange();
        return applyStylePreset(std::distance(digitKeys.begin(), digit));
    }
    if (is(keycode::returnKey, keycode::enter)) {
        if (toolRow(m_state.tool).gesture != ToolGesture::measure)
            return false;
        pinMeasure();
        return true;
    }
    if (is(keycode::tab)) {
        copyHoveredColor();
        return true;
    }
    if (is(keycode::backspace, keycode::forwardDelete)) {
        deleteSelection();
        return true;
    }
    if (is(keycode::escape)) {
        // A gesture under way is all that the first Escape undoes, with or without an
        // editor interaction; the next one clears the selection.
        if (cancelGesture())
            return true;
        setSelection({});
        setSelectedPanel(std::nullopt);
        setMeasurement(std::nullopt);
        setTool(Tool::select);
        return true;
    }
    const double step = modifiers & Qt::ShiftModifier ? shiftNudgeStep : nudgeStep;
    if (is(keycode::left))
        nudge({-step, 0});
    else if (is(keycode::right))
        nudge({step, 0});
    else if (is(keycode::down))
        nudge({0, step}); // y grows downwards
    else if (is(keycode::up))
        nudge({0, -step});
    else if (const std::optional<Tool> tool = toolForText(text))
        setTool(*tool);
    else
        return false;
    return true;
}

void Canvas::deleteSelection()
{
    endContinuousChange();
    if (m_state.selection.empty()) {
        if (m_state.selectedPanel)
            removeSelectedPanel(*m_state.selectedPanel);
        return;
    }
    const std::set<QUuid> ids = m_state.selection;
    m_editor.perform(u"Elimina "_s + vorlix::objectName(m_editor.model(), ids),
                     [&](DocumentModel& doc) { removeAnnotations(doc, ids); });
    setSelection({});
}

void Canvas::selectAll()
{
    const std::vector<QUuid> ids = annotationIDsInDrawOrder(m_editor.model());
    setSelection({ids.begin(), ids.end()});
}

void Canvas::nudge(Point offset)
{
    endContinuousChange();
    if (m_state.selection.empty()) {
        if (!m_state.selectedPanel)
            return;
        const QUuid id = *m_state.selectedPanel;
        const vorlix::Panel* panel = findPanel(m_editor.model(), id);
        if (!panel)
            return;
        const Point origin = panel->origin + offset;
        m_editor.perform(u"Sposta pannello"_s, [&](DocumentModel& doc) { movePanel(doc, id, origin); });
        return;
    }
    const std::set<QUuid> ids = m_state.selection;
    m_editor.perform(u"Sposta "_s + vorlix::objectName(m_editor.model(), ids), [&](DocumentModel& doc) {
        for (const QUuid& id : ids) {
            std::optional<CanvasShape> shape = canvasShape(doc, id);
            if (!shape)
                continue;
            for (Point& point : shape->points)
                point = point + offset;
            setCanvasPoints(doc, id, shape->points);
        }
    });
}

} // namespace vorlix
