#pragma once
// The settings of capturing: what follows a shot, the frozen screen and its loupe, the
// delay, the favourite fixed sizes and the global hot keys. Rows of `SettingKey`
// (SettingKey.h), read and written through `Settings`.

#include "app/support/Notification.h"
#include "app/support/SettingKey.h"

#include "core/formats/CaptureSize.h"
#include "core/formats/HotkeyConfiguration.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlix {

// What follows a capture: the editor, or the quick preview with the shot on the clipboard.
enum class AfterCapture { openEditor, quickPreview };

template <>
struct EnumTexts<AfterCapture> {
    static constexpr const char* typeName = "AfterCapture";
    static constexpr std::array table{std::pair{AfterCapture::openEditor, std::string_view("openEditor")},
                                      std::pair{AfterCapture::quickPreview, std::string_view("quickPreview")}};
};
static_assert(textsFollowEnumeration<AfterCapture>(), "one text per AfterCapture, in the enumeration's order");

namespace setting {

inline constexpr std::int64_t maximumCaptureDelay = 60; // seconds

inline constexpr Notification captureSizesDidChange{"VorlixCaptureSizesDidChange"};
inline constexpr Notification captureDelayDidChange{"VorlixCaptureDelayDidChange"};

// At most CaptureSize::maximumFavorites.
std::vector<CaptureSize> firstFavoriteSizes(std::vector<CaptureSize> sizes);

inline constexpr SettingKey<AfterCapture> afterCapture{SettingName::afterCapture, AfterCapture::openEditor};
inline constexpr SettingKey<bool> freezeScreen{SettingName::freezeScreen, true};
inline constexpr SettingKey<bool> showsLoupe{SettingName::showsLoupe, true};
// Seconds. The delay becomes a sleep: never negative, never years.
inline constexpr SettingKey<std::int64_t> captureDelay{
    .name = SettingName::captureDelay,
    .fallback = 3,
    .read = clampedTo<std::int64_t{0}, maximumCaptureDelay>,
    .range = SettingRange{.minimum = 1, .maximum = maximumCaptureDelay},
    .notification = captureDelayDidChange,
};
// At most CaptureSize::maximumFavorites are read and stored.
inline constexpr SettingKey<std::vector<CaptureSize>> captureSizes{
    .name = SettingName::captureSizes,
    .fallback = [] { return CaptureSize::defaults(); },
    .read = firstFavoriteSizes,
    .write = firstFavoriteSizes,
    .notification = captureSizesDidChange,
};
inline constexpr SettingKey<std::optional<CaptureSize>> lastCaptureSize{.name = SettingName::lastCaptureSize};
inline constexpr SettingKey<HotkeyConfiguration> hotkeys{.name = SettingName::hotkeys,
                                                         .fallback = [] { return HotkeyConfiguration::defaults(); }};

} // namespace setting

} // namespace vorlix
