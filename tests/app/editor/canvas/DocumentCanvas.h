#pragma once
// A canvas shown over a project document that has one white panel of 400 × 300 points
// and a clean undo history, with settings of its own; beeps are counted. Pointer and key
// events are sent as the user's.

#include "CanvasInput.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"

#include "core/imaging/ImageCoding.h"

#include "support/CanvasOwnerHooks.h"
#include "support/EventLoopWaits.h"
#include "support/OutsidePictures.h"
#include "support/TestClipboard.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace vorlix::test {

inline QByteArray solidPng(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return *ImageCoding::encode(image, ImageType::png, 1, 0.9);
}

struct DocumentCanvas : testing::Test, CanvasInput {
    DocumentCanvas()
    {
        document.addImage(test::admitted(solidPng(Qt::white, 400, 300)), QStringLiteral("png"), 1,
                          QStringLiteral("Aggiungi"));
        document.resetHistory();
        view = std::make_unique<CanvasView>(document, settings, test::clipboard());
        view->canvas().setOwner(&owner);
        view->resize(700, 500);
        view->show();
        processEventsFor(std::chrono::milliseconds(20));
    }

    const DocumentEditor& editor() { return document.editor(); }
    // The names of the undo steps, most recent first, undoing them all and redoing them.
    std::vector<QString> undoNames()
    {
        std::vector<QString> names;
        while (editor().history().canUndo()) {
            names.push_back(editor().history().undoActionName());
            view->canvas().undo();
        }
        while (editor().history().canRedo())
            view->canvas().redo();
        return names;
    }

    int beeps = 0;
    Beeper::Override beeper{[this] { ++beeps; }};
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    ProjectDocument document{settings};
    CanvasOwnerHooks owner;
    std::unique_ptr<CanvasView> view;

private:
    CanvasView& inputView() override { return *view; }
};

} // namespace vorlix::test
