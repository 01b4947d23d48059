#pragma once
// A preview host for tests: it records the shots the quick preview hands to the editor and
// the times it asks for the program to become a regular one.

#include "app/shell/panels/QuickPreview.h"

#include <vector>

namespace vorlix::test {

struct RecordingPreviewHost final : PreviewHost {
    struct Edited {
        CapturedShot shot;
        QDateTime date;
    };

    std::vector<Edited> edited;
    int regularApp = 0;
    int shotsReleased = 0;

    void editShot(const CapturedShot& shot, const QDateTime& date) override { edited.push_back({shot, date}); }
    void showAsRegularApp() override { ++regularApp; }
    void shotReleased() override { ++shotsReleased; }
};

} // namespace vorlix::test
