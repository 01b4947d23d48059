#pragma once
// A picture's copy in memory of its own, mapped in large pages where the system offers them.
// A 5K screen picture in small pages takes some 14,000 page faults the first time it is
// written, which a virtual machine may make cost a third of a second; in 2 MB pages it takes
// thirty. The memory goes back to the system as soon as the last image over it is gone.

#include <QImage>

namespace vorlix {

// Pixels, format, device pixel ratio, resolution, colour space, colour table and texts as
// `image` has them; a plain copy when the memory cannot be mapped or the picture is small.
QImage largePageCopy(const QImage& image);

} // namespace vorlix
