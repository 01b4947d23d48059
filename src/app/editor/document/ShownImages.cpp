#include "app/editor/document/ShownImages.h"

#include "core/imaging/WorkPool.h"

#include <QCoreApplication>
#include <QPointer>

namespace vorlix {

ShownImages::ShownImages(const ImageStore& store, QObject* parent) : QObject(parent), m_store(store) {}

ShownImages::~ShownImages() = default;

QImage ShownImages::image(const QUuid& id) const
{
    QImage kept = m_store.keptImage(id);
    if (!kept.isNull() || m_unreadable.contains(id))
        return kept;
    if (isSmall(id)) {
        // Decoded here, unless another thread decodes it now: it then arrives from there.
        if (const std::optional<QImage> decoded = m_store.imageUnlessDecodingElsewhere(id)) {
            if (decoded->isNull())
                m_unreadable.insert(id);
            return *decoded;
        }
    }
    fetch({id, std::nullopt});
    return kept;
}

bool ShownImages::isSmall(const QUuid& id) const
{
    const std::optional<QSize> size = m_store.pixelSize(id);
    return size && qint64(size->width()) * size->height() * 4 <= decodedAtOnceBytes;
}

QImage ShownImages::previewImage(const QUuid& id, int maxPixelSize) const
{
    if (QImage kept = m_store.keptPreview(id, maxPixelSize); !kept.isNull())
        return kept;
    // A small picture's preview costs less than drawing it reduced would.
    if (isSmall(id))
        if (const std::optional<QImage> preview = m_store.previewUnlessDecodingElsewhere(id, maxPixelSize))
            return *preview;
    fetch({id, ImageStore::previewBucket(maxPixelSize)});
    // Meanwhile the preview shown before, drawn at the new size; else the full picture.
    if (QImage standIn = m_store.keptNearestPreview(id, maxPixelSize); !standIn.isNull())
        return standIn;
    return m_store.keptImage(id);
}

std::shared_ptr<const ImageProviding> ShownImages::forOtherThreads() const
{
    return std::make_shared<const ImageStore::Access>(m_store.access());
}

std::optional<double> ShownImages::loading(const QUuid& id) const
{
    // The full picture sorts first among the id's wants.
    const auto first = m_fetching.lower_bound({id, std::nullopt});
    if (first == m_fetching.end() || first->first != id)
        return std::nullopt;
    return m_store.decodeProgress(id).value_or(0);
}

void ShownImages::fetch(const Want& want) const
{
    if (m_unreadable.contains(want.first) || !m_store.contains(want.first) || !m_fetching.insert(want).second)
        return;
    const ImageStore::Access store = m_store.access();
    QPointer<ShownImages> self(const_cast<ShownImages*>(this));
    workPool().start([store, want, self] {
        const QImage image = want.second ? store.previewImage(want.first, *want.second) : store.image(want.first);
        // The answer goes through the application object, which outlives every worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, want, read = !image.isNull()] {
                if (self)
                    self->fetched(want, read);
            },
            Qt::QueuedConnection);
    });
}

void ShownImages::fetched(const Want& want, bool read)
{
    m_fetching.erase(want);
    if (!read)
        m_unreadable.insert(want.first);
    emit arrived();
}

} // namespace vorlix
