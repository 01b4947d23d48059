/*
 * Reads and writes the published update record and turns it into the states the menus show.
 * decodeUpdateInfo caps the byte count, parses the JSON and passes the value to
 * JsonCoding<UpdateInfo>::decode. That decoder requires "version" and bounds each text through
 * boundedString. encode writes back only the keys that are present. UpdateStatus::evaluate picks
 * one alternative of the state variant from the setting, the latest record and the outcome of the
 * last check. title and tooltip then map that alternative to Italian text through visitors.
 */
#include "core/formats/UpdateInfo.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Fails the decode at this value with dataCorrupted when the text is too long. Length is counted
// in QString UTF-16 units, not bytes, so a text of 64 characters outside the BMP counts as 128.
QString boundedString(const JsonValue& v, qsizetype maximumLength)
{
    QString text = v.toString();
    if (text.size() > maximumLength)
        v.fail(DecodeErrorKind::dataCorrupted,
               "The text is longer than " + std::to_string(maximumLength) + " characters.");
    return text;
}

} // namespace

std::optional<AppVersion> UpdateInfo::appVersion() const { return AppVersion::parse(version, build.value_or(0)); }

bool UpdateInfo::isNewer(const AppVersion& installed) const
{
    const std::optional<AppVersion> published = appVersion();
    if (!published)
        return false;
    // With a published build, the full versions compare. Without one, the installed build is
    // dropped. For example, installed 2.1 build 40 against a published "2.1" compares (2.1, 0) <
    // (2.1, 0), which is false, so the release is not newer.
    if (build)
        return installed < *published;
    return AppVersion(installed.components, 0) < *published;
}

std::optional<QUrl> UpdateInfo::openableURL() const
{
    if (!url)
        return std::nullopt;
    // Strict parsing makes malformed text invalid. The empty-host test refuses relative or
    // host-less addresses such as "https:page".
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    // The scheme is compared lower-cased, so "HTTPS" is taken as well.
    const QString scheme = parsed.scheme().toLower();
    if (scheme != u"https"_s && scheme != u"http"_s)
        return std::nullopt;
    return parsed;
}

UpdateInfo JsonCoding<UpdateInfo>::decode(const JsonValue& v)
{
    v.expectObject();
    UpdateInfo info;
    info.version = boundedString(v.key("version"), UpdateInfo::maximumVersionLength);
    if (auto build = v.optionalKey("build"))
        info.build = build->toInt64();
    if (auto url = v.optionalKey("url"))
        info.url = boundedString(*url, UpdateInfo::maximumURLLength);
    if (auto notes = v.optionalKey("notes"))
        info.notes = boundedString(*notes, UpdateInfo::maximumNotesLength);
    return info;
}

Json JsonCoding<UpdateInfo>::encode(const UpdateInfo& info)
{
    Json out = Json::object();
    out["version"] = encodeString(info.version);
    if (info.build)
        out["build"] = *info.build;
    if (info.url)
        out["url"] = encodeString(*info.url);
    if (info.notes)
        out["notes"] = encodeString(*info.notes);
    return out;
}

UpdateInfo decodeUpdateInfo(std::string_view bytes)
{
    // The size is checked before parsing, so an oversized body is refused without being parsed at
    // all.
    if (bytes.size() > UpdateInfo::maximumFileSize)
        throw DecodeError(DecodeErrorKind::dataCorrupted, {},
                          "The update file is larger than " + std::to_string(UpdateInfo::maximumFileSize) + " bytes.");
    const Json json = parseJson(bytes);
    return decodeJson<UpdateInfo>(JsonValue(json));
}

std::string encodeUpdateInfo(const UpdateInfo& info) { return encodeJson(info).dump(); }

const UpdateInfo* UpdateStatus::availableUpdate() const
{
    if (const auto* available = std::get_if<UpdateAvailable>(&state))
        return &available->info;
    return nullptr;
}

UpdateStatus UpdateStatus::evaluate(bool enabled, const std::optional<UpdateInfo>& latest, const AppVersion& installed,
                                    std::optional<bool> lastCheckSucceeded)
{
    if (!enabled)
        return disabled();
    // A newer record takes precedence over the outcome of the last check. An update found earlier
    // therefore still shows after a later check fails.
    if (latest && latest->isNewer(installed))
        return updateAvailable(*latest);
    // An empty lastCheckSucceeded means no check has ended yet, which is distinct from a failed
    // one.
    if (!lastCheckSucceeded)
        return notVerified();
    return *lastCheckSucceeded ? upToDate() : checkFailed();
}

bool UpdateStatus::isCheckDue(const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last || !last->isValid())
        return true;
    const qint64 elapsedMilliseconds = last->msecsTo(now);
    // Example: a last check at 10:00 and now at 10:00 the next day gives 86,400,000 ms, so a check
    // is due. A negative difference means the clock went back, and a check is due then too.
    return elapsedMilliseconds >= checkInterval * 1000 || elapsedMilliseconds < 0;
}

QString UpdateStatus::title() const
{
    // std::visit needs an overload for every alternative of the state, so a new state will not
    // compile until it has a title here and a tooltip below.
    struct Visitor {
        QString operator()(const UpdateAvailable&) const { return u"Da aggiornare"_s; }
        QString operator()(const Disabled&) const { return u"No verifica aggiornamenti"_s; }
        QString operator()(const UpToDate&) const { return u"Aggiornato"_s; }
        QString operator()(const NotVerified&) const { return u"Non verificato"_s; }
        QString operator()(const CheckFailed&) const { return u"Controllo non riuscito"_s; }
    };
    return std::visit(Visitor{}, state);
}

QString UpdateStatus::tooltip(const QString& appName) const
{
    struct Visitor {
        const QString& appName;
        QString operator()(const UpdateAvailable& a) const
        {
            return u"È disponibile la versione "_s + a.info.version + u". Clic per aprire la pagina di "_s + appName;
        }
        QString operator()(const Disabled&) const
        {
            return u"Il controllo degli aggiornamenti è spento. Clic per aprire le Impostazioni"_s;
        }
        QString operator()(const UpToDate&) const
        {
            return u"Sul sito non risulta una versione più nuova. Clic per controllare di nuovo"_s;
        }
        QString operator()(const NotVerified&) const
        {
            return u"Gli aggiornamenti non sono ancora stati controllati. Clic per controllare ora"_s;
        }
        QString operator()(const CheckFailed&) const
        {
            return u"Non è stato possibile controllare gli aggiornamenti. Clic per riprovare"_s;
        }
    };
    return std::visit(Visitor{appName}, state);
}

} // namespace vorlix
