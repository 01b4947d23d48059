#pragma once
// A capture service on the test's private X server, with settings of its own in memory
// and its own hot-key centre.

#include "app/capture/CaptureService.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "platform/HotkeyCenter.h"
#include "platform/X11Source.h"
#include "platform/x11/X11HotkeyGrabber.h"

#include <memory>

namespace vorlix::test {

struct X11CaptureService {
    std::unique_ptr<ScreenSource> source = x11Source();
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    HotkeyCenter hotkeyCenter{makeX11HotkeyGrabber()};
    CaptureService service{*source, settings, hotkeyCenter};
};

} // namespace vorlix::test
