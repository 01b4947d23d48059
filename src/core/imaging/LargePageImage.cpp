#include "core/imaging/LargePageImage.h"

#include <QColorSpace>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace vorlix {

namespace {

constexpr std::size_t largePageBytes = std::size_t(2) << 20;

// A mapping: where it starts and how long it is.
struct Mapping {
    void* start = nullptr;
    std::size_t length = 0;
};

void unmap(void* mapping)
{
    const auto* m = static_cast<Mapping*>(mapping);
    munmap(m->start, m->length);
    delete m;
}

// At least `size` bytes starting on a large page's boundary, asked to be backed by large
// pages; nothing when the system maps none.
std::optional<std::pair<uchar*, Mapping*>> mapLargePages(std::size_t size)
{
    const std::size_t length = size + largePageBytes;
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return std::nullopt;
    const std::uintptr_t aligned =
        (reinterpret_cast<std::uintptr_t>(start) + largePageBytes - 1) & ~(largePageBytes - 1);
    auto* data = reinterpret_cast<uchar*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(data, size, MADV_HUGEPAGE);
#endif
    return std::pair{data, new Mapping{start, length}};
}

void copyMetadata(const QImage& from, QImage& to)
{
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setOffset(from.offset());
    to.setColorSpace(from.colorSpace());
    if (!from.colorTable().isEmpty())
        to.setColorTable(from.colorTable());
    for (const QString& key : from.textKeys())
        to.setText(key, from.text(key));
}

} // namespace

QImage largePageCopy(const QImage& image)
{
    const std::size_t size = std::size_t(image.sizeInBytes());
    if (image.isNull() || size < largePageBytes)
        return image.copy();
    const auto mapped = mapLargePages(size);
    if (!mapped)
        return image.copy();
    const auto [data, mapping] = *mapped;
    std::memcpy(data, image.constBits(), size);
    QImage copy(data, image.width(), image.height(), image.bytesPerLine(), image.format(), unmap, mapping);
    if (copy.isNull()) {
        unmap(mapping);
        return image.copy();
    }
    copyMetadata(image, copy);
    return copy;
}

} // namespace vorlix
