#pragma once
// The one road by which a shown document changes. The canvas holds it over the document's
// editor, and its parts change the document through it; nothing else holds the editor
// writable, so nothing can change a shown document behind the canvas's back.
//
// Whatever comes first, a step, an undo or a gesture, nothing under way is lost: every
// interaction is opened with the way to end it (`finish`, which keeps what the gesture or
// the continuous change did so far as an undo step of its own), and a change made while
// one is open, from the canvas or landing later (an added picture), ends it that way
// before it is made. Main thread only.

#include "core/model/DocumentEditor.h"

#include <QString>

#include <functional>

namespace vorlix {

class DocumentChanges {
public:
    explicit DocumentChanges(DocumentEditor& editor) : m_editor(editor) {}
    DocumentChanges(const DocumentChanges&) = delete;
    DocumentChanges& operator=(const DocumentChanges&) = delete;

    const DocumentEditor& editor() const { return m_editor; }
    const DocumentModel& model() const { return m_editor.model(); }
    const DocumentHistory& history() const { return m_editor.history(); }
    bool isInteracting() const { return m_editor.isInteracting(); }
    [[nodiscard]] Subscription subscribe(DocumentEditor::Listener listener)
    {
        return m_editor.subscribe(std::move(listener));
    }

    // One undo step, after the interaction under way is ended by its `finish`.
    void perform(const QString& actionName, const DocumentEditor::Mutation& change)
    {
        m_editor.perform(actionName, change);
    }
    // Opens a gesture's or a continuous change's interaction; `finish` ends it as its own
    // undo step when another change comes first.
    void beginInteraction(std::function<void()> finish) { m_editor.beginInteraction(std::move(finish)); }
    void updateInteraction(const DocumentEditor::Mutation& change) { m_editor.updateInteraction(change); }
    void endInteraction(const QString& actionName) { m_editor.endInteraction(actionName); }
    void cancelInteraction() { m_editor.cancelInteraction(); }
    void undo() { m_editor.undo(); }
    void redo() { m_editor.redo(); }

private:
    DocumentEditor& m_editor;
};

} // namespace vorlix
