// The keys that act on the drawing without a menu: the crop and cut-out sessions' keys,
// style presets on the digits, pinning a measurement, copying the hovered colour,
// deleting, cancelling, nudging and the one-letter tool shortcuts.
//
// Keys are told apart by their position on the keyboard, not by the character the layout
// gives them, so the digit row chooses presets whatever the layout prints on it.

#include "app/editor/canvas/CanvasKeyboard.h"
#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/CanvasKeys.h"
#include "core/model/Overloaded.h"

#include <algorithm>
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

bool CanvasKeyboard::key(std::optional<std::uint32_t> code, const QString& text, Qt::KeyboardModifiers modifiers)
{
    m_canvas.noteActivity();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const auto is = [&](auto... codes) { return code && ((*code == codes) || ...); };

    const bool taken = std::visit(Overloaded{
                                      // The crop keeps every other key to itself, except a tool letter.
                                      [&](const CropSession&) {
                                          if (is(keycode::returnKey, keycode::enter))
                                              m_canvas.sessions().applyCrop();
                                          else if (is(keycode::escape))
                                              m_canvas.sessions().cancelCrop();
                                          else if (const std::optional<Tool> tool = toolForText(text))
                                              m_canvas.setTool(*tool);
                                          return true;
                                      },
                                      [&](const CutOutSession&) {
                                          if (is(keycode::returnKey, keycode::enter))
                                              m_canvas.sessions().placeCutOut();
                                          else if (is(keycode::backspace, keycode::forwardDelete))
                                              m_canvas.sessions().removeLastCutOutHole();
                                          else if (is(keycode::escape))
                                              m_canvas.sessions().cancelCutOut();
                                          else
                                              return false;
                                          return true;
                                      },
                                      // The typing's widget has the keys that reach the text.
                                      [](const OneOf<NoSession, TextSession> auto&) { return false; },
                                  },
                                  m_canvas.sessions().running());
    if (taken)
        return true;
    if (const auto digit = code ? std::ranges::find(digitKeys, *code) : digitKeys.end(); digit != digitKeys.end()) {
        m_canvas.endContinuousChange();
        return m_canvas.styleEditing().applyStylePreset(std::distance(digitKeys.begin(), digit));
    }
    if (is(keycode::returnKey, keycode::enter)) {
        if (keeps(m_canvas.state().tool) != ToolKeeps::measurement)
            return false;
        m_canvas.pinMeasure();
        return true;
    }
    if (is(keycode::tab)) {
        m_canvas.clipboard().copyHoveredColor();
        return true;
    }
    if (is(keycode::backspace, keycode::forwardDelete)) {
        m_canvas.selection().deleteSelection();
        return true;
    }
    if (is(keycode::escape)) {
        // A gesture under way is all that the first Escape undoes, with or without an
        // editor interaction; the next one clears the selection.
        if (m_canvas.gestures().cancel())
            return true;
        m_canvas.setSelection({});
        m_canvas.setSelectedPanel(std::nullopt);
        m_canvas.setMeasurement(std::nullopt);
        m_canvas.setTool(Tool::select);
        return true;
    }
    const double step = modifiers & Qt::ShiftModifier ? shiftNudgeStep : nudgeStep;
    if (is(keycode::left))
        m_canvas.selection().nudge({-step, 0});
    else if (is(keycode::right))
        m_canvas.selection().nudge({step, 0});
    else if (is(keycode::down))
        m_canvas.selection().nudge({0, step}); // y grows downwards
    else if (is(keycode::up))
        m_canvas.selection().nudge({0, -step});
    else if (const std::optional<Tool> tool = toolForText(text))
        m_canvas.setTool(*tool);
    else
        return false;
    return true;
}

} // namespace vorlix
