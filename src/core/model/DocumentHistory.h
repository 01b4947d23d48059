#pragma once
// The undo history of one document: every state it has been in since the history began,
// oldest first, each with the name of the step that made it ("Ruota a destra"; the first
// state has none), a cursor at the present state and the index of the saved one.
//
// Undo and redo move the cursor; a new step drops the states after it, and with them a
// saved state among them, which then cannot be reached again. The document is clean
// while the cursor stands on the saved state.
//
// A state is a StoredDocument: its panels and document-level annotations are pieces
// shared with the neighbouring states while they are equal, so a step costs what it
// changed rather than a copy of the whole document. Images are not in the model (panels
// name them by id), so no state holds pixels.

#include "core/model/DocumentModel.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorlix {

// A document as the history keeps it.
struct StoredDocument {
    DocumentModel rest; // every field but the panels and the document-level annotations
    std::vector<std::shared_ptr<const Panel>> panels;
    std::shared_ptr<const std::vector<Annotation>> annotations;

    // `model` in pieces, reusing those of `previous` that are equal. `model` is given back
    // as it came; it is borrowed to copy its other fields alone.
    static StoredDocument of(DocumentModel& model, const StoredDocument& previous = {});
    DocumentModel model() const;
};

class DocumentHistory {
public:
    // A history of the one state `start`, which is the saved one.
    explicit DocumentHistory(DocumentModel& start);

    const StoredDocument& present() const { return m_states[m_cursor].document; }

    // `model` becomes the present state after a step named `actionName`; the states after
    // the cursor are dropped. `model` is borrowed as StoredDocument::of borrows it.
    void record(DocumentModel& model, const QString& actionName);

    bool canUndo() const { return m_cursor > 0; }
    bool canRedo() const { return m_cursor + 1 < m_states.size(); }
    // The name of the step undo or redo would take back or do again; empty when there is none.
    QString undoActionName() const;
    QString redoActionName() const;
    // Moves the cursor one state back or on (nothing when it cannot) and gives the name
    // of the step it crossed.
    std::optional<QString> undo();
    std::optional<QString> redo();

    // The present state is the saved one.
    bool isClean() const { return m_clean == m_cursor; }
    void markClean() { m_clean = m_cursor; }
    // What names the present state for as long as the history holds it, never another.
    std::uint64_t presentID() const { return m_states[m_cursor].id; }
    // The state `id` names becomes the saved one; none is when the history no longer holds it.
    void markClean(std::uint64_t id);

    // Forgets every state but the present one, which becomes the first and the saved one.
    void restart();

    // The number of states, the present one included.
    std::size_t size() const { return m_states.size(); }

private:
    struct State {
        StoredDocument document;
        QString actionName; // of the step that led here
        std::uint64_t id = 0;
    };

    std::vector<State> m_states;
    std::uint64_t m_nextID = 1;
    std::size_t m_cursor = 0;
    std::optional<std::size_t> m_clean = 0; // nothing: the saved state was dropped
};

} // namespace vorlix
