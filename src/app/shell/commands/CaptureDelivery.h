#pragma once
// Where the shots of a finished capture go, decided before anything is done with them:
// into the history or not, onto the clipboard or not, and to one destination: the quick
// preview, a new editor window, the open document the capture was for, or the panel of
// the text read in the shot. A plain value computed from what was asked for, the number
// of shots and the settings; the command centre's `deliver` carries it out, always in
// the order history, clipboard, destination.

#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"

#include <cstddef>
#include <optional>

namespace vorlix {

struct CaptureDelivery {
    // What the capture was asked for.
    enum class Request {
        shots,         // a capture command: the shots themselves
        addToDocument, // shots for an open document ("Aggiungi nuovo scatto")
        recognizeText, // the text and codes in an area
    };
    enum class Destination { quickPreview, newEditor, document, textPanel };

    // Every shot goes into the history, all under one date.
    bool history = false;
    // The shot's PNG goes onto the clipboard.
    bool copyPNG = false;
    Destination destination = Destination::newEditor;

    bool operator==(const CaptureDelivery&) const = default;

    // The delivery of `shotCount` shots asked for by `request`; nothing when there are
    // none. Several shots of one capture always become one document; one shot of a
    // capture command goes where "afterCapture" says, with its PNG on the clipboard for
    // the preview. Recognised text never keeps its shot.
    static std::optional<CaptureDelivery> plan(Request request, std::size_t shotCount, AfterCapture afterCapture,
                                               bool historyEnabled);
};

} // namespace vorlix
