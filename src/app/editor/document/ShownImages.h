#pragma once
// A document's pictures as its window shows them: whatever the document's image store
// holds decoded now, never waiting for a long decode. A small picture (a screenshot) is
// decoded when first asked for, which takes less than a frame, so its window shows it
// from its first paint, as it always did. A larger picture or a preview not at hand is
// null here while it is decoded or reduced on the work pool; `arrived` tells when something
// asked for is at hand, and `loading` how far a decode has come meanwhile, so the window
// can show the picture's place with its progress. A picture whose bytes cannot be decoded
// is told by `isUnreadable` and not tried again.
//
// Drawing, what the pointer shows and the canvas's sessions read this; work that needs the
// pixels whatever they cost (a copy, an export, a text recognition) reads them on the work
// pool through `forOtherThreads`, the store's access, which waits for its pictures there.
// Main thread only.

#include "core/formats/ImageStore.h"
#include "core/render/ImageProviding.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>
#include <set>
#include <utility>

namespace vorlix {

class ShownImages final : public QObject, public ImagesAtHand {
    Q_OBJECT
public:
    // Pictures of at most these many bytes decoded are decoded at once (2560 × 1600).
    static constexpr qint64 decodedAtOnceBytes = qint64(16) << 20;

    // The store belongs to the document, which outlives this.
    explicit ShownImages(const ImageStore& store, QObject* parent = nullptr);
    ~ShownImages() override;

    QImage image(const QUuid& id) const override;
    // The preview of the bucket when kept; else, while it is made, the nearest preview kept
    // (the one shown before a change of magnification), or the full image when kept, which
    // draws the same reduced at a higher cost; else null.
    QImage previewImage(const QUuid& id, int maxPixelSize) const override;
    // The store's own access, which waits for its decodes.
    std::shared_ptr<const ImageProviding> forOtherThreads() const override;

    // How far the decode of a picture asked for has come (0...1), until it is at hand.
    std::optional<double> loading(const QUuid& id) const;
    bool isUnreadable(const QUuid& id) const { return m_unreadable.contains(id); }

signals:
    // A picture or preview asked for is at hand now, or known to be unreadable.
    void arrived();

private:
    // What is fetched: the full picture, or the preview of a bucket.
    using Want = std::pair<QUuid, std::optional<int>>;
    bool isSmall(const QUuid& id) const;
    void fetch(const Want& want) const;
    void fetched(const Want& want, bool read);

    const ImageStore& m_store;
    mutable std::set<Want> m_fetching;
    mutable QSet<QUuid> m_unreadable;
};

} // namespace vorlix
