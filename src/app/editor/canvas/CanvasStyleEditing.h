#pragma once
// The style being edited on a canvas: the typed text's, else the selected annotations',
// else the current tool's. Its changes from the inspectors, the wheel turned with Alt and
// the colour menu of a right click; resets, the stamp's choice and saved styles recalled.
// It keeps each tool's default style, stored in the settings, and the wheel's timer,
// which ends the turns of one gesture as one undo step.

#include "app/editor/canvas/CanvasState.h"
#include "app/support/ToolStyles.h"
#include "core/model/DocumentEditor.h"
#include "core/model/Style.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace vorlix {

class CanvasHost;
class CanvasSessions;
class Settings;

// The canvas as its style editing sees it: the tool and selection whose style is edited,
// the change of the selected annotations (a step, or part of a continuous change), the
// activity that restarts the idle time, and the owner's colour menu. The canvas
// implements it.
class StyleEditingCanvas {
public:
    virtual const CanvasState& state() const = 0;
    // A change of the document as a step of its own, or as part of the continuous change
    // of `subject` (opened by the first continuous call, ended by the final one).
    virtual void applyChange(ContinuousChange::Subject subject, const QString& actionName, bool continuous,
                             const DocumentEditor::Mutation& change) = 0;
    virtual void endContinuousChange() = 0;
    virtual void noteActivity() = 0;
    // Something the window shows may have changed.
    virtual void stateChanged() = 0;
    // The owner's colour menu at a screen position; false when there is no owner or it
    // has no colour menu. `choose` may be called after the canvas is gone.
    virtual bool showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose) = 0;

protected:
    ~StyleEditingCanvas() = default;
};

class CanvasStyleEditing {
public:
    // All of them outlive the style editing; the styles are kept in `settings`, the text
    // being typed in `sessions` is restyled in place, and the timer's callback and the
    // colour menu's late choice end with `lifetime`.
    CanvasStyleEditing(DocumentEditor& editor, Settings& settings, CanvasHost& host, CanvasSessions& sessions,
                       StyleEditingCanvas& canvas, QObject& lifetime);
    CanvasStyleEditing(const CanvasStyleEditing&) = delete;
    CanvasStyleEditing& operator=(const CanvasStyleEditing&) = delete;

    // The default style of a tool's kind: the one kept for it, else the kind's own.
    Style style(AnnotationKind kind) const;
    // The default styles are stored in the settings, or taken from them again after a reset.
    void storeStyles();
    void reloadStyles();

    // The kinds the inspectors offer controls for and the values they show.
    struct StyleContext {
        std::set<AnnotationKind> kinds;
        Style style;
        bool operator==(const StyleContext&) const = default;
    };
    // The text being typed, else the selected annotations, else the current tool's kind;
    // nothing when none of them has a style.
    std::optional<StyleContext> styleContext() const;
    // The one way the canvas changes a style: the context's kinds' default styles, and the
    // typed text or the selected annotations. A continuous change (a slider held, the wheel
    // turning) stays open until a final call, which makes the whole gesture one undo step;
    // only final calls store the default styles in the settings.
    void changeStyle(const QString& actionName, bool continuous, const std::function<void(Style&)>& mutate);
    // The context's kinds, and the typed text or selected annotations, back to the kinds'
    // own default styles.
    void resetStyleToDefaults();
    // The stamp of the selected stamps (one step "Cambia timbro"), else the next stamp placed.
    void chooseStamp(const QString& stamp);
    QString displayedStamp() const;
    // Applies the context kind's saved style at `index` (from 0); false when there is none
    // or the context has not exactly one kind.
    bool applyStylePreset(std::int64_t index);

    // The wheel turned with Alt: the style's main measure one step up (`direction` > 0) or
    // down, the turns of one gesture one undo step.
    void turnWheel(double direction);
    bool isWheelTimerActive() const { return m_wheelTimer.isActive(); }
    // The wheel's change was ended or dropped elsewhere: its timer ends nothing more.
    void stopWheel() { m_wheelTimer.stop(); }
    // A right click at a screen position: false when no colour menu opens for it.
    bool requestColorMenu(QPoint globalPosition);

private:
    // The wheel stopped turning: the styles it changed are stored, and its change ends.
    void wheelDidStop();

    DocumentEditor& m_editor;
    Settings& m_settings;
    CanvasHost& m_host;
    CanvasSessions& m_sessions;
    StyleEditingCanvas& m_canvas;
    QObject& m_lifetime;
    ToolStyles m_styles;
    QTimer m_wheelTimer;
};

} // namespace vorlix
