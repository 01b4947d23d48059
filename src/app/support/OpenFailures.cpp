#include "app/support/OpenFailures.h"

#include "app/support/Alerts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix::OpenFailures {

namespace {

// Names in the text of the alert; the rest are counted.
constexpr qsizetype namesShown = 8;
// A name longer than this loses its middle, where it says least.
constexpr qsizetype longestNameShown = 60;

QString shownName(const QString& path)
{
    // A folder chosen by typing its path often ends in a separator, after which a file name
    // is empty; the root has no name but its path.
    const QString clean = QDir::cleanPath(path);
    QString name = QFileInfo(clean).fileName();
    if (name.isEmpty())
        name = QDir::toNativeSeparators(clean);
    if (name.size() <= longestNameShown)
        return name;
    const qsizetype kept = (longestNameShown - 1) / 2;
    return name.left(kept) + u'…' + name.right(kept);
}

} // namespace

QString reason(const ImageCoding::Refusal& refusal)
{
    switch (refusal.reason) {
    case ImageCoding::Refusal::Reason::unreadable:
        return notAPictureReason;
    case ImageCoding::Refusal::Reason::tooManyPixels:
    case ImageCoding::Refusal::Reason::tooFewBytes:
        return u"L'immagine è troppo grande. "_s + ImageCoding::limitPassed(refusal);
    }
    return notAPictureReason;
}

Alert alert(const ImageCoding::Refusal& refusal)
{
    switch (refusal.reason) {
    case ImageCoding::Refusal::Reason::unreadable:
        return {unreadablePictureMessage, {}, {}};
    case ImageCoding::Refusal::Reason::tooManyPixels:
    case ImageCoding::Refusal::Reason::tooFewBytes:
        return {tooLargePictureMessage, ImageCoding::limitPassed(refusal), {}};
    }
    return {unreadablePictureMessage, {}, {}};
}

Alert alert(const std::vector<OpenFailure>& failures)
{
    const OpenFailure& first = failures.front();
    if (failures.size() == 1)
        return {u"Impossibile aprire «%1»."_s.arg(shownName(first.path)),
                first.reason + u'\n' + QDir::toNativeSeparators(first.path),
                {}};
    // One reason for all is said once, above their names.
    const bool oneReason =
        std::all_of(failures.begin(), failures.end(), [&](const OpenFailure& f) { return f.reason == first.reason; });
    const auto line = [oneReason](const QString& name, const OpenFailure& failure) {
        return oneReason ? name : name + u": "_s + failure.reason;
    };
    QStringList lines;
    if (oneReason)
        lines << first.reason;
    for (std::size_t i = 0; i < std::min(failures.size(), std::size_t(namesShown)); ++i)
        lines << line(shownName(failures[i].path), failures[i]);
    if (failures.size() > std::size_t(namesShown))
        lines << u"…e altri %1."_s.arg(failures.size() - std::size_t(namesShown));
    QStringList all;
    for (const OpenFailure& failure : failures)
        all << line(QDir::toNativeSeparators(failure.path), failure);
    return {u"Impossibile aprire %1 file."_s.arg(failures.size()), lines.join(u'\n'), all.join(u'\n')};
}

void show(const std::vector<OpenFailure>& failures, QWidget* window)
{
    const Alert texts = alert(failures);
    Alerts::present(Alerts::messageBox(texts.message, texts.informativeText, texts.details), window, {});
}

void show(const ImageCoding::Refusal& refusal, QWidget* window)
{
    const Alert texts = alert(refusal);
    Alerts::present(Alerts::messageBox(texts.message, texts.informativeText, texts.details), window, {});
}

} // namespace vorlix::OpenFailures
