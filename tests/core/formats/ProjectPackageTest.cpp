/*
 * Tests the project package: Package::write saves a document and only the images it references
 * into a folder holding document.json and an images subfolder, and Package::read loads it back.
 * encodeDocument and decodeDocument are tested alone for the key order of the JSON text, the
 * upgrades applied to older format versions, the refusal of newer versions and DecodeError on
 * damaged text. Fixtures from PackageFixtures supply the sample document, image store, image ids
 * and file helpers. Damaged copies of a written package check which ReadError each kind of damage
 * gives.
 */
#include "core/formats/ProjectPackage.h"
#include "core/formats/ProjectPackageReader.h"
#include "core/formats/ProjectPackageWriter.h"

#include "PackageFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;
using namespace vorlix::test;
namespace Package = vorlix::ProjectPackage;

namespace {

// Runs `f` and returns the ReadError it throws; fails the test when it throws nothing.
Package::ReadError readErrorOf(const std::function<void()>& f)
{
    // Exceptions of any other type are not caught and reach gtest.
    try {
        f();
    } catch (const Package::ReadError& e) {
        return e;
    }
    ADD_FAILURE() << "no ReadError";
    // Returned after ADD_FAILURE only so the function has a value; the test has already failed.
    return Package::ReadError::missingDocument();
}

std::string documentText(std::int64_t version, const Json& extra = Json::object())
{
    // Builds text from an empty DocumentModel, then sets formatVersion and merges extra; update
    // overwrites keys already present, so extra can replace a valid field with a broken one.
    Json json = encodeJson(DocumentModel{});
    json["formatVersion"] = version;
    json.update(extra);
    return json.dump();
}

// Every object's keys in the order the text has them, checked to be sorted.
void expectKeysSorted(const nlohmann::ordered_json& value, const std::string& path = "")
{
    // previous starts empty, so the first key need only be non-empty; EXPECT_LT is strict, so a
    // repeated key fails too.
    if (value.is_object()) {
        std::string previous;
        for (auto it = value.begin(); it != value.end(); ++it) {
            EXPECT_LT(previous, it.key()) << "at " << path;
            previous = it.key();
            // Extends path with .key or [index] so a failure names where it occurred.
            expectKeysSorted(it.value(), path + "." + it.key());
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            expectKeysSorted(value[i], path + "[" + std::to_string(i) + "]");
    }
}

} // namespace

TEST(ProjectPackage, WrittenPackageReadsBackEqualWithOnlyTheUsedImages)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Progetto.vorlix");
    const DocumentModel document = sampleDocument();
    const ImageStore store = sampleStore();
    Package::write(document, store, folder);

    // Exactly these two entries, with no stray files.
    EXPECT_EQ(entries(folder), QStringList({"document.json", "images"}));
    const QStringList images = entries(folder + "/images");
    // Files are named by image id plus an extension whose case is kept, as JPG shows; the unused
    // image gets no file.
    EXPECT_EQ(images,
              QStringList({"00000000-0000-4000-8000-000000000101.png", "00000000-0000-4000-8000-000000000102.JPG",
                           "00000000-0000-4000-8000-000000000103.png"}));
    // The JPEG bytes are written unchanged, not re-encoded.
    EXPECT_EQ(readBytes(folder + "/images/" + images[1]), store.asset(secondImage)->data);

    const Package::Project project = Package::read(folder);
    EXPECT_EQ(project.document, document);
    for (const QUuid& id : {firstImage, secondImage, cursorImage})
        EXPECT_EQ(project.images.asset(id), store.asset(id));
    // Reading back loads only the written images, so the unused one is absent.
    EXPECT_FALSE(project.images.contains(unusedImage));
    EXPECT_FALSE(project.images.image(firstImage).isNull());
    EXPECT_EQ(entries(dir.path()), QStringList({"Progetto.vorlix"})); // nothing left beside it
}

TEST(ProjectPackage, DocumentTextIsIndentedWithSortedKeysAtEveryLevel)
{
    const QByteArray text = Package::encodeDocument(sampleDocument());
    // A brace, newline and two spaces of indent before the first key.
    EXPECT_TRUE(text.startsWith("{\n  \""));
    // ordered_json keeps keys in text order; plain nlohmann::json stores objects sorted, which
    // would let the check pass whatever the text's order.
    const auto parsed = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size());
    expectKeysSorted(parsed);
    EXPECT_EQ(Package::decodeDocument(text.toStdString()), sampleDocument());
}

TEST(ProjectPackage, PackageWithoutImagesHasAnEmptyImagesFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("vuoto.vorlix");
    // Even with no images the folder is created, and an empty document reads back equal.
    Package::write(DocumentModel{}, ImageStore{}, folder);
    EXPECT_EQ(entries(folder), QStringList({"document.json", "images"}));
    EXPECT_TRUE(entries(folder + "/images").isEmpty());
    EXPECT_EQ(Package::read(folder).document, DocumentModel{});
}

TEST(ProjectPackage, VersionOneClipsAnnotationsOfCroppedPanelsToTheCrop)
{
    DocumentModel old = sampleDocument();
    // Text written with formatVersion 1 makes decodeDocument run the version 1 upgrade.
    old.formatVersion = 1;
    old.panels[0].annotations.push_back(
        Annotation::make(uuid(20), AnnotationKind::rectangle, {{0, 0}, {1, 1}}, {}, std::nullopt, Rect(0, 0, 1, 1)));
    // The second panel has no crop, so its annotation's own clip must survive.
    old.panels[1].annotations[0].cropClip = Rect(0, 0, 3, 3); // no crop on this panel
    const DocumentModel read = Package::decodeDocument(Package::encodeDocument(old).toStdString());

    EXPECT_EQ(read.formatVersion, Package::currentFormatVersion);
    // Every annotation on the first panel, the added one included, ends with the same clip Rect(1,
    // 0, 2, 3).
    for (const Annotation& a : read.panels[0].annotations)
        EXPECT_EQ(a.cropClip, Rect(1, 0, 2, 3));
    EXPECT_EQ(read.panels[1].annotations[0].cropClip, Rect(0, 0, 3, 3));
    // Annotations on the canvas, outside any panel, get no clip.
    EXPECT_EQ(read.annotations[0].cropClip, std::nullopt);
    EXPECT_TRUE(read.annotations[0].style.lineDots); // version 1 also gets the version 2 step
}

TEST(ProjectPackage, VersionsBeforeThreeGiveEveryLineDottedEnds)
{
    // Version 3 is the first not upgraded; 0, 1 and 2 show each earlier version gets the step.
    for (std::int64_t version : {0, 1, 2, 3}) {
        SCOPED_TRACE(version);
        DocumentModel old = sampleDocument();
        old.formatVersion = version;
        old.panels[0].annotations.push_back(Annotation::make(uuid(21), AnnotationKind::line, {{0, 0}, {2, 2}}));
        // All three start with lineDots false so the upgrade is visible: only line annotations
        // turn true, and only below version 3.
        for (Annotation* a : {&old.panels[0].annotations[0], &old.panels[0].annotations[1], &old.annotations[0]})
            a->style.lineDots = false;
        const DocumentModel read = Package::decodeDocument(Package::encodeDocument(old).toStdString());

        const bool upgraded = version < 3;
        EXPECT_EQ(read.formatVersion, Package::currentFormatVersion);
        EXPECT_EQ(read.panels[0].annotations[1].style.lineDots, upgraded); // line on a panel
        EXPECT_EQ(read.annotations[0].style.lineDots, upgraded);           // line on the canvas
        EXPECT_FALSE(read.panels[0].annotations[0].style.lineDots);        // an arrow keeps its own
    }
}

TEST(ProjectPackage, DocumentWideStepNumbersBecomeNumberAnnotations)
{
    DocumentModel old = sampleDocument();
    // A document-wide showsStepNumbers is turned, on decoding, into one number annotation with
    // default number style appended to each panel, and the flag is cleared.
    old.showsStepNumbers = true;
    const DocumentModel read = Package::decodeDocument(Package::encodeDocument(old).toStdString());
    EXPECT_FALSE(read.showsStepNumbers);
    for (const Panel& panel : read.panels) {
        ASSERT_EQ(panel.annotations.size(), 2u);
        EXPECT_EQ(panel.annotations[1].kind, AnnotationKind::number);
        EXPECT_EQ(panel.annotations[1].style, Style::defaults(AnnotationKind::number));
    }

    old.showsStepNumbers = false;
    // With the flag off nothing is added and the document round-trips unchanged.
    EXPECT_EQ(Package::decodeDocument(Package::encodeDocument(old).toStdString()), old);
}

TEST(ProjectPackage, NewerFormatIsRefusedNamingItsNumberBeforeAnythingElseIsDecoded)
{
    const std::int64_t next = Package::currentFormatVersion + 1;
    // The panels value is broken; getting newerFormat rather than a DecodeError shows the version
    // is checked before any other field is decoded.
    const Package::ReadError newer = readErrorOf([&] {
        Package::decodeDocument(documentText(next, {{"panels", "rotto"}}));
    });
    EXPECT_EQ(newer, Package::ReadError::newerFormat(next));
    EXPECT_EQ(
        newer.errorDescription(),
        QStringLiteral("Il progetto è stato salvato con una versione più recente dell'app (formato %1).").arg(next));

    // 9000000000000 does not fit in 32 bits, yet the error names it exactly, so the version is
    // read as a 64-bit integer.
    const Package::ReadError huge = readErrorOf([] { Package::decodeDocument(R"({"formatVersion": 9000000000000})"); });
    EXPECT_EQ(huge, Package::ReadError::newerFormat(9'000'000'000'000));
}

TEST(ProjectPackage, DamagedDocumentTextFailsAsDecodingError)
{
    // 100000 nested arrays inside an otherwise valid document must fail as a DecodeError like the
    // plainly broken texts.
    std::string deep = R"({"formatVersion": 3, "x": )";
    deep += std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::string cases[] = {
        R"({"panels": []})",         // no version
        R"({"formatVersion": "3"})", // not a number
        R"({"formatVersion": 2.5})", // not a whole number
        R"({"formatVersion": 3, "panels": "x"})",
        R"([3])",
        "{\"formatVersion\": 3", // cut short
        deep,
    };
    for (const std::string& text : cases) {
        // Cut to 60 characters so the deep case does not flood the trace.
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_THROW(Package::decodeDocument(text), DecodeError);
    }
}

TEST(ProjectPackage, ErrorsCarryTheirItalianTexts)
{
    struct Case {
        Package::ReadError error;
        const char* text;
    };
    // what() returns the same Italian text as errorDescription, as UTF-8 bytes compared with the
    // literal.
    const Case cases[] = {
        {Package::ReadError::newerFormat(12),
         "Il progetto è stato salvato con una versione più recente dell'app (formato 12)."},
        {Package::ReadError::missingImage(firstImage), "Il progetto è danneggiato: manca un'immagine."},
        {Package::ReadError::missingDocument(), "Il progetto è danneggiato: manca il documento."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.text));
        EXPECT_STREQ(c.error.what(), c.text);
    }
    // missingImage keeps the id it names, and equality compares ids, so errors for two images
    // differ.
    EXPECT_EQ(Package::ReadError::missingImage(firstImage).imageID(), firstImage);
    EXPECT_NE(Package::ReadError::missingImage(firstImage), Package::ReadError::missingImage(secondImage));
}

TEST(ProjectPackage, WritingWithAnImageMissingFromTheStoreWritesNothing)
{
    QTemporaryDir dir;
    ImageStore store = sampleStore();
    // Holds every referenced image except the cursor image.
    ImageStore withoutCursor;
    for (const QUuid& id : {firstImage, secondImage})
        withoutCursor.add(*store.asset(id), id);
    const QString folder = dir.filePath("p.vorlix");

    // write reports the missing asset as a ReadError too, and throws before creating anything, so
    // the temporary directory stays empty.
    EXPECT_EQ(readErrorOf([&] { Package::write(sampleDocument(), withoutCursor, folder); }),
              Package::ReadError::missingImage(cursorImage));
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(ProjectPackage, DamagedPackagesGiveTheirErrors)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.vorlix");
    Package::write(sampleDocument(), sampleStore(), good);
    const QString secondFile = "/images/00000000-0000-4000-8000-000000000102.JPG";

    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        Package::ReadError expected;
    };
    // A document that is a folder counts as missing; with the images folder gone or replaced by a
    // file, the error names firstImage rather than the folder.
    const Case cases[] = {
        {"no document", [](const QString& f) { QFile::remove(f + "/document.json"); },
         Package::ReadError::missingDocument()},
        {"document is a folder",
         [](const QString& f) {
             QFile::remove(f + "/document.json");
             QDir(f).mkdir("document.json");
         },
         Package::ReadError::missingDocument()},
        {"an image gone", [&](const QString& f) { QFile::remove(f + secondFile); },
         Package::ReadError::missingImage(secondImage)},
        {"images folder gone", [](const QString& f) { QDir(f + "/images").removeRecursively(); },
         Package::ReadError::missingImage(firstImage)},
        {"images is a file",
         [](const QString& f) {
             QDir(f + "/images").removeRecursively();
             writeBytes(f + "/images", "x");
         },
         Package::ReadError::missingImage(firstImage)},
    };
    // Each case copies the good package into a folder named after the case and damages only that
    // copy, so cases do not affect each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(folder + "/images"));
        QFile::copy(good + "/document.json", folder + "/document.json");
        for (const QString& image : entries(good + "/images"))
            QFile::copy(good + "/images/" + image, folder + "/images/" + image);
        c.damage(folder);
        EXPECT_EQ(readErrorOf([&] { Package::read(folder); }), c.expected);
    }
    // A folder that does not exist reads as missing its document.
    EXPECT_EQ(readErrorOf([&] { Package::read(dir.filePath("nowhere")); }), Package::ReadError::missingDocument());
}
