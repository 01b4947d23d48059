#pragma once
// The open pins, and what is done to all of them at once.

#include "app/shell/pins/PinWindowController.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace vorlix {

class DialogsOverPins;

namespace Pasteboard {
class Clipboard;
}

// The open pins, in the order they were made.
class PinnedWindows {
public:
    // The pins copy to `clipboard`, which outlives them.
    explicit PinnedWindows(Pasteboard::Clipboard& clipboard);
    ~PinnedWindows();
    PinnedWindows(const PinnedWindows&) = delete;
    PinnedWindows& operator=(const PinnedWindows&) = delete;

    // Makes a pin, appends it and shows its window.
    PinWindowController& pin(const QImage& image, double pixelsPerPoint, const QString& title);
    // Makes every pin that is transparent to clicks receive them again at full opacity;
    // the others keep their opacity.
    void unlockAll();
    // Closes every pin, in order.
    void closeAll();

    const std::vector<std::unique_ptr<PinWindowController>>& open() const { return m_open; }

private:
    void closed(PinWindowController* pin);

    Pasteboard::Clipboard& m_clipboard;
    std::vector<std::unique_ptr<PinWindowController>> m_open;
    // Only while pins are open.
    std::unique_ptr<DialogsOverPins> m_dialogsOverPins;
};

} // namespace vorlix
