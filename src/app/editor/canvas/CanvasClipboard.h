#pragma once
// The canvas and the clipboard: the Edit menu's Copy, Cut and Paste and which Edit items
// it offers, and copying the hovered colour. It keeps the count of repeated pastes of one
// clipboard content, which cascade.

#include "app/editor/canvas/CanvasState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>

namespace vorlix {

class CanvasHost;
class CanvasSessions;
class DocumentEditor;
class ProjectDocument;
struct AnnotationClipboard;

// The canvas as the clipboard sees it: the selection copied, cut and pasted, the hovered
// colour, the continuous change an edit ends first, and the document that copies its
// picture and takes pasted ones. The canvas implements it.
class ClipboardCanvas {
public:
    virtual const CanvasState& state() const = 0;
    virtual void setSelection(std::set<QUuid> selection) = 0;
    virtual void endContinuousChange() = 0;
    virtual ProjectDocument* document() const = 0;

protected:
    ~ClipboardCanvas() = default;
};

// Repeated pastes of one clipboard content: the clipboard's change count when it was
// last copied or pasted here, and how many pastes were made of it.
struct PasteSequence {
    std::int64_t changeCount = -1;
    std::int64_t count = 0;
    bool operator==(const PasteSequence&) const = default;
};

class CanvasClipboard {
public:
    // All of them outlive the clipboard part; a paste's late answer is dropped once
    // `lifetime` ends. Copying commits the typing of `sessions` first, and a running
    // cut-out copies its result.
    CanvasClipboard(DocumentEditor& editor, CanvasHost& host, CanvasSessions& sessions, ClipboardCanvas& canvas,
                    QObject& lifetime)
        : m_editor(editor), m_host(host), m_sessions(sessions), m_canvas(canvas), m_lifetime(lifetime)
    {
    }
    CanvasClipboard(const CanvasClipboard&) = delete;
    CanvasClipboard& operator=(const CanvasClipboard&) = delete;

    // Annotations travel on the clipboard under a type of ours, which only we read back,
    // beside their picture for other programs.
    static QString annotationsPasteboardType();
    // With nothing selected Copy takes the whole annotated picture.
    void copy();
    void cut();
    // Our own annotations cascading by 12 points per repeated paste, else a picture as a
    // new panel; a beep when the clipboard holds neither. What another program holds
    // arrives later, while the window goes on answering.
    void paste();
    enum class EditAction { cut, copy, paste, deleteSelection, selectAll };
    // Whether the Edit menu offers the action now.
    bool validateMenuItem(EditAction action) const;
    // Copies the hovered colour's hex text and tells so; a beep when no colour is hovered.
    void copyHoveredColor();

private:
    // The selection's annotations and their picture; `notice` tells once the picture is made.
    void writeSelectionToPasteboard(const std::optional<QString>& notice);
    // Paste's reading, which waits on the clipboard's holder; `lifetime` is the canvas's.
    static QCoro::Task<void> pasteClipboard(CanvasClipboard* clipboard, QPointer<QObject> lifetime);
    void pasteAnnotations(const AnnotationClipboard& clipboard);

    DocumentEditor& m_editor;
    CanvasHost& m_host;
    CanvasSessions& m_sessions;
    ClipboardCanvas& m_canvas;
    QObject& m_lifetime;
    PasteSequence m_pasteSequence;
};

} // namespace vorlix
