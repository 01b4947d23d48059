#pragma once
// The images of one open project document, each stored once as the encoded bytes of
// its file and named by an image id (a panel's `imageID`). The assets are the source
// of truth, kept until removed; full decodes and downscaled previews are caches made on
// demand within a budget of bytes, least recently used first out, and decoded again from
// the asset when asked for after they were dropped. A QImage handed out stays valid after
// its cache entry is dropped (Qt shares it).
//
// The budget always holds the two largest pictures the store has decoded, with room for
// their previews: a long scrolled shot larger than the budget is decoded once, not again
// for every use of it. A picture keeps at most two previews, the two last used. A picture is never decoded twice at once: whoever asks for one whose
// decode is under way waits for that decode.
//
// Owned by the project document. Safe to use from several threads at once (a background
// export or recognition reading while the main thread draws): the tables are locked, and
// decoding runs outside the lock. An image replaced under an id comes back as a new QImage
// with its own `QImage::cacheKey()`, so caches keyed on that never serve old pixels. Work
// on other threads that may end after the store reads it through `access()`.

#include "core/imaging/ImageCoding.h"
#include "core/render/ImageProviding.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vorlix {

// The bytes of an image file exactly as imported or encoded (never re-encoded by the
// store) and the extension of that file without the dot ("png", "jpeg").
struct ImageAsset {
    QByteArray data;
    QString fileExtension;

    bool operator==(const ImageAsset&) const = default;
};

class ImageStore final : public ImageProviding {
public:
    // Previews share sizes: 256, then doubling (512, 1024, 2048...) to the first size at
    // least the one asked for.
    static constexpr int smallestPreviewBucket = 256;
    static int previewBucket(int maxPixelSize);
    // The cache key of a preview: the id in upper-case 8-4-4-4-12 form, "-", the bucket.
    static QString previewKey(const QUuid& id, int bucket);

    // Decoded images and previews kept at most, in bytes of pixels.
    static constexpr std::int64_t defaultDecodedBudget = std::int64_t(512) << 20;
    // A preview of more bytes is not made: the full image is drawn instead, which costs
    // no more memory than it holds already.
    static constexpr std::int64_t largestPreviewBytes = std::int64_t(64) << 20;
    // The same for a picture whose decode is larger than the default budget: its decode
    // and previews must stay within a little more than its own size.
    static constexpr std::int64_t largestPreviewBytesOfAHugePicture = std::int64_t(16) << 20;

    // Decodes kept of at least these many bytes are let go on the work pool when the store
    // goes.
    static constexpr std::int64_t largeRelease = std::int64_t(64) << 20;

    ImageStore();
    ImageStore(const ImageStore& other);
    ImageStore(ImageStore&& other) noexcept;
    ImageStore& operator=(ImageStore other) noexcept;
    ~ImageStore() override;
    friend void swap(ImageStore& a, ImageStore& b) noexcept;

    // Stores the asset under the id, replacing an earlier one, and forgets the decoded
    // image and every preview made from the earlier bytes.
    void add(ImageAsset asset, const QUuid& id);
    // As add, keeping `decoded` as the asset's decode, so a picture the caller already
    // holds (a shot, a pasted image) is not decoded again. The caller vouches that the
    // bytes decode to those pixels: they were encoded losslessly from it.
    void add(ImageAsset asset, const QUuid& id, const QImage& decoded);
    // Forgets the asset under the id with its decoded image and previews.
    void remove(const QUuid& id);
    std::optional<ImageAsset> asset(const QUuid& id) const;
    bool contains(const QUuid& id) const;

    // The budget of the decoded cache; lowering it drops what is beyond it at once. An
    // image larger than the whole budget is handed out but not kept, unless it is among the
    // two largest decoded: the budget in force (`decodedBudget`) always holds those.
    void setDecodedBudget(std::int64_t bytes);
    std::int64_t decodedBudget() const;
    // Bytes of pixels kept now in decoded images and previews.
    std::int64_t decodedBytes() const;

    // Decoded once and cached; a failed decode caches nothing, so the next call tries
    // again. Null when no asset is stored under the id or its bytes are no image.
    QImage image(const QUuid& id) const override;
    // The same, telling how far the decode has come when this call makes it.
    QImage image(const QUuid& id, const ImageCoding::DecodeProgress& progress) const;

    // Downscaled to the bucket of maxPixelSize and cached under previewKey. Made from
    // the full decode when that is cached or when the format has no cheaper way (PNG),
    // else straight from the bytes (JPEG). Not turned by EXIF. The full image when the
    // picture is no larger than the bucket, when a preview would take more than
    // largestPreviewBytes (largestPreviewBytesOfAHugePicture), or when none can be made.
    // Null when no asset is stored under the id.
    QImage previewImage(const QUuid& id, int maxPixelSize) const override;

    // What previewImage and image give when they would not have to decode or reduce
    // anything now; else null. For whoever must not wait (the interface thread).
    QImage keptImage(const QUuid& id) const;
    QImage keptPreview(const QUuid& id, int maxPixelSize) const;
    // `image` and `previewImage` made on the calling thread, or nothing while another thread
    // decodes the picture: what a small picture's window reads, which decodes it at once
    // but never waits.
    std::optional<QImage> imageUnlessDecodingElsewhere(const QUuid& id) const;
    std::optional<QImage> previewUnlessDecodingElsewhere(const QUuid& id, int maxPixelSize) const;
    // Of the previews kept, the one nearest to the bucket of maxPixelSize, the nearest
    // larger first; null when none is. What stands in while that bucket's is made.
    QImage keptNearestPreview(const QUuid& id, int maxPixelSize) const;
    // The size of the id's picture as its header gives it, reading no pixels; nothing for
    // no asset or a header that does not tell.
    std::optional<QSize> pixelSize(const QUuid& id) const;
    // How far the decode of the id's full image has come (0...1), while one is under way.
    std::optional<double> decodeProgress(const QUuid& id) const;

    // The store's images for work on another thread that may end after the store: it
    // reads and fills the same caches, and keeps the tables alive until it goes.
    class Access final : public ImageProviding {
    public:
        QImage image(const QUuid& id) const override;
        QImage image(const QUuid& id, const ImageCoding::DecodeProgress& progress) const;
        QImage previewImage(const QUuid& id, int maxPixelSize) const override;
        std::shared_ptr<const ImageProviding> forOtherThreads() const override
        {
            return std::make_shared<const Access>(*this);
        }

    private:
        friend class ImageStore;
        struct State;
        explicit Access(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };
    Access access() const { return Access(m_state); }

private:
    using State = Access::State;
    std::shared_ptr<State> m_state;
};

} // namespace vorlix
