// Pictures brought into an editor window, built by its constructor and shown, by every road
// that brings one from outside: a drop, Ctrl+V and "Carica dagli appunti" of files or of
// image data, "Aggiungi immagine" and a recent shot. A picture beyond the limits on what the
// program reads is refused on each as opening it is: the alert names the file (or says the
// picture cannot be opened, for data that names none), says it is too large with its size
// and the limit, and the document stays as it was.

#include "EditorWindowFixture.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;
using namespace vorlix::test;
using C = EditorCommand;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct EditorPicturesFromOutside : EditorWindowFixture {
    void open()
    {
        EditorWindowFixture::open(1);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(data), data.size());
        return path;
    }

    // Drags the data over the canvas and drops it there, as the window system does.
    void drop(const QMimeData& data)
    {
        QWidget* viewport = window->canvas().viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
    }

    void pressCtrlV() { QTest::keyClick(window->canvas().viewport(), Qt::Key_V, Qt::ControlModifier); }

    static QMessageBox* shownAlert()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }
};

std::unique_ptr<QMimeData> naming(const QString& path)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

std::unique_ptr<QMimeData> holding(const QByteArray& png)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(u"image/png"_s, png);
    return data;
}

} // namespace

TEST_F(EditorPicturesFromOutside, APictureBeyondTheLimitsIsRefusedOnEveryRoadAsOpeningRefusesIt)
{
    using Bring = std::function<void(EditorPicturesFromOutside&, const QString& path, const QByteArray& data)>;
    struct Road {
        const char* name;
        bool namesTheFile; // else the picture came as data, with no file to name
        Bring bring;
    };
    const Road roads[] = {
        {"a dropped file", true, [](auto& f, const QString& path, auto&) { f.drop(*naming(path)); }},
        {"dropped image data", false, [](auto& f, auto&, const QByteArray& data) { f.drop(*holding(data)); }},
        {"a file pasted with Ctrl+V", true,
         [](auto& f, const QString& path, auto&) {
             QGuiApplication::clipboard()->setMimeData(naming(path).release());
             f.pressCtrlV();
         }},
        {"image data pasted with Ctrl+V", false,
         [](auto& f, auto&, const QByteArray& data) {
             QGuiApplication::clipboard()->setMimeData(holding(data).release());
             f.pressCtrlV();
         }},
        {"a file taken from the clipboard", true,
         [](auto& f, const QString& path, auto&) {
             QGuiApplication::clipboard()->setMimeData(naming(path).release());
             f.window->commands().trigger(C::addFromClipboard);
         }},
        {"image data taken from the clipboard", false,
         [](auto& f, auto&, const QByteArray& data) {
             QGuiApplication::clipboard()->setMimeData(holding(data).release());
             f.window->commands().trigger(C::addFromClipboard);
         }},
        {"Aggiungi immagine", true,
         [](auto& f, const QString& path, auto&) {
             f.host.imagesToAdd = {path};
             f.window->commands().trigger(C::addImageFromFile);
         }},
        {"a recent shot", true,
         [](auto& f, const QString& path, auto&) {
             f.window->commands().trigger(C::addRecentShot, {.tag = 0, .object = path});
         }},
    };
    std::vector<RefusedFile> pictures = refusedPictures();
    pictures.push_back(sparsePicture());
    for (const RefusedFile& picture : pictures) {
        const QString path = write(picture.name, picture.data);
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << road.name << ", " << picture.name.toStdString());
            open();
            const DocumentModel before = window->document().model();
            road.bring(*this, path, picture.data);

            QMessageBox* alert = nullptr;
            EXPECT_TRUE(waitUntil([&] { return (alert = shownAlert()) != nullptr; }, 5s)) << "told in an alert";
            if (alert) {
                if (road.namesTheFile) {
                    EXPECT_EQ(alert->text(), u"Impossibile aprire «%1»."_s.arg(picture.name));
                    EXPECT_EQ(alert->informativeText(), u"L'immagine è troppo grande. "_s + picture.limit + u'\n' +
                                                            QDir::toNativeSeparators(path));
                } else {
                    EXPECT_EQ(alert->text(), u"Impossibile aprire l'immagine perché è troppo grande."_s);
                    EXPECT_EQ(alert->informativeText(), picture.limit);
                }
                EXPECT_EQ(alert->parentWidget(), window.get()) << "over the editor";
                delete alert;
            }
            EXPECT_EQ(window->document().model(), before) << "nothing is added";
            EXPECT_FALSE(window->document().editor().history().canUndo());
            EXPECT_EQ(beeps, 0);
            window.reset();
        }
    }
}
