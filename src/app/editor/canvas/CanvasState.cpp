/*
 * Builds the model the view draws: a copy of the document with a running crop's panel shown as its
 * preview.
 */
#include "app/editor/canvas/CanvasState.h"

namespace vorlix {

DocumentModel displayModel(const DocumentModel& model, const std::optional<CropSession>& cropSession)
{
    DocumentModel shown = model;
    if (!cropSession)
        return shown;
    for (Panel& panel : shown.panels) {
        // Only the cropped panel is swapped; every other panel keeps the document's values.
        if (panel.id == cropSession->panelID)
            panel = cropSession->preview;
    }
    return shown;
}

} // namespace vorlix
