// The program meeting crafted files within the limits of what it reads: history files
// whose record or picture is huge or hostile, packages whose picture or styles are, and
// clipboard data of the same kinds, pictures beyond the limits pasted into an editor among
// them. Each is refused or handled with the interface thread answering the window
// manager's pings at once and the memory staying within bounds, measured through the
// running program.

#include "app/shell/startup/VorlixInUse.h"

#include "core/formats/PngChunks.h"
#include "core/model/AnnotationKind.h"
#include "support/OutsidePictures.h"
#include "support/desktop/InterfaceProbe.h"

#include <QUrl>
#include <QUuid>

#include <cstdio>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// The goal is an answer within 100 ms; the bound leaves room for a loaded machine, while
// the faults it guards against stalled for seconds.
constexpr auto longestAllowedWait = std::chrono::milliseconds(1000);
constexpr double allowedPeakAboveIdleMiB = 150;
constexpr double allowedKeptMiB = 40;

QByteArray pngSignature() { return QByteArray("\x89PNG\r\n\x1a\n", 8); }

QByteArray ihdr(quint32 width, quint32 height, char bitDepth, char colourType)
{
    QByteArray body;
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            body.append(char((v >> shift) & 0xff));
    body.append(bitDepth).append(colourType).append(QByteArray(3, '\0'));
    return PngChunks::chunk("IHDR", body);
}

// zlib data of `raw` (qCompress puts the length in front).
QByteArray zlib(const QByteArray& raw) { return qCompress(raw, 9).mid(4); }

// A 16384 × 16384 black-and-white picture in 33 KB: deflate packs 8 of its pixels a bit.
// Made once: compressing it takes a while.
QByteArray hugeBlankPicture()
{
    static const QByteArray picture = [] {
        constexpr quint32 side = 16384;
        const QByteArray raw(qsizetype(side) * (1 + side / 8), '\0');
        return pngSignature() + ihdr(side, side, 1, 0) + PngChunks::chunk("IDAT", zlib(raw)) +
               PngChunks::chunk("IEND", {});
    }();
    return picture;
}

// A small picture whose header carries `chunks` before its pixels.
QByteArray withHeaderChunks(const QByteArray& chunks)
{
    const QByteArray picture = VorlixInUse::quadrantsPng();
    constexpr qsizetype ihdrEnd = 8 + 25;
    return picture.left(ihdrEnd) + chunks + picture.mid(ihdrEnd);
}

// A history record of nearly 16 MiB: a real record's fields and a very long text.
QByteArray hugeRecord()
{
    const QByteArray text(16 * 1024 * 1024 - 4096, 'x');
    const QByteArray record = R"({"captureKind":"area","date":"2030-01-01T00:00:00Z","formatVersion":1,"id":")" +
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
                              R"(","pixelHeight":48,"pixelWidth":64,"pixelsPerPoint":1,"recognizedText":")" + text +
                              "\"}";
    return PngChunks::chunk("tEXt", "Description" + QByteArray(1, '\0') + record);
}

// Arrays nested `depth` deep, as JSON text.
QByteArray nestedArrays(qsizetype depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// A record of arrays nested 8 Mi deep, compressed to a few KB.
QByteArray nestedCompressedRecord()
{
    return PngChunks::chunk("zTXt", "Description" + QByteArray(2, '\0') + zlib(nestedArrays(8 << 20)));
}

QByteArray nestedPlainRecord()
{
    return PngChunks::chunk("tEXt", "Description" + QByteArray(1, '\0') + nestedArrays(8 << 20));
}

// 4000 small chunks before the pixels.
QByteArray manyChunks()
{
    QByteArray chunks;
    for (int i = 0; i < 4000; ++i)
        chunks += PngChunks::chunk("tEXt", "Comment" + QByteArray(1, '\0') + QByteArray::number(i));
    return chunks;
}

// Every numeric style value at a million points.
Style millionStyle(AnnotationKind kind)
{
    Style style = Style::defaults(kind);
    for (double* value : {&style.lineWidth, &style.fontSize, &style.filterIntensity, &style.cornerRadius,
                          &style.arrowHeadScale, &style.arrowTaper})
        *value = 1e6;
    return style;
}

struct Measured {
    InterfaceProbe::Figures figures;
    double idleMiB = 0;
    double keptMiB = 0; // resident a while after, above idle

    double peakAboveIdle() const { return figures.peakMiB - idleMiB; }
};

void report(const char* what, const Measured& m)
{
    std::printf("[figures] %s: longest wait %lld ms, peak %+.0f MiB over idle %.0f MiB, %+.0f MiB kept\n", what,
                static_cast<long long>(m.figures.longestWait.count()), m.peakAboveIdle(), m.idleMiB, m.keptMiB);
}

void expectWithinBounds(const Measured& m)
{
    EXPECT_GT(m.figures.answered, 0);
    EXPECT_LT(m.figures.longestWait, longestAllowedWait);
    EXPECT_LT(m.peakAboveIdle(), allowedPeakAboveIdleMiB);
    EXPECT_LT(m.keptMiB, allowedKeptMiB);
}

struct CraftedInput : VorlixInUse {
    // Starts the program and waits until it is idle in the tray: its start-up work done
    // and the memory it freed given back.
    ChildProcess startIdle()
    {
        ChildProcess app = startFirst();
        const TrayProbe tray;
        icon = tray.embeddedIconOf(app.pid()).value_or(0);
        // The program gives freed memory back two seconds after it starts.
        processEventsFor(2500ms);
        return app;
    }

    // Measures the program while `act` runs and until `done` holds, then a while longer
    // for work it left running.
    Measured measure(pid_t pid, const std::function<void()>& act, const std::function<bool()>& done)
    {
        Measured m;
        m.idleMiB = residentMiB(pid);
        InterfaceProbe probe(pid, icon);
        probe.start();
        act();
        EXPECT_TRUE(waitUntil(done, 240s)) << log().data();
        processEventsFor(1s);
        EXPECT_TRUE(waitUntil([&] { return probe.answering(); }, 240s));
        m.figures = probe.stop();
        processEventsFor(1s);
        m.keptMiB = residentMiB(pid) - m.idleMiB;
        return m;
    }

    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Right-clicks the tray icon.
    bool openTrayMenu() const
    {
        const std::optional<QRect> rect = TrayProbe().screenRect(icon);
        return rect && movePointer(rect->center().x(), rect->center().y()) && click(3);
    }

    static bool menuShown(pid_t pid, const QStringList& before)
    {
        for (const QString& id : visibleWindowsOf(pid))
            if (!before.contains(id))
                if (const std::optional<QRect> shown = windowGeometry(id); shown && shown->height() > 100)
                    return true;
        return false;
    }

    static bool windowShown(const QString& titlePattern)
    {
        return !visibleWindows({QStringLiteral("--name"), titlePattern}).isEmpty();
    }

    std::uint32_t icon = 0;
};

} // namespace

TEST_F(CraftedInput, HistoryFilesNeverStallTheTrayMenu)
{
    struct Case {
        const char* what;
        std::vector<QByteArray> files;
    };
    const QByteArray record = withHeaderChunks(hugeRecord());
    const QByteArray kinds[] = {record, withHeaderChunks(nestedCompressedRecord()),
                                withHeaderChunks(nestedPlainRecord()), withHeaderChunks(manyChunks()),
                                hugeBlankPicture()};
    std::vector<QByteArray> fifteen;
    for (int i = 0; i < 3; ++i)
        fifteen.insert(fifteen.end(), std::begin(kinds), std::end(kinds));
    const Case cases[] = {
        {"15 crafted history files", fifteen},
        {"a 16 MiB history record", {record}},
        {"a 16384 x 16384 picture in the history", {hugeBlankPicture()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildProcess app = startIdle();
        for (std::size_t i = 0; i < c.files.size(); ++i)
            writeFile(QDir(historyFolder).filePath(QStringLiteral("Vorlix crafted %1.png").arg(i)), c.files[i]);
        const QStringList before = visibleWindowsOf(app.pid());
        const Measured m = measure(
            app.pid(), [&] { ASSERT_TRUE(openTrayMenu()); }, [&] { return menuShown(app.pid(), before); });
        report(c.what, m);
        expectWithinBounds(m);
        sendKeys(QStringLiteral("Escape"));
        EXPECT_TRUE(app.isRunning());
        QDir(historyFolder).removeRecursively();
    }
}

TEST_F(CraftedInput, PackagesOpenOrAreRefusedWithoutStallingOrTakingGigabytes)
{
    std::vector<Annotation> annotations;
    for (const AnnotationKind kind : allCases<AnnotationKind>())
        annotations.push_back(Annotation::make(QUuid::createUuid(), kind, {{8, 8}, {40, 30}, {20, 40}},
                                               isTextual(kind) ? QStringLiteral("Testo") : QString(),
                                               millionStyle(kind)));
    struct Case {
        const char* what;
        QString package;
        QString title;
        bool opens; // else refused in an alert, as its picture is beyond the limits
    };
    const Case cases[] = {
        {"a package of a 16384 x 16384 picture",
         writeProject(QStringLiteral("Enorme.vorlix"), hugeBlankPicture(), {16384, 16384}), QStringLiteral("^Enorme"),
         false},
        {"a package with style values of a million",
         writeProject(QStringLiteral("Stili.vorlix"), quadrantsPng(), {64, 48}, annotations), QStringLiteral("^Stili"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildProcess app = startIdle();
        const QStringList before = visibleWindowsOf(app.pid());
        const auto answered = [&] {
            return c.opens ? windowShown(c.title) : visibleWindowsOf(app.pid()).size() > before.size();
        };
        const Measured m = measure(
            app.pid(), [&] { startLater({c.package}); }, answered);
        report(c.what, m);
        expectWithinBounds(m);
        EXPECT_EQ(windowShown(c.title), c.opens);
        EXPECT_TRUE(app.isRunning());
    }
}

TEST_F(CraftedInput, PastingCraftedDataNeverStallsTheEditor)
{
    struct Case {
        const char* what;
        QString type;
        QByteArray data;
    };
    const Case cases[] = {
        {"a 16384 x 16384 picture pasted", QStringLiteral("image/png"), hugeBlankPicture()},
        {"annotations nested 8 Mi deep pasted", QStringLiteral("application/x-org.vorlix.Vorlix.annotations"),
         nestedArrays(8 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString image = files.filePath(QStringLiteral("piccola.png"));
        writeFile(image, quadrantsPng());
        ChildProcess app = startIdle();
        startLater({image});
        ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
        const QString editor = visibleWindows({QStringLiteral("--name"), editorTitlePattern}).value(0);
        const ClipboardHolder clipboard(c.type, c.data);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
        processEventsFor(3s);
        const Measured m = measure(
            app.pid(), [&] { ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+v"))); }, [] { return true; });
        report(c.what, m);
        expectWithinBounds(m);
        EXPECT_TRUE(app.isRunning());
    }
}

// Pictures beyond the limits pasted into an editor, as a copied file or as image data: each is
// refused in an alert and adds nothing, so copying the whole picture and moving the pointer
// over the canvas afterwards cost what the small picture there costs.
TEST_F(CraftedInput, PicturesBeyondTheLimitsPastedIntoAnEditorAreRefusedInAnAlert)
{
    const QString image = files.filePath(QStringLiteral("piccola.png"));
    writeFile(image, quadrantsPng());
    struct Case {
        std::string what;
        QString type;
        QByteArray data;
    };
    std::vector<Case> cases;
    for (const RefusedFile& picture : refusedPictures()) {
        const QString path = files.filePath(picture.name);
        writeFile(path, picture.data);
        cases.push_back({picture.name.toStdString() + " as a copied file", QStringLiteral("text/uri-list"),
                         QUrl::fromLocalFile(path).toEncoded() + "\r\n"});
        cases.push_back({picture.name.toStdString() + " as image data", QStringLiteral("image/png"), picture.data});
    }
    ChildProcess app = startIdle();
    startLater({image});
    ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    const QString editor = visibleWindows({QStringLiteral("--name"), editorTitlePattern}).value(0);
    const std::optional<QRect> place = windowGeometry(editor);
    ASSERT_TRUE(place);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClipboardHolder clipboard(c.type, c.data);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
        const QStringList before = visibleWindowsOf(app.pid());
        QString alert;
        const auto alertShown = [&] {
            for (const QString& window : visibleWindowsOf(app.pid()))
                if (!before.contains(window))
                    alert = window;
            return !alert.isEmpty();
        };
        ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+v")));
        const bool told = waitUntil(alertShown, 10s);
        EXPECT_TRUE(told) << "the paste is refused in an alert";
        if (told) {
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), alert});
            ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
            ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(alert); }, 10s));
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
        }
        // The whole picture copied, then the pointer moved over the canvas.
        const Measured m = measure(
            app.pid(),
            [&] {
                ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+c")));
                processEventsFor(1s);
                for (int step = 0; step < 10; ++step) {
                    movePointer(place->center().x() - 100 + 20 * step, place->center().y());
                    processEventsFor(50ms);
                }
            },
            [] { return true; });
        report(c.what.c_str(), m);
        expectWithinBounds(m);
        EXPECT_TRUE(app.isRunning());
    }
}
