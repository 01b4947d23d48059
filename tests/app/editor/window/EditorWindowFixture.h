#pragma once
// An editor window built by its constructor and shown, over a document of blue pictures:
// settings in memory, a host that records what the window asks of it, beeps counted, and
// a temporary folder for files the test hands the window.

#include "app/editor/window/EditorWindow.h"
#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vorlix::test {

struct EditorWindowFixture : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    QTemporaryDir folder;
    RecordingEditorHost host{settings};
    int beeps = 0;
    Beeper::Override beeper{[this] { ++beeps; }};
    std::unique_ptr<EditorWindow> window;

    ~EditorWindowFixture() override
    {
        window.reset();
        QGuiApplication::clipboard()->clear();
    }

    // A window of 900 x 700 on `panels` pictures, the i-th (120 + 40 i) x 80 pixels, with
    // nothing to undo; saving it asks for no place.
    void open(int panels)
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        for (int i = 0; i < panels; ++i)
            document->addImage(admitted(pngOf(filledImage(120 + 40 * i, 80, Qt::blue))), "png", 1.0,
                               "Aggiungi immagine");
        document->resetHistory();
        window = std::make_unique<EditorWindow>(std::move(document), settings, host,
                                                [](ProjectDocument&, auto done) { done(std::nullopt); });
        window->resize(900, 700);
        window->show();
        QCoreApplication::processEvents();
    }
};

} // namespace vorlix::test
