#pragma once
// What a pin holds of a document's picture. A picture drawn as it is stays the document's
// own, shared; a drawn one is held whole up to `pinHeldPixels`, and a larger one is held
// reduced to about that many pixels for the pin to show, its copy drawn whole again from the
// document, so that pinning a large picture costs little more than the picture itself.

#include "app/support/Pasteboard.h"

#include <QImage>

#include <optional>

namespace vorlix {

struct PinnedPicture {
    QImage shown;
    // Set when `shown` is reduced: what a copy of the pin draws.
    std::optional<Pasteboard::Drawing> whole;
};

// The pixels of a drawn picture a pin holds at most: 64 MiB of them, more than a 5K
// screen's.
inline constexpr qsizetype pinHeldPixels = qsizetype(16) << 20;

// Draws on the calling thread (a worker's); nothing when the document cannot be drawn.
std::optional<PinnedPicture> pinnedPicture(const Pasteboard::Drawing& drawing, qsizetype heldPixels = pinHeldPixels);

} // namespace vorlix
