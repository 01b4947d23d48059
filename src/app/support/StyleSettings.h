#pragma once
// The settings of drawing: the user's palette, every tool's style, the saved style
// presets and the stamp in use. Rows of `SettingKey` (SettingKey.h), read and written
// through `Settings`.

#include "app/support/Notification.h"
#include "app/support/SettingKey.h"
#include "app/support/ToolStyles.h"

#include "core/model/Color.h"
#include "core/model/StylePresetLibrary.h"

#include <QString>

#include <optional>

namespace vorlix {

// Stored as one JSON object from each kind's text to its style. Entries under a text that
// names no kind are skipped when read.
template <>
struct SettingCoding<ToolStyles> {
    static std::optional<ToolStyles> read(const QVariant& stored);
    static std::optional<QVariant> write(const ToolStyles& styles);
};

namespace setting {

inline constexpr Notification paletteDidChange{"VorlixPaletteDidChange"};
// Posted by `Settings::resetToolStyles`: every canvas loads its tool styles again.
inline constexpr Notification toolStylesDidReset{"VorlixToolStylesDidReset"};

// Every kind's default style, replaced by the stored one where there is one, migrated.
ToolStyles toolStylesOverDefaults(ToolStyles stored);

inline constexpr SettingKey<QString> currentStamp{.name = SettingName::currentStamp,
                                                  .fallback = [] { return QStringLiteral("\u2705"); }};
// Every palette user indexes its ten slots: any other count reads as the standard.
inline constexpr SettingKey<Palette> palette{
    .name = SettingName::palette,
    .fallback = [] { return Palette::standard(); },
    .read = [](Palette p) { return p.colors.size() == Palette::slotCount ? p : Palette::standard(); },
    .notification = paletteDidChange,
};
inline constexpr SettingKey<StylePresetLibrary> stylePresets{.name = SettingName::stylePresets};
// Every kind's style: its default, replaced by the stored one when there is one, with old
// standard-palette colours and old highlighter opacities migrated on every read.
inline constexpr SettingKey<ToolStyles> toolStyles{.name = SettingName::toolStyles, .read = toolStylesOverDefaults};

} // namespace setting

} // namespace vorlix
