#pragma once
// The only way an open document changes. Every change (one `perform`, or one
// interaction from begin to end) that leaves the document different becomes
// exactly one named step of the editor's history; a change that leaves it equal records
// nothing. Undo and redo move through that history.
// During an interaction every update is applied afresh to the document as it was
// when the interaction began. After every replacement of the model, `onChange` and
// then every subscriber, in the order they subscribed, hear of it with the model before
// and after. Main thread only.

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
enum class ChangeCause { perform, interactionUpdate, interactionEnd, interactionCancel, undo, redo };

// One replacement of the model, as subscribers hear of it. The references are valid
// during the call only.
struct DocumentChange {
    const DocumentModel& before;
    const DocumentModel& after;
    QString actionName; // empty for interaction updates and cancels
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
    // A state of the history, taken as a save of it begins (the present one, as last
    // recorded) and made the saved one once that save is done (`markSaved(point)`): what
    // changed meanwhile stays unsaved, and when the history no longer holds the state (a
    // new step after undoing past it), no state is the saved one.
    using SavePoint = std::uint64_t;
    SavePoint savePoint() const { return m_history.presentID(); }
    void markSaved(SavePoint point);
    // The present document (as last recorded, before any open interaction) becomes the
    // only state of the history, and the saved one: where a document starts (a shot).
    void resetHistory();

    void perform(const QString& actionName, const Mutation& mutate);
    // Back to the state before the last step, or on to the next one; nothing when there is
    // none. An open interaction is left as it is.
    void undo();
    void redo();

    void beginInteraction();
    // Opens an interaction that no later change may swallow: a `perform` or a
    // `beginInteraction` made while it is open first calls `finish`, which is to end it as
    // an undo step of its own, so the new change starts from its result.
    void beginInteraction(std::function<void()> finish);
    bool isInteracting() const { return m_interactionStart.has_value(); }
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
    // Lets the open interaction's opener end it before another change starts.
    void finishOpenInteraction();

    std::shared_ptr<Subscription::Listeners> m_listeners;
    DocumentModel m_model;
    DocumentHistory m_history; // its present state is m_model as last recorded (before any open interaction)
    std::optional<DocumentModel> m_interactionStart;
    std::function<void()> m_finishInteraction;
};

} // namespace vorlix
