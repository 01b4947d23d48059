/*
 * Implements the parts of Settings that the header's get/set templates do not. It codes tool
 * styles as a JSON object keyed by kind text, and it defines the rules that rows in `setting` use
 * to reshape values on read. It also builds the shared instance and provides helpers for capture
 * sizes, resetting tool styles, timestamps and the two folder bookmarks. Each bookmark object is
 * created on first request over the same store and is then reused for this object's lifetime.
 */
#include "app/support/Settings.h"

#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/ExportSettings.h"
#include "app/support/HistorySettings.h"
#include "app/support/StyleSettings.h"
#include "app/support/UpdateSettings.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The stored form of the tool styles: kind text → style.
struct StoredToolStyles {
    // Keys are kept as plain text, so any member name decodes here; filtering to real kinds
    // happens in SettingCoding<ToolStyles>::read.
    std::map<std::string, Style> byKind;
};

// The opacities that earlier versions gave the highlighter by default.
constexpr double previousHighlighterOpacities[] = {0.55, 0.35};

// Every colour goes through Palette::migratedColor. A highlighter opacity is replaced only when it
// equals one of the earlier defaults exactly, so 0.55 becomes the current default while a user's
// 0.5 is kept.
Style migratedToolStyle(AnnotationKind kind, Style style)
{
    style.strokeColor = Palette::migratedColor(style.strokeColor);
    if (style.fillColor)
        style.fillColor = Palette::migratedColor(*style.fillColor);
    if (style.arrowHeadColor)
        style.arrowHeadColor = Palette::migratedColor(*style.arrowHeadColor);
    if (kind == AnnotationKind::highlighter &&
        std::ranges::find(previousHighlighterOpacities, style.opacity) != std::end(previousHighlighterOpacities))
        style.opacity = Style::defaults(AnnotationKind::highlighter).opacity;
    return style;
}

} // namespace

// This lets the generic JSON SettingCoding parse and dump the stored map. Any DecodeError raised
// by a member's style makes the generic read give nothing, so the whole key reads as its default.
template <>
struct JsonCoding<StoredToolStyles> {
    static StoredToolStyles decode(const JsonValue& v)
    {
        StoredToolStyles out;
        v.forEachMember(
            [&](const std::string& key, const JsonValue& style) { out.byKind[key] = decodeJson<Style>(style); });
        return out;
    }
    static Json encode(const StoredToolStyles& styles)
    {
        Json out = Json::object();
        for (const auto& [key, style] : styles.byKind)
            out[key] = encodeJson(style);
        return out;
    }
};

std::optional<ToolStyles> SettingCoding<ToolStyles>::read(const QVariant& stored)
{
    const std::optional<StoredToolStyles> byText = SettingCoding<StoredToolStyles>::read(stored);
    if (!byText)
        return std::nullopt;
    // Holds only the kinds that were stored; the other kinds get their defaults later from the
    // row's read rule, toolStylesOverDefaults.
    ToolStyles styles;
    for (const auto& [key, style] : byText->byKind)
        if (const std::optional<AnnotationKind> kind = enumFromText<AnnotationKind>(key))
            styles[*kind] = style;
    return styles;
}

std::optional<QVariant> SettingCoding<ToolStyles>::write(const ToolStyles& styles)
{
    StoredToolStyles byText;
    for (const auto& [kind, style] : styles)
        byText.byKind[std::string(enumText(kind))] = style;
    return SettingCoding<StoredToolStyles>::write(byText);
}

namespace setting {

std::optional<QUrl> httpAddressOnly(std::optional<QUrl> url)
{
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (url->host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return std::nullopt;
    return url;
}

ToolStyles toolStylesOverDefaults(ToolStyles stored)
{
    ToolStyles styles;
    // Defaults are filled first so that every kind has a style even when the store holds none or
    // only some.
    for (AnnotationKind kind : allCases<AnnotationKind>())
        styles[kind] = Style::defaults(kind);
    for (const auto& [kind, style] : stored)
        styles[kind] = migratedToolStyle(kind, style);
    return styles;
}

// Keeps the first maximumFavorites entries in stored order and drops the rest.
std::vector<CaptureSize> firstFavoriteSizes(std::vector<CaptureSize> sizes)
{
    if (sizes.size() > CaptureSize::maximumFavorites)
        sizes.resize(CaptureSize::maximumFavorites);
    return sizes;
}

} // namespace setting

Settings::Settings(std::unique_ptr<DefaultsStore> defaults, NotificationCenter& notifications)
    : m_defaults(std::move(defaults)), m_notifications(notifications)
{
}

Settings::~Settings() = default;

// Function-local statics are built on the first call. Because `notifications` is declared first,
// it is destroyed after `settings`, which holds a reference to it.
Settings& Settings::shared()
{
    static NotificationCenter notifications;
    static Settings settings(std::make_unique<QSettingsDefaultsStore>(), notifications);
    return settings;
}

void Settings::addCaptureSize(const CaptureSize& size)
{
    // Reads through get, so the row's read rule applies. A full list or an equal size returns
    // silently, with nothing stored and nothing posted.
    std::vector<CaptureSize> sizes = get(setting::captureSizes);
    if (sizes.size() >= CaptureSize::maximumFavorites || std::ranges::find(sizes, size) != sizes.end())
        return;
    sizes.push_back(size);
    set(setting::captureSizes, std::move(sizes));
}

void Settings::resetToolStyles()
{
    // With the key gone, the next get reads every kind's default through toolStylesOverDefaults.
    // The reset notification is posted here because set is not used.
    m_defaults->remove(setting::toolStyles.key());
    m_notifications.post(setting::toolStylesDidReset);
}

std::optional<QString> Settings::timestamp(const QDateTime& date) const
{
    // When stamps are off, the format is never read.
    if (!get(setting::timestampOnShots))
        return std::nullopt;
    return timestampString(get(setting::timestampFormat), date, QLocale(), QTimeZone::systemTimeZone());
}

BookmarkedFolder& Settings::historyBookmark()
{
    // The bookmark is created on first use and then cached; its key text comes from the
    // SettingName row.
    if (!m_historyBookmark)
        m_historyBookmark =
            std::make_unique<BookmarkedFolder>(QString::fromLatin1(setting::historyFolderBookmark), *m_defaults);
    return *m_historyBookmark;
}

BookmarkedFolder& Settings::projectsBookmark()
{
    if (!m_projectsBookmark)
        m_projectsBookmark =
            std::make_unique<BookmarkedFolder>(QString::fromLatin1(setting::projectsFolderBookmark), *m_defaults);
    return *m_projectsBookmark;
}

QString Settings::historyFolder()
{
    const BookmarkedFolder::Resolution resolution = historyBookmark().resolve();
    switch (resolution.kind) {
    case BookmarkedFolder::Resolution::Kind::usable:
        return resolution.path;
    case BookmarkedFolder::Resolution::Kind::none:
        return AppConfig::defaultHistoryFolder();
    case BookmarkedFolder::Resolution::Kind::lost:
        // Readers may be in the middle of work that must not be interrupted by the
        // message the shell shows: announce it after they return.
        m_notifications.postLater(setting::historyFolderDidReset);
        return AppConfig::defaultHistoryFolder();
    }
    // This is reached only if resolution.kind holds none of the listed cases.
    return AppConfig::defaultHistoryFolder();
}

} // namespace vorlix
