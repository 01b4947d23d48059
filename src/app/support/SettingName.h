#pragma once
// Every key of the settings file, in one table: one row per key, with the text the file keeps
// it under, which never changes, and where the person meets its value. Each `SettingKey`
// (SettingKey.h) names its row, and takes its text from there; the folder bookmarks
// (HistorySettings.h) are kept by their own objects and have rows too. The compiler holds
// the table to the enumeration and refuses two keys under one text, naming the key at
// fault; `SettingKeys.*` (tests/app/settings/SettingKeysTest.cpp) reads the table to hold
// each key to what the program does with it.

#include "core/model/EnumerationTable.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorlix {

enum class SettingName {
    // Capturing (CaptureSettings.h).
    afterCapture,
    freezeScreen,
    showsLoupe,
    captureDelay,
    captureSizes,
    lastCaptureSize,
    hotkeys,
    // The editor (EditorSettings.h).
    toolIdleSeconds,
    toolbarShowsLabels,
    askToSaveOnClose,
    showRulers,
    recentProjects,
    cutOutSensitivity,
    // Drawing (StyleSettings.h).
    currentStamp,
    palette,
    stylePresets,
    toolStyles,
    // Names, stamps and export (ExportSettings.h).
    timestampOnShots,
    timestampFormat,
    filenameTemplate,
    imageFilenameTemplate,
    exportSize,
    // The history (HistorySettings.h).
    historyEnabled,
    historyRetentionDays,
    lastHistoryCleanup,
    historyFolderBookmark,
    projectsFolderBookmark,
    // The update check (UpdateSettings.h).
    checksForUpdates,
    updateFeedURL,
    lastUpdateCheck,
    latestUpdate,
    lastUpdateCheckSucceeded,
};

// Where the person meets a key's value.
enum class SettingPlace {
    // A control of a page of the settings window, which reads the key as the page appears.
    settingsWindow,
    // Nowhere in the settings window: the program keeps it for itself (the last size
    // used, the recent projects, what the update check found) or offers it elsewhere (the
    // editor's menus and bars).
    keptByTheProgram,
};

struct SettingRow {
    SettingName name;
    const char* text; // in the settings file
    SettingPlace place;
};

namespace settingRows {

inline constexpr std::array table = [] {
    using enum SettingName;
    constexpr SettingPlace shown = SettingPlace::settingsWindow;
    constexpr SettingPlace kept = SettingPlace::keptByTheProgram;
    return std::to_array<SettingRow>({
        {afterCapture, "afterCapture", shown},
        {freezeScreen, "freezeScreen", shown},
        {showsLoupe, "showsLoupe", shown},
        {captureDelay, "captureDelay", shown},
        {captureSizes, "captureSizes", shown},
        {lastCaptureSize, "lastCaptureSize", kept},
        {hotkeys, "hotkeys", shown},
        {toolIdleSeconds, "toolIdleSeconds", shown},
        {toolbarShowsLabels, "toolbarShowsLabels", shown},
        {askToSaveOnClose, "askToSaveOnClose", shown},
        {showRulers, "showRulers", kept},
        {recentProjects, "recentProjects", kept},
        {cutOutSensitivity, "cutOutSensitivity", kept},
        {currentStamp, "currentStamp", kept},
        {palette, "palette", shown},
        {stylePresets, "stylePresets", kept},
        {toolStyles, "toolStyles", kept},
        {timestampOnShots, "timestampOnShots", shown},
        {timestampFormat, "timestampFormat", shown},
        {filenameTemplate, "filenameTemplate", shown},
        {imageFilenameTemplate, "imageFilenameTemplate", shown},
        {exportSize, "exportSize", kept},
        {historyEnabled, "historyEnabled", shown},
        {historyRetentionDays, "historyRetentionDays", shown},
        {lastHistoryCleanup, "lastHistoryCleanup", kept},
        {historyFolderBookmark, "historyFolderBookmark", shown},
        {projectsFolderBookmark, "projectsFolderBookmark", shown},
        {checksForUpdates, "checksForUpdates", shown},
        {updateFeedURL, "updateFeedURL", kept},
        {lastUpdateCheck, "lastUpdateCheck", kept},
        {latestUpdate, "latestUpdate", kept},
        {lastUpdateCheckSucceeded, "lastUpdateCheckSucceeded", kept},
    });
}();

// The first key whose text is empty or is the text of a key before it.
constexpr std::optional<SettingName> keyUnderATakenText()
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string_view text = table[i].text;
        if (text.empty())
            return table[i].name;
        for (std::size_t j = 0; j < i; ++j)
            if (text == std::string_view(table[j].text))
                return table[i].name;
    }
    return std::nullopt;
}

static_assert(everyEnumeratorHasItsRow<table, &SettingRow::name>(), "one row per setting, in the enumeration's order");
static_assert(noRowAtFault<keyUnderATakenText>(), "each key has a text of its own in the settings file");

} // namespace settingRows

constexpr const SettingRow& settingRow(SettingName name) { return settingRows::table[std::size_t(name)]; }

} // namespace vorlix
