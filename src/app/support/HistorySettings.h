#pragma once
// The settings of the history of shots: on or off, how many days it keeps a shot and
// its last clean-up; the history and projects folders are bookmarks kept beside them.
// Rows of `SettingKey` (SettingKey.h), read and written through `Settings`.

#include "app/support/Notification.h"
#include "app/support/SettingKey.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vorlix::setting {

inline constexpr std::int64_t standardHistoryRetentionDays = 14;
inline constexpr std::int64_t maximumHistoryRetentionDays = 3650;

// Posted by `Settings::historyFolder` when the chosen folder is found lost.
inline constexpr Notification historyFolderDidReset{"VorlixHistoryFolderDidReset"};
inline constexpr Notification historyEnabledDidChange{"VorlixHistoryEnabledDidChange"};

inline constexpr SettingKey<bool> historyEnabled{
    .name = SettingName::historyEnabled, .fallback = true, .notification = historyEnabledDidChange};
// Days a shot is kept. A value below 1 would delete every shot at the next clean-up and
// reads as the standard; at most ten years. The page offers up to one year.
inline constexpr SettingKey<std::int64_t> historyRetentionDays{
    .name = SettingName::historyRetentionDays,
    .fallback = standardHistoryRetentionDays,
    .read =
        [](std::int64_t days) {
            return days < 1 ? standardHistoryRetentionDays : std::min(days, maximumHistoryRetentionDays);
        },
    .range = SettingRange{.minimum = 1, .maximum = 365},
};
inline constexpr SettingKey<std::optional<QDateTime>> lastHistoryCleanup{.name = SettingName::lastHistoryCleanup};
// Kept by the settings' BookmarkedFolder objects, not through get/set.
inline constexpr const char* historyFolderBookmark = settingRow(SettingName::historyFolderBookmark).text;
inline constexpr const char* projectsFolderBookmark = settingRow(SettingName::projectsFolderBookmark).text;

} // namespace vorlix::setting
