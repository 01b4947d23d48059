/*
 * Keeps every state as a StoredDocument whose panels and annotations are shared pointers. record
 * builds a state from the model, reusing the present state's pieces where they are equal. A cursor
 * indexes the present state and an optional index the saved one. Undo and redo only move the
 * cursor; record drops the states past it. Each state carries an id that markClean can use after
 * indices have shifted.
 */
#include "core/model/DocumentHistory.h"

#include <algorithm>
#include <utility>

namespace vorlix {

DocumentModel StoredDocument::model() const
{
    // rest carries empty panel and annotation vectors, since of moved them out before copying it.
    DocumentModel model = rest;
    model.panels.reserve(panels.size());
    for (const std::shared_ptr<const Panel>& panel : panels)
        model.panels.push_back(*panel);
    model.annotations = *annotations;
    return model;
}

StoredDocument StoredDocument::of(DocumentModel& model, const StoredDocument& previous)
{
    StoredDocument out;
    // Every other field, without copying the panels and annotations on the way.
    std::vector<Panel> panels = std::move(model.panels);
    std::vector<Annotation> annotations = std::move(model.annotations);
    out.rest = model;
    model.panels = std::move(panels);
    model.annotations = std::move(annotations);
    // Panels mostly keep their places: look at the same place first, then by id.
    out.panels.reserve(model.panels.size());
    for (std::size_t i = 0; i < model.panels.size(); ++i) {
        const Panel& panel = model.panels[i];
        std::shared_ptr<const Panel> reused;
        // Same place first; a panel that moved, say from index 2 to 0, is then found by its id.
        if (i < previous.panels.size() && previous.panels[i]->id == panel.id) {
            reused = previous.panels[i];
        } else {
            const auto same = std::find_if(previous.panels.begin(), previous.panels.end(),
                                           [&](const auto& p) { return p->id == panel.id; });
            if (same != previous.panels.end())
                reused = *same;
        }
        // An equal panel is shared with the previous state; a changed or new one gets its own
        // copy.
        out.panels.push_back(reused && *reused == panel ? reused : std::make_shared<const Panel>(panel));
    }
    // A default previous state has no annotations pointer, so the first state always gets a fresh
    // vector.
    out.annotations = previous.annotations && *previous.annotations == model.annotations
                          ? previous.annotations
                          : std::make_shared<const std::vector<Annotation>>(model.annotations);
    return out;
}

// The first state keeps id 0 and no name; later states take ids from 1 upwards.
DocumentHistory::DocumentHistory(DocumentModel& start) { m_states.push_back({StoredDocument::of(start), {}}); }

void DocumentHistory::record(DocumentModel& model, const QString& actionName)
{
    StoredDocument stored = StoredDocument::of(model, present());
    m_states.erase(m_states.begin() + std::ptrdiff_t(m_cursor) + 1, m_states.end());
    // A saved index past the cursor was among the dropped states: with states 0 to 3, cursor 1 and
    // saved 3, state 3 is gone and nothing is saved.
    if (m_clean && *m_clean > m_cursor)
        m_clean.reset();
    m_states.push_back({std::move(stored), actionName, m_nextID++});
    ++m_cursor;
}

void DocumentHistory::markClean(std::uint64_t id)
{
    // Searched by id because erasing and restart shift the indices of the states kept.
    const auto state = std::find_if(m_states.begin(), m_states.end(), [id](const State& s) { return s.id == id; });
    if (state == m_states.end())
        m_clean.reset();
    else
        m_clean = std::size_t(state - m_states.begin());
}

void DocumentHistory::restart()
{
    // The present state keeps its id, so a markClean(id) taken before still finds it.
    State present = std::move(m_states[m_cursor]);
    present.actionName.clear();
    m_states.clear();
    m_states.push_back(std::move(present));
    m_cursor = 0;
    m_clean = 0;
}

QString DocumentHistory::undoActionName() const { return canUndo() ? m_states[m_cursor].actionName : QString(); }

QString DocumentHistory::redoActionName() const { return canRedo() ? m_states[m_cursor + 1].actionName : QString(); }

std::optional<QString> DocumentHistory::undo()
{
    if (!canUndo())
        return std::nullopt;
    // Gives the name of the state being left, the step taken back, and only then moves the cursor
    // back.
    return m_states[m_cursor--].actionName;
}

std::optional<QString> DocumentHistory::redo()
{
    if (!canRedo())
        return std::nullopt;
    // Moves the cursor first and gives the name of the state reached, the step done again.
    return m_states[++m_cursor].actionName;
}

} // namespace vorlix
