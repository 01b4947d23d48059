#include "core/formats/ImageStore.h"

#include "core/imaging/WorkPool.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <utility>

namespace vorlix {

namespace {

constexpr int previewsKeptOfAPicture = 2;

QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::int64_t bytesOf(const QImage& image) { return image.sizeInBytes(); }

// A full decode under way, which whoever else asks for the same picture waits for.
struct Decoding {
    std::uint64_t generation = 0;
    std::atomic<double> progress{0};
    bool done = false; // under the store's lock
    QImage result;
};

} // namespace

// Everything behind the lock; shared by the store and the accesses it handed out.
struct ImageStore::Access::State {
    // A decoded image or a preview; the full image's key is the id's upper-case text alone.
    struct Kept {
        QString key;
        QImage image;
        bool full = false;
    };
    using Recency = std::list<Kept>; // most recently used first

    mutable std::mutex mutex;
    std::condition_variable decoded; // a decode under way ended
    QHash<QUuid, ImageAsset> assets;
    QHash<QUuid, QSize> sizes;               // from the assets' headers, where they tell
    QHash<QUuid, std::uint64_t> generations; // bumped on every replacement and removal
    QHash<QUuid, std::shared_ptr<Decoding>> decodings;
    Recency recency;
    QHash<QString, Recency::iterator> kept;
    std::int64_t keptBytes = 0;
    std::int64_t budget = defaultDecodedBudget;
    QHash<QUuid, std::int64_t> fullBytes; // each stored picture's decode, once made

    State() = default;
    // A copy of the tables and of what is kept (decodes are shared QImages: keeping them
    // costs the copy nothing); nothing under way is copied.
    explicit State(const State& other)
    {
        const std::lock_guard lock(other.mutex);
        assets = other.assets;
        sizes = other.sizes;
        generations = other.generations;
        budget = other.budget;
        fullBytes = other.fullBytes;
        for (auto it = other.recency.rbegin(); it != other.recency.rend(); ++it)
            keep(it->key, it->image, it->full);
    }

    // ---- Under the lock ----

    // The budget in force: the one set, or the two largest decodes with room for their
    // previews, so that two long shots side by side are not decoded in turn for ever.
    std::int64_t budgetInForce() const
    {
        std::int64_t largest = 0;
        std::int64_t second = 0;
        for (const std::int64_t bytes : fullBytes) {
            if (bytes > largest)
                second = std::exchange(largest, bytes);
            else
                second = std::max(second, bytes);
        }
        return std::max(budget, largest + second + largest / 8);
    }

    QImage cached(const QString& key)
    {
        const auto found = kept.constFind(key);
        if (found == kept.cend())
            return {};
        recency.splice(recency.begin(), recency, *found);
        return (*found)->image;
    }

    void keep(const QString& key, const QImage& image, bool full)
    {
        if (kept.contains(key) || bytesOf(image) > budgetInForce())
            return;
        recency.push_front({key, image, full});
        kept.insert(key, recency.begin());
        keptBytes += bytesOf(image);
        if (!full)
            keepLatestPreviews(key.left(key.lastIndexOf(u'-') + 1));
        trim();
    }

    // A picture's previews but the two last used go: the one its window shows and the one
    // shown while that was made. Zooming through the magnifications would otherwise keep
    // one of each, which together outweigh the largest.
    void keepLatestPreviews(const QString& previewPrefix)
    {
        int found = 0;
        for (auto it = recency.begin(); it != recency.end();) {
            if (!it->full && it->key.startsWith(previewPrefix) && ++found > previewsKeptOfAPicture) {
                keptBytes -= bytesOf(it->image);
                kept.remove(it->key);
                it = recency.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Of the picture's previews kept, the one of the smallest bucket at least `bucket`, else
    // the largest below it; null when none is kept.
    QImage nearestPreview(const QUuid& id, int bucket) const
    {
        const QString previewPrefix = idText(id) + u'-';
        std::optional<std::pair<int, QImage>> above;
        std::optional<std::pair<int, QImage>> below;
        for (const Kept& each : recency) {
            if (each.full || !each.key.startsWith(previewPrefix))
                continue;
            const int size = each.key.mid(previewPrefix.size()).toInt();
            if (size >= bucket && (!above || size < above->first))
                above = {size, each.image};
            else if (size < bucket && (!below || size > below->first))
                below = {size, each.image};
        }
        return above ? above->second : below ? below->second : QImage();
    }

    void keepFull(const QUuid& id, const QImage& image)
    {
        fullBytes.insert(id, bytesOf(image));
        keep(idText(id), image, true);
    }

    void trim()
    {
        const std::int64_t allowed = budgetInForce();
        // The newest entry stays even when it alone is over the budget (a lowered budget).
        while (keptBytes > allowed && recency.size() > 1) {
            keptBytes -= bytesOf(recency.back().image);
            kept.remove(recency.back().key);
            recency.pop_back();
        }
        if (keptBytes > allowed && !recency.empty()) {
            keptBytes = 0;
            kept.clear();
            recency.clear();
        }
    }

    void forget(const QUuid& id)
    {
        ++generations[id];
        fullBytes.remove(id);
        sizes.remove(id);
        const QString full = idText(id);
        const QString previewPrefix = full + u'-';
        for (auto it = recency.begin(); it != recency.end();) {
            if (it->key == full || it->key.startsWith(previewPrefix)) {
                keptBytes -= bytesOf(it->image);
                kept.remove(it->key);
                it = recency.erase(it);
            } else {
                ++it;
            }
        }
        trim();
    }

    // The full image, decoded with the lock released so other threads go on drawing
    // meanwhile, and kept when the asset was not replaced in the meantime; a decode of
    // the same bytes already under way is waited for instead, or with `waits` false
    // given up: nothing then.
    std::optional<QImage> decodeFull(std::unique_lock<std::mutex>& lock, const QUuid& id,
                                     const ImageCoding::DecodeProgress& progress, bool waits)
    {
        if (QImage k = cached(idText(id)); !k.isNull())
            return k;
        const auto found = assets.constFind(id);
        if (found == assets.cend())
            return QImage();
        const std::uint64_t generation = generations.value(id);
        if (const std::shared_ptr<Decoding> under = decodings.value(id); under && under->generation == generation) {
            if (!waits)
                return std::nullopt;
            decoded.wait(lock, [&] { return under->done; });
            // One stopped half-way gave nothing: this call decodes anew.
            if (!under->result.isNull() || generations.value(id) != generation)
                return under->result;
            return decodeFull(lock, id, progress, waits);
        }
        auto decoding = std::make_shared<Decoding>();
        decoding->generation = generation;
        decodings.insert(id, decoding);
        const QByteArray data = found->data;
        lock.unlock();
        QImage image = ImageCoding::decode(data, false, [&](double done) {
            decoding->progress = done;
            return !progress || progress(done);
        });
        lock.lock();
        decoding->done = true;
        decoding->result = image;
        if (decodings.value(id) == decoding)
            decodings.remove(id);
        decoded.notify_all();
        // A failed decode keeps nothing, so the next call tries again.
        if (!image.isNull() && generations.value(id) == generation)
            keepFull(id, image);
        return image;
    }

    // What a preview of the bucket would be: nothing to make (the full image serves), or
    // the size to make.
    std::optional<QSize> previewSize(const QUuid& id, int bucket) const
    {
        const QSize size = sizes.value(id);
        if (!size.isValid())
            return QSize(); // unknown: made from the decode
        const QSize reduced = ImageCoding::fittedSize(size, bucket);
        const bool huge = std::int64_t(size.width()) * size.height() * 4 > defaultDecodedBudget;
        const std::int64_t largest = huge ? largestPreviewBytesOfAHugePicture : largestPreviewBytes;
        if (reduced == size || std::int64_t(reduced.width()) * reduced.height() * 4 > largest)
            return std::nullopt;
        return reduced;
    }

    // The preview of the bucket, made now; nothing when it needs a decode another thread
    // has under way and `waits` is false.
    std::optional<QImage> preview(std::unique_lock<std::mutex>& lock, const QUuid& id, int maxPixelSize, bool waits)
    {
        const auto found = assets.constFind(id);
        if (found == assets.cend())
            return QImage();
        const int bucket = previewBucket(maxPixelSize);
        const QString key = previewKey(id, bucket);
        if (QImage k = cached(key); !k.isNull())
            return k;
        if (!previewSize(id, bucket))
            return decodeFull(lock, id, {}, waits);

        const QByteArray data = found->data;
        const std::uint64_t generation = generations.value(id);
        // A PNG thumbnail costs a full decode anyway: make that decode the cached one.
        QImage full = cached(idText(id));
        QImage made;
        if (!full.isNull() || !ImageCoding::hasFastThumbnails(data)) {
            if (full.isNull()) {
                const std::optional<QImage> decode = decodeFull(lock, id, {}, waits);
                if (!decode)
                    return std::nullopt;
                full = *decode;
            }
            if (full.isNull())
                return full;
            lock.unlock();
            made = ImageCoding::scaledToFit(full, bucket);
        } else {
            lock.unlock();
            made = ImageCoding::thumbnail(data, bucket, false);
        }
        lock.lock();
        if (made.isNull())
            return full.isNull() ? decodeFull(lock, id, {}, waits) : full;
        if (generations.value(id) == generation)
            keep(key, made, false);
        return made;
    }
};

int ImageStore::previewBucket(int maxPixelSize)
{
    // Beyond 2^30 doubling would overflow; no image is that large anyway.
    constexpr int largest = 1 << 30;
    int bucket = smallestPreviewBucket;
    while (bucket < maxPixelSize && bucket < largest)
        bucket *= 2;
    return bucket;
}

QString ImageStore::previewKey(const QUuid& id, int bucket) { return idText(id) + u'-' + QString::number(bucket); }

ImageStore::ImageStore() : m_state(std::make_shared<State>()) {}

ImageStore::ImageStore(const ImageStore& other) : m_state(std::make_shared<State>(*other.m_state)) {}

ImageStore::ImageStore(ImageStore&& other) noexcept : ImageStore() { swap(*this, other); }

ImageStore& ImageStore::operator=(ImageStore other) noexcept
{
    swap(*this, other);
    return *this;
}

ImageStore::~ImageStore()
{
    // The last owner of a large decode gives its pixels back to the system on the work pool:
    // that takes tens of milliseconds a gigabyte, which a closing window would otherwise
    // hold the interface for.
    if (m_state && m_state.use_count() == 1 && m_state->keptBytes >= largeRelease && QCoreApplication::instance())
        workPool().start([state = std::move(m_state)] {});
}

void swap(ImageStore& a, ImageStore& b) noexcept { std::swap(a.m_state, b.m_state); }

void ImageStore::add(ImageAsset asset, const QUuid& id) { add(std::move(asset), id, QImage()); }

void ImageStore::add(ImageAsset asset, const QUuid& id, const QImage& decoded)
{
    const std::optional<ImageCoding::Header> header = ImageCoding::readHeader(asset.data);
    const QImage kept = decoded.isNull() ? QImage() : ImageCoding::asDecoded(decoded, asset.data);
    const std::lock_guard lock(m_state->mutex);
    m_state->forget(id);
    if (header)
        m_state->sizes.insert(id, header->size);
    m_state->assets.insert(id, std::move(asset));
    if (!kept.isNull())
        m_state->keepFull(id, kept);
}

void ImageStore::remove(const QUuid& id)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->forget(id);
    m_state->assets.remove(id);
}

std::optional<ImageAsset> ImageStore::asset(const QUuid& id) const
{
    const std::lock_guard lock(m_state->mutex);
    const auto found = m_state->assets.constFind(id);
    if (found == m_state->assets.cend())
        return std::nullopt;
    return *found;
}

bool ImageStore::contains(const QUuid& id) const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->assets.contains(id);
}

void ImageStore::setDecodedBudget(std::int64_t bytes)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->budget = std::max<std::int64_t>(bytes, 0);
    m_state->trim();
}

std::int64_t ImageStore::decodedBudget() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->budgetInForce();
}

std::int64_t ImageStore::decodedBytes() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->keptBytes;
}

QImage ImageStore::image(const QUuid& id) const { return access().image(id); }

QImage ImageStore::image(const QUuid& id, const ImageCoding::DecodeProgress& progress) const
{
    return access().image(id, progress);
}

QImage ImageStore::previewImage(const QUuid& id, int maxPixelSize) const
{
    return access().previewImage(id, maxPixelSize);
}

QImage ImageStore::keptImage(const QUuid& id) const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->cached(idText(id));
}

QImage ImageStore::keptPreview(const QUuid& id, int maxPixelSize) const
{
    const std::lock_guard lock(m_state->mutex);
    if (!m_state->assets.contains(id))
        return {};
    const int bucket = previewBucket(maxPixelSize);
    if (QImage k = m_state->cached(previewKey(id, bucket)); !k.isNull())
        return k;
    return m_state->previewSize(id, bucket) ? QImage() : m_state->cached(idText(id));
}

QImage ImageStore::keptNearestPreview(const QUuid& id, int maxPixelSize) const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->nearestPreview(id, previewBucket(maxPixelSize));
}

std::optional<QImage> ImageStore::imageUnlessDecodingElsewhere(const QUuid& id) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->decodeFull(lock, id, {}, false);
}

std::optional<QImage> ImageStore::previewUnlessDecodingElsewhere(const QUuid& id, int maxPixelSize) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->preview(lock, id, maxPixelSize, false);
}

std::optional<QSize> ImageStore::pixelSize(const QUuid& id) const
{
    const std::lock_guard lock(m_state->mutex);
    const auto found = m_state->sizes.constFind(id);
    if (found == m_state->sizes.cend())
        return std::nullopt;
    return *found;
}

std::optional<double> ImageStore::decodeProgress(const QUuid& id) const
{
    const std::lock_guard lock(m_state->mutex);
    const std::shared_ptr<Decoding> under = m_state->decodings.value(id);
    if (!under)
        return std::nullopt;
    return under->progress.load();
}

QImage ImageStore::Access::image(const QUuid& id) const { return image(id, {}); }

QImage ImageStore::Access::image(const QUuid& id, const ImageCoding::DecodeProgress& progress) const
{
    std::unique_lock lock(m_state->mutex);
    return *m_state->decodeFull(lock, id, progress, true);
}

QImage ImageStore::Access::previewImage(const QUuid& id, int maxPixelSize) const
{
    std::unique_lock lock(m_state->mutex);
    return *m_state->preview(lock, id, maxPixelSize, true);
}

} // namespace vorlix
