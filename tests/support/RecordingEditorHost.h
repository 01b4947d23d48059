#pragma once
// An editor host for tests: it records what an editor window asks of the shell and
// answers as the test sets it up. A window made with it has no menu bar unless the test
// makes one; its colour ring and palette editor work on the test's settings.

#include "app/editor/inspectors/PaletteEditor.h"
#include "app/editor/inspectors/RadialColorMenu.h"
#include "app/editor/window/EditorHost.h"
#include "platform/FakeScreenSource.h"
#include "support/TestClipboard.h"

#include <QImage>

#include <optional>
#include <vector>

namespace vorlix::test {

struct RecordingEditorHost final : EditorHost {
    struct Pinned {
        QSize pixelSize;
        double pixelsPerPoint;
        QString title;
        QFuture<std::optional<PinnedPicture>> picture;
    };

    explicit RecordingEditorHost(Settings& settings) : radialMenu(settings), paletteDialog(settings) {}

    RadialColorMenu radialMenu;
    PaletteEditor paletteDialog;
    // Makes a window's menu bar.
    std::function<QMenuBar*(EditorWindow&)> menuBars;
    // The files the chooser of pictures to add answers with; empty: cancelled.
    QStringList imagesToAdd;
    // The density of every history shot.
    std::optional<double> shotDensity;
    // The session's screens; every capability unless the test takes some away.
    FakeScreenSource screens;

    int areaCaptures = 0;
    int windowCaptures = 0;
    int shotsMissing = 0;
    std::vector<Pinned> pinned;

    QMenuBar* menuBar(EditorWindow& editor) override { return menuBars ? menuBars(editor) : nullptr; }
    ScreenCapabilities capabilities() const override { return screens.capabilities(); }
    void captureArea(ProjectDocument&) override { ++areaCaptures; }
    void captureWindows(ProjectDocument&) override { ++windowCaptures; }
    std::optional<double> shotPixelsPerPoint(const QString&) override { return shotDensity; }
    void showShotMissing() override { ++shotsMissing; }
    void fillRecentShots(QMenu&, std::function<void(const QString&)>) override {}
    void pin(QSize pixelSize, double pixelsPerPoint, const QString& title,
             QFuture<std::optional<PinnedPicture>> picture) override
    {
        pinned.push_back({pixelSize, pixelsPerPoint, title, std::move(picture)});
    }
    void chooseImagesToAdd(QWidget*, std::function<void(const QStringList&)> done) override
    {
        if (!imagesToAdd.isEmpty())
            done(imagesToAdd);
    }
    RadialColorMenu& colorMenu() override { return radialMenu; }
    PaletteEditor& paletteEditor() override { return paletteDialog; }
    Pasteboard::Clipboard& clipboard() override { return test::clipboard(); }
};

} // namespace vorlix::test
