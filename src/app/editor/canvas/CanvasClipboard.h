#pragma once
// The canvas and the clipboard: the Edit menu's Copy, Cut and Paste and which Edit items
// it offers, copying the hovered colour, and pictures dropped on the canvas. It keeps
// the count of repeated pastes of one clipboard content, which cascade.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class QMimeData;

namespace vorlix {

class Canvas;
struct AnnotationClipboard;

// Repeated pastes of one clipboard content: the clipboard's change count when it was
// last copied or pasted here, and how many pastes were made of it.
struct PasteSequence {
    std::int64_t changeCount = -1;
    std::int64_t count = 0;
    bool operator==(const PasteSequence&) const = default;
};

class CanvasClipboard {
public:
    // Part of `canvas`, which outlives it.
    explicit CanvasClipboard(Canvas& canvas) : m_canvas(canvas) {}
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
    void writeSelectionToPasteboard();
    // Paste's reading, which waits on the clipboard's holder; `lifetime` is the canvas's.
    static QCoro::Task<void> pasteClipboard(CanvasClipboard* clipboard, QPointer<QObject> lifetime);
    void pasteAnnotations(const AnnotationClipboard& clipboard);

    Canvas& m_canvas;
    PasteSequence m_pasteSequence;
};

} // namespace vorlix
