/*
 * Decides where a capture's shots go, from the request, the number of shots and two settings. No
 * shots gives nothing, and text recognition never writes to the history.
 */
#include "app/shell/commands/CaptureDelivery.h"

namespace vorlix {

std::optional<CaptureDelivery> CaptureDelivery::plan(Request request, std::size_t shotCount, AfterCapture afterCapture,
                                                     bool historyEnabled)
{
    if (shotCount == 0)
        return std::nullopt;
    switch (request) {
    case Request::shots:
        // Only a single shot can go to the quick preview. For example, two shots with afterCapture
        // set to quickPreview still open one new editor.
        if (shotCount == 1 && afterCapture == AfterCapture::quickPreview)
            return CaptureDelivery{
                .history = historyEnabled, .copyPNG = true, .destination = Destination::quickPreview};
        return CaptureDelivery{.history = historyEnabled, .copyPNG = false, .destination = Destination::newEditor};
    case Request::addToDocument:
        return CaptureDelivery{.history = historyEnabled, .copyPNG = false, .destination = Destination::document};
    case Request::recognizeText:
        return CaptureDelivery{.history = false, .copyPNG = false, .destination = Destination::textPanel};
    }
    return std::nullopt;
}

} // namespace vorlix
