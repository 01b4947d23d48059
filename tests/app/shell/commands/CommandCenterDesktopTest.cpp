// A capture through the command centre on a real X server: the shot lands in the history
// folder as a PNG of the screen's pixels, and in quick-preview mode the same bytes are on
// the clipboard for other programs (read with xclip).

#include "app/shell/commands/CommandCenter.h"

#include "app/capture/X11CaptureService.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "core/imaging/ImageCoding.h"
#include "platform/ForeignWindow.h"
#include "support/RecordingCommandHost.h"
#include "support/TestClipboard.h"
#include "support/desktop/DesktopTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

TEST(CommandCenterOnDesktop, AScreenShotGoesToTheHistoryAndTheClipboard)
{
    X11CaptureService capture;
    ForeignClient other;
    other.showUnmanaged(QRect(100, 80, 160, 120), Qt::red);

    QTemporaryDir history;
    RecordingCommandHost host;
    CommandCenter center(capture.settings, capture.service, test::clipboard(), host);
    ASSERT_TRUE(center.setHistoryFolder(history.path()));
    capture.settings.set(setting::afterCapture, AfterCapture::quickPreview);

    center.perform(AppCommand::Kind::captureFullScreen);
    ASSERT_TRUE(waitUntil([&] { return !host.previews.empty(); }));
    EXPECT_TRUE(host.alerts.empty());
    const CapturedShot* previewed = &host.previews.front().shot;

    const std::vector<HistoryEntry> entries = center.history().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].captureKind, CaptureKind::fullScreen);
    QFile file(*entries[0].fileURL);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage stored = ImageCoding::decode(file.readAll()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(stored.size(), previewed->image.size());
    EXPECT_EQ(stored.pixel(180, 140), qRgb(255, 0, 0));

    const std::optional<QByteArray> copied = readClipboard(QStringLiteral("image/png"));
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, previewed->pngData);
}

} // namespace
