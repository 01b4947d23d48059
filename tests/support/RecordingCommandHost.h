#pragma once
// A command host for tests: it records the alerts, documents, previews, forms and windows
// the command centre asks for, and answers the choosers and the screen check as the test
// sets it up.

#include "app/editor/document/ProjectDocument.h"
#include "app/shell/commands/CommandHost.h"

#include <memory>
#include <vector>

namespace vorlix::test {

struct RecordingCommandHost : CommandHost {
    struct Preview {
        CapturedShot shot;
        QDateTime date;
    };

    // Whether a fixed size fits on a screen; by default every size does.
    std::function<bool(const CaptureSize&)> fits = [](const CaptureSize&) { return true; };
    // The choosers' answers; empty: cancelled.
    QStringList imageFiles;
    QString project;

    std::vector<CommandAlert> alerts;
    std::vector<std::function<void(int)>> answers; // one per alert, to answer it
    std::vector<std::unique_ptr<ProjectDocument>> documents;
    std::vector<Preview> previews;
    std::vector<CaptureSize> formSizes;
    std::function<void(const CaptureSize&, bool)> formAnswer;
    QStringList openedFolders;
    int regularApp = 0;
    int settingsShown = 0;
    int historyChanges = 0;
    int worksEnded = 0;
    int pinsUnlocked = 0;
    int pinsClosed = 0;

    void showAlert(const CommandAlert& alert, std::function<void(int)> answered) override
    {
        alerts.push_back(alert);
        answers.push_back(std::move(answered));
    }
    void showAsRegularApp() override { ++regularApp; }
    void showEditor(std::unique_ptr<ProjectDocument> document) override { documents.push_back(std::move(document)); }
    void showQuickPreview(const CapturedShot& shot, const QDateTime& date) override
    {
        previews.push_back({shot, date});
    }
    void showSettings() override { ++settingsShown; }
    void historyChanged() override { ++historyChanges; }
    void workEnded() override { ++worksEnded; }
    void askFixedSize(const CaptureSize& first, std::function<void(const CaptureSize&, bool)> chosen) override
    {
        formSizes.push_back(first);
        formAnswer = std::move(chosen);
    }
    bool fitsSomeScreen(const CaptureSize& size) override { return fits(size); }
    QStringList chooseImageFiles() override { return imageFiles; }
    QString chooseProject() override { return project; }
    void openFolder(const QString& folder, QWidget*) override { openedFolders << folder; }
    void unlockPinnedWindows() override { ++pinsUnlocked; }
    void closePinnedWindows() override { ++pinsClosed; }
};

} // namespace vorlix::test
