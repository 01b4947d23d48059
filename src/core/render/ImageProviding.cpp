/*
 * Default behaviour: previews fall back to the full image, ignoring the size, and no other-thread
 * provider is offered.
 */
#include "core/render/ImageProviding.h"

namespace vorlix {

ImageProviding::~ImageProviding() = default;

QImage ImageProviding::previewImage(const QUuid& id, int /*maxPixelSize*/) const { return image(id); }

std::shared_ptr<const ImageProviding> ImageProviding::forOtherThreads() const { return nullptr; }

} // namespace vorlix
