/*
 * Holds the open document, its undo history, an optional open interaction and a list of listeners
 * shared with Subscriptions. Performs and ended interactions go through apply, which records a
 * step, tells onModifiedChange and then notifies. Undo and redo move the history cursor and
 * restore its present state. Interaction updates only replace m_model, so the history's present
 * stays the model from before the interaction. Performs, undo, redo, replaceModel and
 * beginInteraction first settle an open interaction. Subscriptions reach the list through a weak
 * pointer, so they may outlive the editor.
 */
#include "core/model/DocumentEditor.h"

#include <algorithm>
#include <utility>

namespace vorlix {

// Owned by the editor through a shared_ptr; each Subscription holds only a weak_ptr to it.
struct Subscription::Listeners {
    std::vector<std::pair<std::uint64_t, DocumentEditor::Listener>> entries; // cancelled ones are empty
    std::uint64_t nextID = 1;
    int telling = 0; // nesting of notifications under way: entries are erased only outside them

    void cancel(std::uint64_t id)
    {
        for (auto& [entryID, listener] : entries) {
            if (entryID == id)
                listener = nullptr;
        }
        // Erasing while notify walks the entries by index would shift them under it, so during a
        // notification a cancel only empties its entry, and notify erases it once telling is back
        // to zero.
        if (telling == 0)
            std::erase_if(entries, [](const auto& entry) { return !entry.second; });
    }
};

Subscription::Subscription(std::weak_ptr<Listeners> listeners, std::uint64_t id)
    : m_listeners(std::move(listeners)), m_id(id)
{
}

// The moved-from id becomes 0, which subscribe never hands out, and its weak pointer is empty, so
// its destructor cancels nothing.
Subscription::Subscription(Subscription&& other) noexcept
    : m_listeners(std::move(other.m_listeners)), m_id(std::exchange(other.m_id, 0))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // The subscription held so far is cancelled first; once overwritten, nothing could cancel
        // it.
        cancel();
        m_listeners = std::move(other.m_listeners);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

Subscription::~Subscription() { cancel(); }

void Subscription::cancel()
{
    // The lock fails once the editor and any notify under way have let go of the list; there is
    // then nothing to cancel.
    if (const std::shared_ptr<Listeners> listeners = m_listeners.lock())
        listeners->cancel(m_id);
    m_listeners.reset();
    m_id = 0;
}

DocumentEditor::DocumentEditor(DocumentModel model)
    : m_listeners(std::make_shared<Subscription::Listeners>()), m_model(std::move(model)), m_history(m_model)
{
}

Subscription DocumentEditor::subscribe(Listener listener)
{
    // Ids start at 1 and only rise, so 0 means no subscription and no id is reused.
    const std::uint64_t id = m_listeners->nextID++;
    m_listeners->entries.emplace_back(id, std::move(listener));
    return Subscription(m_listeners, id);
}

DocumentEditor::~DocumentEditor() = default;

void DocumentEditor::notify(const DocumentModel& before, const QString& actionName, ChangeCause cause)
{
    if (onChange)
        onChange();
    // Held here, so a subscriber that destroys the editor does not pull the list away.
    const std::shared_ptr<Subscription::Listeners> listeners = m_listeners;
    const DocumentChange change{before, m_model, actionName, cause};
    ++listeners->telling;
    // The size is taken once, so entries appended by a listener during this loop start hearing
    // from the next change. Indexing rather than iterators survives the reallocation such an
    // append can cause.
    const std::size_t count = listeners->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied: the listener may cancel itself, or subscribe others, while it runs.
        if (const Listener listener = listeners->entries[i].second)
            listener(change);
    }
    // In nested notifications only the outermost one erases the cancelled entries.
    if (--listeners->telling == 0)
        std::erase_if(listeners->entries, [](const auto& entry) { return !entry.second; });
}

void DocumentEditor::apply(DocumentModel next, const QString& actionName, ChangeCause cause)
{
    // Taken before recording: recording drops a saved state past the cursor, so a clean document
    // becomes modified.
    const bool wasModified = isModified();
    const DocumentModel old = std::exchange(m_model, std::move(next));
    m_history.record(m_model, actionName);
    announceModified(wasModified);
    notify(old, actionName, cause);
}

void DocumentEditor::restore(const QString& actionName, ChangeCause cause)
{
    const DocumentModel old = std::exchange(m_model, m_history.present().model());
    notify(old, actionName, cause);
}

void DocumentEditor::undo()
{
    settleInteraction();
    const bool wasModified = isModified();
    // The history gives no name when the cursor is already at the first state; nothing is then
    // announced or notified.
    if (const std::optional<QString> name = m_history.undo()) {
        // Announced before restore notifies, so onModifiedChange hears of it before the
        // subscribers.
        announceModified(wasModified);
        restore(*name, ChangeCause::undo);
    }
}

void DocumentEditor::redo()
{
    settleInteraction();
    const bool wasModified = isModified();
    if (const std::optional<QString> name = m_history.redo()) {
        announceModified(wasModified);
        restore(*name, ChangeCause::redo);
    }
}

void DocumentEditor::replaceModel(const Mutation& replace)
{
    settleInteraction();
    const bool wasModified = isModified();
    DocumentModel next = m_model;
    replace(next);
    const DocumentModel old = std::exchange(m_model, std::move(next));
    // The new history holds the model as its one saved state, so the document is unmodified
    // afterwards.
    m_history = DocumentHistory(m_model);
    announceModified(wasModified);
    notify(old, {}, ChangeCause::replacement);
}

void DocumentEditor::markSaved()
{
    const bool wasModified = isModified();
    m_history.markClean();
    announceModified(wasModified);
}

void DocumentEditor::resetHistory()
{
    const bool wasModified = isModified();
    m_history.restart();
    announceModified(wasModified);
}

void DocumentEditor::announceModified(bool wasModified)
{
    if (isModified() != wasModified && onModifiedChange)
        onModifiedChange(!wasModified);
}

void DocumentEditor::settleInteraction()
{
    // The settling flag stops re-entry: a finish that calls perform or beginInteraction reaches
    // this function again and returns at once.
    if (!m_interaction || m_interaction->settling)
        return;
    m_interaction->settling = true;
    // Copied so the function stays alive while it runs even if it ends or cancels the interaction
    // itself.
    const Finish finish = m_interaction->finish;
    endInteraction(finish ? finish() : QString());
}

void DocumentEditor::perform(const QString& actionName, const Mutation& mutate)
{
    settleInteraction();
    DocumentModel next = m_model;
    mutate(next);
    // A mutation that leaves the model equal records nothing and notifies no one.
    if (next == m_model)
        return;
    apply(std::move(next), actionName, ChangeCause::perform);
}

void DocumentEditor::beginInteraction(Finish finish)
{
    settleInteraction();
    m_interaction = Interaction{m_model, std::move(finish)};
}

void DocumentEditor::updateInteraction(const Mutation& mutate)
{
    if (!m_interaction)
        return;
    // Each update starts from the model as it was at begin, so updates do not pile up: two drag
    // updates of 10 and then 15 leave the model moved by 15, not 25.
    DocumentModel next = m_interaction->start;
    mutate(next);
    const DocumentModel previous = std::exchange(m_model, std::move(next));
    // Not recorded; the history's present stays the start of the interaction.
    notify(previous, {}, ChangeCause::interactionUpdate);
}

void DocumentEditor::endInteraction(const QString& actionName)
{
    if (!m_interaction)
        return;
    DocumentModel start = std::move(m_interaction->start);
    m_interaction.reset();
    // Updates that came back to the start leave nothing to record; subscribers already heard each
    // update.
    if (m_model == start)
        return;
    // The model is put back to the start first, so apply records the final model against it and
    // subscribers hear the start as before.
    DocumentModel final = std::exchange(m_model, std::move(start));
    apply(std::move(final), actionName, ChangeCause::interactionEnd);
}

void DocumentEditor::cancelInteraction()
{
    if (!m_interaction)
        return;
    // The model returns to the start without any record.
    const DocumentModel previous = std::exchange(m_model, std::move(m_interaction->start));
    m_interaction.reset();
    notify(previous, {}, ChangeCause::interactionCancel);
}

} // namespace vorlix
