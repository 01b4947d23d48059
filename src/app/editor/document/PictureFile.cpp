#include "app/editor/document/PictureFile.h"

#include "app/support/OpenFailures.h"
#include "core/formats/ProjectPackageReader.h"
#include "core/imaging/WorkPool.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vorlix::PictureFile {

std::variant<ImageCoding::AdmittedPicture, QString> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return OpenFailures::missingReason;
        return QFileInfo(path).isReadable() ? u"Il file non si può leggere."_s : u"Non hai il permesso di leggerlo."_s;
    }
    // A file larger than a project takes as an image holds no picture that may come in: it
    // is refused before it is read.
    if (file.size() > ProjectPackage::ReadLimits().maximumImageSize)
        return OpenFailures::notAPictureReason;
    std::variant<ImageCoding::AdmittedPicture, ImageCoding::Refusal> admitted = ImageCoding::admit(file.readAll());
    if (auto* picture = std::get_if<ImageCoding::AdmittedPicture>(&admitted))
        return std::move(*picture);
    return OpenFailures::reason(std::get<ImageCoding::Refusal>(admitted));
}

QFuture<std::variant<ImageCoding::AdmittedPicture, QString>> readSoon(const QString& path)
{
    if (QFileInfo(path).size() <= readAtOnceBytes)
        return QtFuture::makeReadyFuture(read(path));
    return onWorkPool([path] { return read(path); });
}

} // namespace vorlix::PictureFile
