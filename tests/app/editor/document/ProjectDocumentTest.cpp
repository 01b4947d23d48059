// The project document: its empty start, saving and opening packages, the edited state,
// names, the window-frame look and added images.

#include "app/editor/document/ProjectDocument.h"
#include "app/support/ExportSettings.h"

#include "DocumentFixtures.h"

#include "app/support/Beeper.h"
#include "app/support/Pasteboard.h"

#include "core/document/PanelComposition.h"
#include "core/formats/PackageFileSystem.h"
#include "core/formats/ProjectPackage.h"
#include "core/model/PanelGeometry.h"

#include "support/EventLoopWaits.h"
#include "support/FaultyFileSystem.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/SavedProjects.h"
#include "support/TestClipboard.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cerrno>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// Adds one arrow as its own undoable step named "Aggiungi freccia"; the default id is fresh on
// each call, so repeated arrows never share an id.
void addArrow(ProjectDocument& document, const QUuid& id = QUuid::createUuid())
{
    document.change(u"Aggiungi freccia"_s, [&](DocumentModel& doc) {
        doc.annotations.push_back(Annotation::make(id, AnnotationKind::arrow, {{0, 0}, {30, 20}}));
    });
}

// Opens a package and records any error as a test failure, returning null, so each caller asserts
// on the pointer before using it.
std::unique_ptr<ProjectDocument> opened(const QString& path, Settings& settings)
{
    auto result = ProjectDocument::open(path, settings);
    if (auto* error = std::get_if<QString>(&result)) {
        ADD_FAILURE() << error->toStdString();
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<ProjectDocument>>(result));
}

} // namespace

TEST_F(DocumentTest, ANewDocumentHoldsTheEmptyModelAndIsNotEdited)
{
    // The empty start: current format version, transparent background, a vertical layout with
    // spacing 24 and the lightning cut mark, with everything else default.
    DocumentModel expected;
    expected.formatVersion = DocumentModel::currentFormatVersion;
    expected.background = TransparentBackground{};
    expected.layout = PanelLayout{PanelLayout::Mode::vertical, 24};
    expected.cutMark = CutMark::lightning;
    EXPECT_EQ(document.model(), expected);
    EXPECT_FALSE(document.isEdited());
    EXPECT_FALSE(document.filePath());
    EXPECT_FALSE(document.editor().history().canUndo());
    EXPECT_FALSE(document.sourceAppName);
    // The creation time is taken when the document is made, so it lies within a few seconds of
    // now.
    EXPECT_LE(std::abs(document.createdAt.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(DocumentTest, SavedThenOpenedGivesTheSameModelAndTheSameImageBytes)
{
    // A JPEG carrying EXIF orientation, to show its bytes come back exactly as given, tag
    // included.
    const QByteArray jpeg = withExifOrientation(*ImageCoding::encode(cornerImage(6, 4), ImageType::jpeg, 1, 0.8), 6);
    document.addImage(test::admitted(solidPng(Qt::red, 20, 10, 2)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    document.addImage(test::admitted(jpeg), u"jpeg"_s, std::nullopt, u"Aggiungi immagine"_s);
    addArrow(document);
    ASSERT_TRUE(document.isEdited());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"Lavoro.vorlix"_s);
    // Saving to a first path should change the file path exactly once.
    QSignalSpy pathChanges(&document, &ProjectDocument::filePathChanged);
    ASSERT_EQ(savedAs(document, path), std::nullopt);
    EXPECT_FALSE(document.isEdited());
    EXPECT_EQ(document.filePath(), path);
    EXPECT_EQ(pathChanges.count(), 1);

    // Opening accepts either the package folder or the document.json inside it; both give the
    // package path as the file.
    for (const QString& openPath : {path, path + u"/document.json"_s}) {
        SCOPED_TRACE(openPath.toStdString());
        const std::unique_ptr<ProjectDocument> copy = opened(openPath, settings);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->model(), document.model());
        EXPECT_EQ(copy->filePath(), path);
        EXPECT_FALSE(copy->isEdited());
        EXPECT_FALSE(copy->editor().history().canUndo());
        ASSERT_EQ(copy->model().panels.size(), 2u);
        for (const Panel& panel : copy->model().panels)
            EXPECT_EQ(copy->images().asset(panel.imageID), document.images().asset(panel.imageID));
        // The JPEG is stored as it was given, not re-encoded.
        EXPECT_EQ(copy->images().asset(copy->model().panels[1].imageID)->data, jpeg);
    }
}

TEST_F(DocumentTest, AFailedSaveLeavesThePreviousPackageAndTheDocumentAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.vorlix"_s);
    document.addImage(test::admitted(solidPng(Qt::green, 8, 8)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    {
        // Nowhere to save yet: refused, and never in the working folder (here a spare one).
        QTemporaryDir spare;
        // The working folder is switched to a spare one so that an empty path written relative to
        // it would show up there; it is restored before the checks.
        const QString working = QDir::currentPath();
        QDir::setCurrent(spare.path());
        EXPECT_NE(savedAs(document, u""_s), std::nullopt);
        QDir::setCurrent(working);
        EXPECT_TRUE(QDir(spare.path()).isEmpty());
        EXPECT_FALSE(document.filePath());
        EXPECT_TRUE(document.isEdited());
    }
    ASSERT_EQ(savedAs(document, path), std::nullopt);
    const DocumentModel saved = document.model();

    // Each round puts the file-system fault one step further into the save; the loop ends with the
    // first round whose save finishes without reaching it.
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        ProjectDocument changed(settings);
        // A fresh document read from the saved package, so each round starts from the same state
        // on disk.
        ASSERT_EQ(changed.read(path), std::nullopt);
        addArrow(changed);
        const DocumentModel edited = changed.model();

        FaultyFileSystem fileSystem(failAt);
        const std::optional<QString> error = savedAs(changed, path, fileSystem);
        const std::unique_ptr<ProjectDocument> onDisk = opened(path, settings);
        ASSERT_TRUE(onDisk);
        // Once the fault lies past every step, the save succeeds and the edited model is on disk.
        if (!fileSystem.reachedFault()) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(onDisk->model(), edited);
            break;
        }
        // A reported failure must leave the old package readable on disk and the document still
        // edited with its changes.
        if (error) {
            EXPECT_TRUE(error->startsWith(u"Impossibile salvare il progetto: "_s)) << error->toStdString();
            EXPECT_EQ(onDisk->model(), saved);
            EXPECT_TRUE(changed.isEdited());
            EXPECT_EQ(changed.model(), edited);
        } else {
            // A failure after the new package is in place (tidying up) is no failed save.
            EXPECT_EQ(onDisk->model(), edited);
            EXPECT_FALSE(changed.isEdited());
        }
        // Writes the original package back so the next round's read starts from `saved`.
        ASSERT_EQ(savedAs(document, path), std::nullopt); // the old package back for the next step
    }
}

// A save writes the document as it was when it began, on the work pool: the call returns
// while the file system holds the write, changes made meanwhile stay unsaved, undoing them
// comes back to what was saved, and a step after undoing past it leaves nothing saved.
TEST_F(DocumentTest, ASaveRunsAsideAndMarksSavedTheStateItBeganWith)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.vorlix"_s);
    document.addImage(test::admitted(solidPng(Qt::green, 8, 8)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    addArrow(document);
    const DocumentModel atStart = document.model();

    // Holds the write so the document can be changed while its save is still running.
    HeldFileSystem fileSystem;
    // The outer optional stays empty until the save ends; the inner one is empty on success and
    // holds the message on failure.
    std::optional<std::optional<QString>> ended;
    document.saveAs(
        path, [&](std::optional<QString> error) { ended = std::move(error); }, fileSystem);
    ASSERT_TRUE(waitUntil([&] { return fileSystem.holding(); })) << "the save never wrote";
    EXPECT_FALSE(ended);
    EXPECT_TRUE(document.isSaving());
    // Made while the save is held, so it must not be in the written package.
    addArrow(document);
    fileSystem.release();
    ASSERT_TRUE(waitUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, std::nullopt);
    EXPECT_FALSE(document.isSaving());
    EXPECT_EQ(document.filePath(), path);
    EXPECT_TRUE(document.isEdited()) << "the arrow added while saving was not saved";
    // What is on disk is the model as it was when the save began.
    EXPECT_EQ(opened(path, settings)->model(), atStart);

    // Undoing the arrow made during the save returns to the saved step, so the document reads
    // unedited.
    canvas().undo();
    EXPECT_FALSE(document.isEdited());
    canvas().redo();
    EXPECT_TRUE(document.isEdited());
    // Two undos go past the saved step; the new arrow drops the redo steps, so the saved state can
    // no longer be reached.
    canvas().undo();
    canvas().undo();
    addArrow(document);
    canvas().undo();
    EXPECT_TRUE(document.isEdited()) << "the saved state is no longer in the history";
}

// A save asked for while another runs starts once it has ended, with the document as it
// is then; one asked for after the document has gone is still written whole.
TEST_F(DocumentTest, SavesRunInTurnAndOutliveTheDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.vorlix"_s);
    document.addImage(test::admitted(solidPng(Qt::green, 8, 8)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    HeldFileSystem fileSystem;
    std::vector<std::optional<QString>> ended;
    document.saveAs(
        path, [&](std::optional<QString> error) { ended.push_back(std::move(error)); }, fileSystem);
    ASSERT_TRUE(waitUntil([&] { return fileSystem.holding(); }));
    addArrow(document);
    // Asked for while the first save is held, so it runs only after that one ends and writes the
    // document with the new arrow.
    document.saveAs(path, [&](std::optional<QString> error) { ended.push_back(std::move(error)); });
    fileSystem.release();
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 2; }));
    // Both saves report success, in the order they were asked for.
    EXPECT_EQ(ended, (std::vector<std::optional<QString>>{std::nullopt, std::nullopt}));
    EXPECT_FALSE(document.isEdited());
    EXPECT_EQ(opened(path, settings)->model(), document.model());

    auto going = std::make_unique<ProjectDocument>(settings);
    going->addImage(test::admitted(solidPng(Qt::red, 8, 8)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    addArrow(*going);
    const DocumentModel model = going->model();
    const QString other = dir.filePath(u"altro.vorlix"_s);
    bool told = false;
    // The completion belongs to a document about to be destroyed, so it must never be called.
    going->saveAs(other, [&](std::optional<QString>) { told = true; });
    going.reset();
    // The package's document.json appearing shows the write went ahead after the document had
    // gone; a little more event time lets any late completion arrive.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(other + u"/document.json"_s); }));
    processEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(opened(other, settings)->model(), model);
    EXPECT_FALSE(told);
}

TEST_F(DocumentTest, AnUnreadablePackageGivesTheItalianReasonAndChangesNothing)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(u"buono.vorlix"_s);
    addArrow(document);
    ASSERT_EQ(savedAs(document, saved), std::nullopt);
    // A second arrow after the save keeps the document edited, so a failed read can be seen to
    // change nothing.
    addArrow(document);
    const DocumentModel before = document.model();

    // Makes a package folder with the given document.json, or with none when the JSON is null.
    const auto packageWith = [&](const QString& name, const QByteArray& json) {
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        if (!json.isNull()) {
            QFile file(folder + u"/document.json"_s);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(json);
        }
        return folder;
    };
    // The version just beyond what this build reads.
    const std::int64_t next = DocumentModel::currentFormatVersion + 1;
    QByteArray newer = ProjectPackage::encodeDocument(DocumentModel{});
    // Rewrites the encoded version to the next one; the replacement only matches if the empty
    // model encodes the current version in exactly this text.
    newer.replace("\"formatVersion\": " + QByteArray::number(next - 1),
                  "\"formatVersion\": " + QByteArray::number(next));
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {dir.filePath(u"assente.vorlix"_s), u"Il progetto è danneggiato: manca il documento."_s},
        {packageWith(u"vuoto.vorlix"_s, {}), u"Il progetto è danneggiato: manca il documento."_s},
        {packageWith(u"nuovo.vorlix"_s, newer),
         u"Il progetto è stato salvato con una versione più recente dell'app (formato %1)."_s.arg(next)},
        {packageWith(u"rotto.vorlix"_s, "{\"formatVersion\": 3, \"panels\": ["),
         u"Il progetto è danneggiato: il documento non è leggibile."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto result = ProjectDocument::open(c.path, settings);
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        EXPECT_EQ(std::get<QString>(result), c.error);

        // Reading a bad package into a live document fails with the same reason and leaves its
        // model, file, edited state and history alone.
        EXPECT_EQ(document.read(c.path), c.error);
        EXPECT_EQ(document.model(), before);
        EXPECT_EQ(document.filePath(), saved);
        EXPECT_TRUE(document.isEdited());
        EXPECT_TRUE(document.editor().history().canUndo());
    }
}

TEST_F(DocumentTest, TheEditedStateFollowsUndoRedoAndSave)
{
    // Records every editedChanged value; signalled() hands them over and clears the spy, so each
    // check sees only what happened since the last.
    QSignalSpy changes(&document, &ProjectDocument::editedChanged);
    const auto signalled = [&] {
        std::vector<bool> values;
        for (const QList<QVariant>& args : changes)
            values.push_back(args.at(0).toBool());
        changes.clear();
        return values;
    };
    addArrow(document);
    addArrow(document);
    EXPECT_TRUE(document.isEdited());
    // Two steps give a single signal: it fires only when the edited state actually changes.
    EXPECT_EQ(signalled(), std::vector<bool>{true});

    canvas().undo();
    EXPECT_TRUE(document.isEdited()) << "one step is still done";
    canvas().undo();
    EXPECT_FALSE(document.isEdited());
    canvas().redo();
    EXPECT_TRUE(document.isEdited());
    EXPECT_EQ(signalled(), (std::vector<bool>{false, true}));

    QTemporaryDir dir;
    // Saving makes the current step the saved one.
    ASSERT_EQ(savedAs(document, dir.filePath(u"p.vorlix"_s)), std::nullopt);
    EXPECT_FALSE(document.isEdited());
    canvas().undo();
    EXPECT_TRUE(document.isEdited());
    canvas().redo();
    // Redo returns to the saved step, so the document reads unedited again.
    EXPECT_FALSE(document.isEdited()) << "back at the saved step";
    EXPECT_EQ(signalled(), (std::vector<bool>{false, true, false}));

    // A new change after undoing past the save can never come back to it.
    canvas().undo();
    addArrow(document);
    canvas().undo();
    EXPECT_TRUE(document.isEdited());
}

TEST_F(DocumentTest, NamesFollowTheTemplatesUntilSavedThenTheFileName)
{
    settings.set(setting::filenameTemplate, FilenameTemplate{u"Progetto {app} {data}"_s});
    settings.set(setting::imageFilenameTemplate, FilenameTemplate{u"Scatto {data} {ora}"_s});
    // A fixed creation time, so the date and time fields render predictably.
    document.createdAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::systemTimeZone());
    document.sourceAppName = u"Terminale"_s;
    EXPECT_EQ(document.displayName(), u"Progetto Terminale 2026-03-04"_s);
    EXPECT_EQ(document.imageName(), u"Scatto 2026-03-04 05.06.07"_s);

    // Read again on every call.
    settings.set(setting::imageFilenameTemplate, FilenameTemplate{u"{app}"_s});
    EXPECT_EQ(document.imageName(), u"Terminale"_s);

    QTemporaryDir dir;
    ASSERT_EQ(savedAs(document, dir.filePath(u"Mio lavoro.v2.vorlix"_s)), std::nullopt);
    // Once saved, both names are the file name without ".vorlix"; the inner ".v2" is kept.
    EXPECT_EQ(document.displayName(), u"Mio lavoro.v2"_s);
    EXPECT_EQ(document.imageName(), u"Mio lavoro.v2"_s);
}

TEST_F(DocumentTest, TheWindowFrameLookKeepsTheContentAndLeavesNothingToUndo)
{
    document.addImage(test::admitted(solidPng(Qt::blue, 10, 10)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    DocumentModel expected = document.model();
    // The window-frame look: padding 40, a panel shadow and a corner radius of 12, with the
    // content unchanged.
    expected.padding = 40;
    expected.panelShadow = true;
    expected.panelCornerRadius = 12;
    document.applyWindowFrame();
    EXPECT_EQ(document.model(), expected);
    // The look is applied outside the history, so there is nothing to undo.
    EXPECT_FALSE(document.editor().history().canUndo());

    // Later changes are recorded as usual.
    addArrow(document);
    // Undo takes away only the arrow; the look stays.
    canvas().undo();
    EXPECT_EQ(document.model(), expected);
}

// The look taken while a canvas shows the document and a rectangle is being drawn: the
// canvas goes on reading the document's one editor, the drag is kept in the document
// first, and its next moves change nothing.
TEST_F(DocumentTest, TheWindowFrameLookUnderAShownCanvasKeepsItsEditorAndTheDragUnderWay)
{
    document.addImage(test::admitted(solidPng(Qt::blue, 200, 120)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    Canvas& shown = canvas();
    const DocumentEditor* editor = &document.editor();
    shown.setTool(Tool::rectangle);
    const Point corner = frame(document.model().panels[0]).origin + Point{10, 10};
    // Presses with a click count of 1 and drags twice, so a rectangle drag is under way when the
    // look is applied.
    shown.press(corner, {}, 1);
    shown.drag(corner + Point{30, 20}, {});
    shown.drag(corner + Point{60, 40}, {});
    ASSERT_TRUE(document.editor().isInteracting());

    // Applying the look ends the drag first, keeping the rectangle drawn so far in the document,
    // then applies the look, all without a history step.
    document.applyWindowFrame();
    ASSERT_EQ(&shown.editor(), &document.editor()) << "the canvas reads the document's editor";
    EXPECT_EQ(&document.editor(), editor);
    EXPECT_FALSE(document.editor().isInteracting());
    EXPECT_FALSE(shown.isDragging());
    const DocumentModel framed = document.model();
    EXPECT_EQ(framed.padding, 40);
    EXPECT_EQ(framed.panels[0].annotations.size(), 1u) << "the rectangle drawn so far";
    EXPECT_EQ(shown.displayModel(), framed);
    EXPECT_FALSE(document.editor().history().canUndo());

    // Moves and a release after the drag was taken over change neither the model nor the history.
    shown.drag(corner + Point{90, 60}, {});
    shown.release();
    EXPECT_EQ(document.model(), framed);
    EXPECT_FALSE(document.editor().history().canUndo());
}

// A window that closes while a rectangle is being drawn leaves the rectangle as its step,
// and nothing that would call into its canvas when the document changes later.
TEST_F(DocumentTest, ACanvasThatGoesDuringADragLeavesItsWorkAsAStep)
{
    document.addImage(test::admitted(solidPng(Qt::blue, 200, 120)), u"png"_s, std::nullopt, u"Aggiungi immagine"_s);
    {
        // The view lives only inside this block, so it is destroyed while its drag is still under
        // way.
        CanvasView shown(document, settings, test::clipboard());
        shown.canvas().setTool(Tool::rectangle);
        const Point corner = frame(document.model().panels[0]).origin + Point{10, 10};
        shown.canvas().press(corner, {}, 1);
        shown.canvas().drag(corner + Point{60, 40}, {});
        ASSERT_TRUE(document.editor().isInteracting());
    }
    // Destroying the view ended the drag and recorded the rectangle as the last step.
    EXPECT_FALSE(document.editor().isInteracting());
    EXPECT_EQ(document.editor().history().undoActionName(), u"Disegna rettangolo"_s);
    // A later change must not call into the destroyed canvas; the arrow goes to the document's
    // annotations, the rectangle stays in its panel.
    addArrow(document);
    EXPECT_EQ(document.model().panels[0].annotations.size(), 1u);
    EXPECT_EQ(document.model().annotations.size(), 1u);
}

TEST_F(DocumentTest, AnAddedImageIsOneStepWithItsBytesKeptAndItsOrientationRead)
{
    QSignalSpy added(&document, &ProjectDocument::imageAdded);
    const QByteArray jpeg = withExifOrientation(*ImageCoding::encode(cornerImage(6, 4), ImageType::jpeg, 1, 0.8), 6);
    struct Case {
        QByteArray data;
        std::optional<double> pixelsPerPoint;
        double expectedDensity;
        PanelOrientation expectedOrientation;
    };
    // An explicit density overrides the file's; a NaN one gives 1 here, which the file's own
    // density also is; the JPEG's EXIF orientation 6 is read as PanelOrientation{1, false}.
    const Case cases[] = {
        {solidPng(Qt::red, 20, 10, 2), std::nullopt, 2, PanelOrientation::identity()},
        {solidPng(Qt::red, 20, 10, 2), 1, 1, PanelOrientation::identity()},
        {solidPng(Qt::red, 20, 10), std::nan(""), 1, PanelOrientation::identity()},
        {jpeg, std::nullopt, 1, PanelOrientation{1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedDensity);
        added.clear();
        const std::size_t before = document.model().panels.size();
        // Every case is added with the "jpeg" extension, and the asset is stored with exactly
        // those bytes and that extension.
        document.addImage(test::admitted(c.data), u"jpeg"_s, c.pixelsPerPoint, u"Incolla"_s);
        ASSERT_EQ(document.model().panels.size(), before + 1);
        const Panel& panel = document.model().panels.back();
        EXPECT_EQ(panel.pixelsPerPoint, c.expectedDensity);
        EXPECT_EQ(panel.orientation, c.expectedOrientation);
        EXPECT_EQ(document.images().asset(panel.imageID), (ImageAsset{c.data, u"jpeg"_s}));
        EXPECT_EQ(document.editor().history().undoActionName(), u"Incolla"_s);
        EXPECT_EQ(added.count(), 1);
    }

    // Undo removes only the panel added last, leaving the others.
    canvas().undo();
    EXPECT_EQ(document.model().panels.size(), std::size(cases) - 1);
}

TEST_F(DocumentTest, APastedImageIsAddedAsPngAtThePastedDensity)
{
    QMimeData dense;
    dense.setData(u"image/png"_s, solidPng(Qt::red, 30, 20, 2));
    // Adding a pasted picture is a coroutine; QCoro::waitFor runs the event loop until it
    // finishes.
    ASSERT_TRUE(QCoro::waitFor(document.addPasted(*readPasted(dense), nullptr)));
    const Panel& panel = document.model().panels.back();
    EXPECT_EQ(panel.pixelsPerPoint, 2);
    EXPECT_EQ(panel.pixelSize, (Size{30, 20}));
    const std::optional<ImageAsset> asset = document.images().asset(panel.imageID);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->fileExtension, u"png"_s);
    // The panel's two pixels per point are written into the PNG as 2 × 72 = 144 dots per inch.
    EXPECT_EQ(ImageCoding::dotsPerInch(asset->data), 144);
    EXPECT_EQ(document.editor().history().undoActionName(), u"Aggiungi immagine"_s);

    QMimeData text;
    text.setText(u"ciao"_s);
    EXPECT_FALSE(readPasted(text)) << "text offers nothing to add";
}

TEST_F(DocumentTest, CopyingPutsTheRenderedPictureOnTheClipboardOrBeeps)
{
    int beeps = 0;
    // Counts beeps instead of sounding them, for as long as the override lives.
    Beeper::Override countBeeps{[&] { ++beeps; }};
    // A known text, so an empty document's refusal can be seen to leave the clipboard alone.
    QGuiApplication::clipboard()->setText(u"prima"_s);
    document.copyImageToPasteboard(test::clipboard(), nullptr);
    EXPECT_EQ(beeps, 1) << "an empty document has no picture";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"prima"_s);

    document.addImage(test::admitted(solidPng(QColor(10, 200, 30), 12, 8, 2)), u"png"_s, std::nullopt, u"Incolla"_s);
    document.copyImageToPasteboard(test::clipboard(), nullptr);
    // Copying encodes asynchronously; the text disappears once the picture has replaced it on the
    // clipboard.
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text().isEmpty(); })) << "encoded meanwhile";
    EXPECT_EQ(beeps, 1);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    const QByteArray png = copied->data(QString::fromLatin1(Pasteboard::pngType));
    const QImage picture = ImageCoding::decode(png);
    // 12×8 pixels at 2 per point are copied at native density, one picture pixel per panel pixel.
    EXPECT_EQ(picture.size(), QSize(12, 8)) << "native density: the panel's own pixels";
    EXPECT_EQ(picture.pixelColor(6, 4), QColor(10, 200, 30));
    EXPECT_EQ(ImageCoding::dotsPerInch(png), 144);
    // The clipboard's PNG is byte for byte what exporting with the picture options gives.
    EXPECT_EQ(png, document.exportData(ProjectDocument::pictureOptions()));

    ExportOptions jpeg;
    jpeg.format = {ImageType::jpeg, 0.5};
    const std::optional<QByteArray> exported = document.exportData(jpeg);
    ASSERT_TRUE(exported);
    EXPECT_TRUE(exported->startsWith("\xff\xd8"));
    // The panel is 12×8 pixels at 2 per point, so 6×4 points, and normal size exports one pixel a
    // point: 6×4.
    EXPECT_EQ(ImageCoding::decode(*exported).size(), QSize(6, 4)) << "normal size: one pixel a point";
}
