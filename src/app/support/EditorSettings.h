#pragma once
// The settings of the editor window and its canvas, apart from styles (StyleSettings.h):
// the idle return to the hand, the toolbar's labels, asking to save, the rulers, the
// recent projects and the cut-out's sensitivity. Rows of `SettingKey` (SettingKey.h), read
// and written through `Settings`.

#include "app/support/Notification.h"
#include "app/support/SettingKey.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace vorlix::setting {

inline constexpr std::int64_t maximumToolIdleSeconds = 86'400; // one day

inline constexpr Notification toolbarLabelsDidChange{"VorlixToolbarLabelsDidChange"};

// Seconds without input before a drawing tool returns to selection; 0 turns that off. The
// page offers up to ten minutes.
inline constexpr SettingKey<std::int64_t> toolIdleSeconds{
    .name = SettingName::toolIdleSeconds,
    .fallback = 60,
    .read = clampedTo<std::int64_t{0}, maximumToolIdleSeconds>,
    .range = SettingRange{.minimum = 0, .maximum = 600},
};
inline constexpr SettingKey<bool> toolbarShowsLabels{
    .name = SettingName::toolbarShowsLabels, .fallback = true, .notification = toolbarLabelsDidChange};
inline constexpr SettingKey<bool> askToSaveOnClose{SettingName::askToSaveOnClose, true};
inline constexpr SettingKey<bool> showRulers{SettingName::showRulers, false};
// Project packages opened or saved under a new name, newest first.
inline constexpr SettingKey<QStringList> recentProjects{.name = SettingName::recentProjects};
// Spelled out rather than clampedTo<0.0, 1.0>: clang 14, which builds the sanitizer run,
// takes no floating-point template arguments.
constexpr double clampedToUnit(double value) { return std::clamp(value, 0.0, 1.0); }
inline constexpr SettingKey<double> cutOutSensitivity{
    .name = SettingName::cutOutSensitivity, .fallback = 0.12, .read = clampedToUnit, .write = clampedToUnit};

} // namespace vorlix::setting
