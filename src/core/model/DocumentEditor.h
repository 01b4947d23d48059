#pragma once
// The only way an open document changes. Every change (one `perform`, or one
// interaction from begin to end) that leaves the document different becomes
// exactly one named step of the editor's history; a change that leaves it equal records
// nothing. Undo and redo move through that history.
// During an interaction every update is applied afresh to the document as it was
// when the interaction began. After every replacement of the model, `onChange` and
// then every subscriber, in the order they subscribed, hear of it with the model before
// and after. Main thread only.
//
// Nothing under way is lost, whoever changes the document: an interaction (a drag, a
// slider held) is opened with its finish, and a perform, an undo, a redo, a new
// interaction or a model put in place while it is open first keeps what it did so far as
// the step its finish names (`settleInteraction`). The editor stays the same object for
// the document's life: a new model is put in place (`replaceModel`), so whoever holds the
// editor keeps it.

#include "core/model/DocumentHistory.h"
#include "core/model/DocumentModel.h"

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlix {

// Why the model was replaced.
enum class ChangeCause { perform, interactionUpdate, interactionEnd, interactionCancel, undo, redo, replacement };

// One replacement of the model, as subscribers hear of it. The references are valid
// during the call only.
struct DocumentChange {
    const DocumentModel& before;
    const DocumentModel& after;
    QString actionName; // empty for interaction updates, cancels and replacements
    ChangeCause cause;
};

class DocumentEditor;

// Keeps a subscriber subscribed while it lives; it may outlive the editor.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();

    void cancel();

private:
    friend class DocumentEditor;
    struct Listeners;
    Subscription(std::weak_ptr<Listeners> listeners, std::uint64_t id);

    std::weak_ptr<Listeners> m_listeners;
    std::uint64_t m_id = 0;
};

class DocumentEditor {
public:
    using Mutation = std::function<void(DocumentModel&)>;

    explicit DocumentEditor(DocumentModel model);
    ~DocumentEditor();
    DocumentEditor(const DocumentEditor&) = delete;
    DocumentEditor& operator=(const DocumentEditor&) = delete;

    const DocumentModel& model() const { return m_model; }
    const DocumentHistory& history() const { return m_history; }

    std::function<void()> onChange;
    // The document became modified (true) or the saved one again (false); told before the
    // change's subscribers hear of it.
    std::function<void(bool modified)> onModifiedChange;

    using Listener = std::function<void(const DocumentChange&)>;
    // Subscribers added while a change is being told hear from the next one on; one
    // cancelled meanwhile hears no more.
    [[nodiscard]] Subscription subscribe(Listener listener);

    // The document differs from what was last saved (the history's clean state).
    bool isModified() const { return !m_history.isClean(); }
    // After a save: the present document is what is saved.
    void markSaved();
    // The present document (as last recorded, before any open interaction) becomes the
    // only state of the history, and the saved one: where a document starts (a shot).
    void resetHistory();

    // One step named `actionName`, after an open interaction is settled.
    void perform(const QString& actionName, const Mutation& mutate);
    // Back to the state before the last step, or on to the next one, after an open
    // interaction is settled; nothing when there is none.
    void undo();
    void redo();
    // The document starts over, in this editor, from what `replace` makes of it, once an
    // open interaction is settled: the history forgets every step and keeps that model as
    // its one, saved state.
    void replaceModel(const Mutation& replace);

    // Ends an open interaction when another change comes first: it sets right what its
    // opener keeps of the interaction (a drag, a slider held) and names the undo step of what
    // the interaction did so far, which the editor then records. It may update the
    // interaction on the way; it makes no other change of the document.
    using Finish = std::function<QString()>;
    // Opens an interaction, after settling one still open.
    void beginInteraction(Finish finish);
    bool isInteracting() const { return m_interaction.has_value(); }
    void updateInteraction(const Mutation& mutate);
    void endInteraction(const QString& actionName);
    void cancelInteraction();

private:
    // Records `next` as a step and makes it the model.
    void apply(DocumentModel next, const QString& actionName, ChangeCause cause);
    // Makes the history's present state the model, after undo or redo crossed `actionName`.
    void restore(const QString& actionName, ChangeCause cause);
    // Tells onModifiedChange when the modified state is no longer `wasModified`.
    void announceModified(bool wasModified);
    void notify(const DocumentModel& before, const QString& actionName, ChangeCause cause);
    // The one rule that keeps work under way: an open interaction is ended as the step its
    // finish names, before any other change.
    void settleInteraction();

    struct Interaction {
        DocumentModel start;
        Finish finish;
        bool settling = false; // its finish runs
    };

    std::shared_ptr<Subscription::Listeners> m_listeners;
    DocumentModel m_model;
    DocumentHistory m_history; // its present state is m_model as last recorded (before any open interaction)
    std::optional<Interaction> m_interaction;
};

} // namespace vorlix
