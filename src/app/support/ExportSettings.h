#pragma once
// The settings of names, stamps and export: the file names proposed for projects and
// images, the date and time written on shots, and the size of exported images. Rows of
// `SettingKey` (SettingKey.h), read and written through `Settings`.

#include "app/support/SettingKey.h"

#include "core/formats/FilenameTemplate.h"
#include "core/formats/TimestampFormat.h"
#include "core/model/ExportSize.h"

#include <optional>

namespace vorlix {

template <>
struct SettingCoding<FilenameTemplate> {
    static std::optional<FilenameTemplate> read(const QVariant& stored)
    {
        const std::optional<QString> text = storedString(stored);
        return text ? std::optional(FilenameTemplate{*text}) : std::nullopt;
    }
    static std::optional<QVariant> write(const FilenameTemplate& value) { return QVariant(value.pattern); }
};

namespace setting {

inline constexpr SettingKey<bool> timestampOnShots{SettingName::timestampOnShots, false};
inline constexpr SettingKey<TimestampFormat> timestampFormat{SettingName::timestampFormat, TimestampFormat::dateTime};
// The earlier standard project name reads as the current one.
inline constexpr SettingKey<FilenameTemplate> filenameTemplate{
    .name = SettingName::filenameTemplate,
    .fallback = FilenameTemplate::standard,
    .read =
        [](FilenameTemplate t) { return t == FilenameTemplate::previousStandard() ? FilenameTemplate::standard() : t; },
};
inline constexpr SettingKey<FilenameTemplate> imageFilenameTemplate{.name = SettingName::imageFilenameTemplate,
                                                                    .fallback = FilenameTemplate::imageStandard};
inline constexpr SettingKey<ExportSize> exportSize{SettingName::exportSize, ExportSize::original};

} // namespace setting

} // namespace vorlix
