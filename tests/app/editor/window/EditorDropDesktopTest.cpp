// Pictures dropped on an editor by another program, over the XDND protocol of a real X
// server: one that hands its data over late, and one that quits right after the drop
// without handing anything over. The editor answers throughout, the drag as well as the
// drop: the late picture becomes a panel, and the lost one is told in an alert. A picture
// beyond the limits is refused in the alert opening it gives.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/EditorWindow.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/ForeignDrag.h"
#include "support/desktop/InterfaceProbe.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray solidPng(QColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return pngOf(image);
}

struct EditorDrops : testing::Test {
    QTemporaryDir folder;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};

    std::unique_ptr<EditorWindow> openEditor()
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(solidPng(Qt::green, 200, 120)), u"png"_s, 1.0, u"Aggiungi"_s);
        auto window = std::make_unique<EditorWindow>(std::move(document), settings, host);
        window->show();
        EXPECT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));
        processEventsFor(300ms);
        return window;
    }

    // The URI list of a red picture among the user's files.
    QByteArray pictureList()
    {
        const QString path = folder.filePath(u"rosso.png"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(solidPng(Qt::red, 64, 48));
        file.close();
        return QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    }

    static QMessageBox* shownAlert()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }
};

} // namespace

TEST_F(EditorDrops, ADropFromAProgramThatAnswersLateOrQuitsLeavesTheEditorAnswering)
{
    for (const ForeignDrag::Manner manner : {ForeignDrag::Manner::answersLate, ForeignDrag::Manner::quitsAfterDrop}) {
        const bool late = manner == ForeignDrag::Manner::answersLate;
        SCOPED_TRACE(late ? "late" : "quits");
        const std::unique_ptr<EditorWindow> editor = openEditor();
        QWidget* viewport = editor->canvas().viewport();
        const QPoint centre = viewport->mapToGlobal(viewport->rect().center());

        InterfaceProbe probe(getpid(), std::uint32_t(editor->winId()));
        probe.start();
        ForeignDrag drag("text/uri-list", pictureList(), manner);
        drag.enter(std::uint32_t(editor->winId()), centre);
        for (int step = 1; step <= 5; ++step) {
            processEventsFor(100ms);
            drag.moveTo(centre + QPoint(4 * step, 2 * step));
        }
        EXPECT_TRUE(waitUntil([&] { return drag.status() == ForeignDrag::Status::accepted; }))
            << "a list of files may hold pictures";
        EXPECT_EQ(drag.requests(), 0) << "the drag was judged by its types alone";

        drag.drop();
        if (late) {
            EXPECT_TRUE(waitUntil([&] { return editor->document().model().panels.size() == 2; }, 8s))
                << "the late picture is added";
            EXPECT_EQ(shownAlert(), nullptr);
        } else {
            QMessageBox* alert = nullptr;
            EXPECT_TRUE(waitUntil([&] { return (alert = shownAlert()) != nullptr; }, 10s));
            if (alert) {
                EXPECT_EQ(alert->text(), u"L'immagine trascinata non è arrivata."_s);
                alert->close();
            }
            EXPECT_EQ(editor->document().model().panels.size(), 1u);
        }
        EXPECT_TRUE(waitUntil([&] { return drag.finished(); })) << "the program is told the drop is done";
        const InterfaceProbe::Figures figures = probe.stop();
        EXPECT_GT(figures.answered, 10);
        EXPECT_LT(figures.longestWait, 500ms) << "the editor stopped answering";
    }
}

// Another program drops a picture beyond the limits on what the program reads, as a file or
// as image data: it is refused as opening it is, in an alert over the editor, and nothing
// is added.
TEST_F(EditorDrops, APictureBeyondTheLimitsDroppedByAnotherProgramIsRefusedInAnAlert)
{
    for (const RefusedFile& picture : refusedPictures()) {
        const QString path = folder.filePath(picture.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture.data);
        file.close();
        struct Case {
            QByteArray type;
            QByteArray bytes;
            QString text;
        };
        const Case cases[] = {
            {"text/uri-list", QUrl::fromLocalFile(path).toEncoded() + "\r\n",
             u"Impossibile aprire «%1»."_s.arg(picture.name)},
            {"image/png", picture.data, u"Impossibile aprire l'immagine perché è troppo grande."_s},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << picture.name.toStdString() << " as " << c.type.toStdString());
            const std::unique_ptr<EditorWindow> editor = openEditor();
            const DocumentModel before = editor->document().model();
            QWidget* viewport = editor->canvas().viewport();
            const QPoint centre = viewport->mapToGlobal(viewport->rect().center());
            ForeignDrag drag(c.type, c.bytes, ForeignDrag::Manner::answers);
            drag.enter(std::uint32_t(editor->winId()), centre);
            drag.moveTo(centre + QPoint(4, 2));
            ASSERT_TRUE(waitUntil([&] { return drag.status() == ForeignDrag::Status::accepted; }));
            drag.drop();
            QMessageBox* alert = nullptr;
            EXPECT_TRUE(waitUntil([&] { return (alert = shownAlert()) != nullptr; }, 10s));
            if (alert) {
                EXPECT_EQ(alert->text(), c.text);
                alert->close();
            }
            EXPECT_EQ(editor->document().model(), before);
            EXPECT_TRUE(waitUntil([&] { return drag.finished(); })) << "the program is told the drop is done";
        }
    }
}
