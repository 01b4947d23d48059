// Makes a service of the session for itself instead of being handed the session's.
#include "platform/PlatformSession.h"

vorlix::ClipboardWriter* ownWriter()
{
    static const std::unique_ptr<vorlix::ClipboardWriter> writer = vorlix::makePlatformClipboardWriter();
    return writer.get();
}
