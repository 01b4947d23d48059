#pragma once
// The settings of the daily update check: on or off, the address it asks, and what the
// last check found. Rows of `SettingKey` (SettingKey.h), read and written through
// `Settings`.

#include "app/support/Notification.h"
#include "app/support/SettingKey.h"

#include "core/formats/UpdateInfo.h"

#include <QDateTime>
#include <QUrl>

#include <optional>

namespace vorlix::setting {

// Posted by the update checker after every check, and when checking is turned on or off:
// whatever shows the update status shows it again.
inline constexpr Notification updateStatusDidChange{"VorlixUpdateStatusDidChange"};

// An absolute http(s) address; anything else is nothing.
std::optional<QUrl> httpAddressOnly(std::optional<QUrl> url);

inline constexpr SettingKey<bool> checksForUpdates{
    .name = SettingName::checksForUpdates, .fallback = true, .notification = updateStatusDidChange};
// An absolute http(s) address of the update file; otherwise nothing (the built-in page is
// used). Never written by the application.
inline constexpr SettingKey<std::optional<QUrl>> updateFeedURL{.name = SettingName::updateFeedURL,
                                                               .read = httpAddressOnly};
inline constexpr SettingKey<std::optional<QDateTime>> lastUpdateCheck{.name = SettingName::lastUpdateCheck};
inline constexpr SettingKey<std::optional<UpdateInfo>> latestUpdate{.name = SettingName::latestUpdate};
// Whether the check that ended at "lastUpdateCheck" brought a valid record; until one
// does, the state is shown as not verified rather than up to date.
inline constexpr SettingKey<bool> lastUpdateCheckSucceeded{SettingName::lastUpdateCheckSucceeded, false};

} // namespace vorlix::setting
