/*
 * Checks GuideExporter, which turns a document's panels into numbered steps and writes them either
 * as a Markdown file with one PNG per step in a folder, or as an A4 PDF. Steps come from
 * GuideExporter::steps or are built by step() and Pictured, whose StepRows callback cuts any range
 * of rows from a whole picture and answers a null picture with nothing, as a step that cannot be
 * made. Layout is checked on pdfLayout's blocks; the PDF itself is written into a temporary folder
 * by PdfFile and read back through the poppler tools pdfinfo, pdfimages, pdftoppm and pdftotext,
 * which must be on the search path. Folder writing is checked on the files left on disk, errors
 * that stop it included.
 */
#include "core/imaging/GuideExporter.h"

#include "core/imaging/Exporter.h"
#include "core/imaging/ImageCoding.h"
#include "support/RenderFixtures.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace vorlix;
using namespace vorlix::test;
using GuideExporter::PdfBlock;
using GuideExporter::Step;
using GuideExporter::StepRows;

namespace {

// The bytes of a file made aside; nothing when none was made.
std::optional<QByteArray> bytesOf(const std::unique_ptr<ByteSpool>& spool)
{
    // A null spool means nothing was made, and it becomes an absent value that tests can ASSERT
    // on.
    return spool ? spool->bytes() : std::nullopt;
}

// Pixels that any lossy coding would change.
QImage noiseImage(int w, int h, unsigned seed)
{
    // A fixed seed gives the same pixels on each run; noise makes any lossy encoding show up in
    // exact comparisons.
    std::mt19937 random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(random() & 0xff, random() & 0xff, random() & 0xff));
    return image;
}

// The step's area is `pixels` placed at the origin; the defaults give a 40 × 20 picture at one
// pixel per point.
Step step(std::int64_t number, std::optional<QString> caption = std::nullopt, QSize pixels = {40, 20},
          double pixelsPerPoint = 1)
{
    return Step{number, std::move(caption), QRect(QPoint(), pixels), pixelsPerPoint};
}

// Steps whose pictures are given whole, and their rows cut from them.
struct Pictured {
    std::vector<Step> steps;
    std::map<std::int64_t, QImage> pictures; // by step number; a null one cannot be made

    // Adds a step sized to the picture and keeps a premultiplied ARGB32 copy of the picture under
    // its number; returning itself lets calls chain.
    Pictured& add(std::int64_t number, std::optional<QString> caption, const QImage& picture, double pixelsPerPoint = 1)
    {
        steps.push_back(step(number, std::move(caption), picture.size(), pixelsPerPoint));
        pictures[number] = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return *this;
    }

    StepRows rows() const
    {
        // The callback captures a copy of the map when rows() is called, so changing pictures
        // afterwards has no effect; the null-picture test changes it first.
        return [pictures = pictures](const Step& step, int first, int end) -> std::optional<QImage> {
            const QImage& picture = pictures.at(step.number);
            // A null picture is answered with nothing, which callers treat as rows that cannot be
            // made.
            if (picture.isNull())
                return std::nullopt;
            // Rows from first up to end, tagged sRGB to match the renderer's output.
            QImage rows = picture.copy(0, first, picture.width(), end - first);
            rows.setColorSpace(QColorSpace::SRgb);
            return rows;
        };
    }

    // Looks the picture up by the number of the step at `index`, not by the index itself.
    const QImage& picture(std::size_t index) const { return pictures.at(steps[index].number); }
};

// An unreadable file reads as an empty string, so comparisons fail instead of the test stopping.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs a poppler tool and gives its standard output.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that runs longer than 30 s, crashes or exits non-zero becomes a test failure carrying
    // its error output, and the caller gets an empty string.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A PDF written into a temporary folder, with what pdfinfo and pdfimages report.
struct PdfFile {
    QTemporaryDir dir;
    QString path;

    // dir is declared before path, so the folder exists when path is built inside it; the PDF is
    // written at once and goes away with the temporary folder.
    explicit PdfFile(const QByteArray& data) : path(dir.filePath(QStringLiteral("guida.pdf")))
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // pdfinfo's "Key: value" lines, with the size of every page as "Page N size".
    std::map<QString, QString> info() const
    {
        std::map<QString, QString> fields;
        // Pages 1 to 999 are requested so that pdfinfo prints a size line for each page, which the
        // A4 check reads as "Page N size".
        const QString text = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("999"), path});
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(u':');
            // Each line is split at its first colon, with the key simplified so padding does not
            // matter; a line with no key before a colon is skipped.
            if (colon > 0)
                fields[line.left(colon).simplified()] = line.mid(colon + 1).trimmed();
        }
        return fields;
    }

    struct Image {
        int page = 0; // from 1
        int width = 0;
        int height = 0;
        QString encoding;
    };
    // The images (not their soft masks) that pdfimages lists.
    std::vector<Image> images() const
    {
        std::vector<Image> result;
        const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n');
        // The list's first two lines are its header and rule; its columns run page, num, type,
        // width, height, color, comp, bpc, enc, so c[8] is the encoding, and only rows of type
        // "image" are kept, soft masks excluded.
        for (const QString& line : lines.mid(2)) {
            const QStringList c = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (c.size() >= 10 && c[2] == u"image")
                result.push_back({c[0].toInt(), c[3].toInt(), c[4].toInt(), c[8]});
        }
        return result;
    }

    // A missing Pages field reads as 0.
    int pageCount() const { return info()[QStringLiteral("Pages")].toInt(); }
};

// The 1-based page of each image block, in layout order, for comparison with the pages pdfimages
// lists.
std::vector<int> imagePages(const std::vector<PdfBlock>& layout)
{
    std::vector<int> pages;
    for (const PdfBlock& block : layout)
        if (block.kind == PdfBlock::Kind::image)
            pages.push_back(block.page + 1);
    return pages;
}

// The first block of `kind` for step `stepIndex`; when there is none it throws, so the test errors
// instead of measuring the wrong block.
const PdfBlock& blockOf(const std::vector<PdfBlock>& layout, PdfBlock::Kind kind, std::size_t stepIndex = 0)
{
    for (const PdfBlock& block : layout)
        if (block.kind == kind && block.stepIndex == stepIndex)
            return block;
    throw std::runtime_error("no such block");
}

// n numbered caption lines joined by newlines, making a caption a known number of lines tall.
QString lines(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("Riga %1 della didascalia").arg(i);
    return list.join(u'\n');
}

} // namespace

TEST(GuideExporter, MarkdownHasTheExactLineLayout)
{
    struct Case {
        const char* name;
        QString title;
        std::vector<Step> steps;
        QString expected;
    };
    // A level-one title comes first, then for each step a level-two heading, its caption if any,
    // and an image link, separated by blank lines and ending in a single newline; step 3 has no
    // caption, so its link follows its heading directly.
    const std::vector<Case> cases = {
        {"no steps", QStringLiteral("Guida"), {}, QStringLiteral("# Guida\n")},
        {"empty title", QString(), {}, QStringLiteral("# \n")},
        {"captions and gaps",
         QStringLiteral("Installazione"),
         {step(1, QStringLiteral("Apri il menu")), step(3)},
         QStringLiteral("# Installazione\n\n"
                        "## Passaggio 1\n\nApri il menu\n\n![Passaggio 1](passaggio-01.png)\n\n"
                        "## Passaggio 3\n\n![Passaggio 3](passaggio-03.png)\n")},
        {"caption written unchanged, three-digit number",
         QStringLiteral("*Guida* [1]"),
         {step(100, QStringLiteral("Premi *Salva*\n_poi_ [OK]"))},
         QStringLiteral("# *Guida* [1]\n\n## Passaggio 100\n\nPremi *Salva*\n_poi_ [OK]\n\n"
                        "![Passaggio 100](passaggio-100.png)\n")},
    };
    // Titles and captions go in unescaped, asterisks, underscores and brackets included, and keep
    // their newlines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuideExporter::markdown(c.title, c.steps), c.expected);
    }
}

TEST(GuideExporter, ImageFileNamesHaveAtLeastTwoDigits)
{
    // Numbers below 10 get a leading zero; larger ones are written in full.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "passaggio-01.png"}, {7, "passaggio-07.png"}, {12, "passaggio-12.png"}, {100, "passaggio-100.png"}};
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(GuideExporter::imageFileName(step(number)), QString::fromLatin1(expected));
}

TEST(GuideExporter, PicturesShrinkToTheColumnButNeverGrow)
{
    struct Case {
        QSize pixels;
        double pixelsPerPoint;
        Size expected;
    };
    // At 2 pixels per point, 2000 × 400 is 1000 × 200 points, scaled by 499/1000 to 499 × 99.8;
    // 200 × 100 becomes 100 × 50 and is not enlarged; 100 × 2088 is capped at 522.2 points high,
    // its width scaled by the same 522.2/2088.
    const Case cases[] = {
        {{2000, 400}, 2, {499, 99.8}},                 // wider than the column
        {{200, 100}, 2, {100, 50}},                    // small: its size in points
        {{100, 2088}, 1, {100 * 522.2 / 2088, 522.2}}, // taller than seven tenths of a page
        {{1, 1}, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels.width() << "x" << c.pixels.height());
        // The expected sizes hold only while the exporter's columnWidth and maximumImageHeight are
        // 499 and 522.2.
        const Size size = GuideExporter::fittedImageSize(step(1, std::nullopt, c.pixels, c.pixelsPerPoint),
                                                         GuideExporter::columnWidth, GuideExporter::maximumImageHeight);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9);
        EXPECT_NEAR(size.height, c.expected.height, 1e-9);
    }
}

TEST(GuideExporter, StepsAreCutFromOneWhiteRendering)
{
    TestImages images;
    DocumentModel doc;
    // A transparent document background, which the step rendering must replace with white.
    doc.background = TransparentBackground{};
    doc.panels = {imagePanel(1, {0, 0}, {40, 30}), imagePanel(2, {0, 60}, {40, 30}),
                  imagePanel(3, {60, 0}, {40, 20}, 2)};
    doc.panels[0].caption = QStringLiteral("  Apri il menu \n");
    doc.panels[1].pixelSize = {0, 0}; // shows nothing, so it has no area to cut
    doc.panels[1].caption = QStringLiteral("Nascosto");
    // A caption of nothing but whitespace counts as none.
    doc.panels[2].caption = QStringLiteral(" \n\t ");
    images.add(doc.panels[0].imageID, solidImage(40, 30, Qt::red));
    images.add(doc.panels[1].imageID, solidImage(40, 30, Qt::green));
    images.add(doc.panels[2].imageID, solidImage(40, 20, Qt::blue));

    // The zero-sized panel is dropped, but steps keep their panel's number, giving 1 and 3;
    // captions are trimmed.
    const std::vector<Step> steps = GuideExporter::steps(doc);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].number, 1);
    EXPECT_EQ(steps[1].number, 3);
    EXPECT_EQ(steps[0].caption, QStringLiteral("Apri il menu"));
    EXPECT_EQ(steps[1].caption, std::nullopt);
    // The densest panel sets the density: 2 pixels per point for both steps.
    EXPECT_EQ(steps[0].area, QRect(0, 0, 80, 60));
    // Panel 3 sits 60 points across, which is 120 pixels at 2 pixels per point, and its 40 × 20
    // pixels keep their size.
    EXPECT_EQ(steps[1].area, QRect(120, 0, 40, 20));
    const GuideExporter::StepRows rows = GuideExporter::renderedRows(doc, images);
    const QColor expected[] = {Qt::red, Qt::blue};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(steps[i].pixelsPerPoint, 2);
        // Asking for rows 0 to the area's height takes the whole step in one call.
        const std::optional<QImage> image = rows(steps[i], 0, steps[i].area.height());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), steps[i].area.size());
        EXPECT_TRUE(near(image->pixelColor(image->width() / 2, image->height() / 2), expected[i]));
        // The transparent document background becomes white: every pixel is opaque.
        for (const QPoint corner : {QPoint(0, 0), QPoint(image->width() - 1, image->height() - 1)})
            EXPECT_EQ(image->pixelColor(corner).alpha(), 255);
    }
    EXPECT_EQ(GuideExporter::markdown(QStringLiteral("G"), steps),
              QStringLiteral("# G\n\n## Passaggio 1\n\nApri il menu\n\n![Passaggio 1](passaggio-01.png)\n\n"
                             "## Passaggio 3\n\n![Passaggio 3](passaggio-03.png)\n"));

    EXPECT_TRUE(GuideExporter::steps(DocumentModel{}).empty()); // nothing to render
}

// However its rows are asked for, a step's picture is its panel's area of the whole
// white-backed rendering, pixel for pixel: panels side by side, with rounded corners and
// shadows, a blur and a line crossing the groups of rows, and the step PNG the old way
// made of that area byte for byte.
TEST(GuideExporter, StepRowsAreThePanelsAreaOfTheWholeRendering)
{
    TestImages images;
    DocumentModel doc;
    // The fractional padding puts panel edges between pixels, and the shadows and rounded corners
    // draw right up against them, so any misplaced cut shows.
    doc.padding = 13.3;
    doc.panelShadow = true;
    doc.panelCornerRadius = 7;
    doc.layout = PanelLayout{PanelLayout::Mode::horizontal, 17};
    doc.panels = {imagePanel(1, {13.3, 13.3}, {300, 1100}), imagePanel(2, {330.3, 13.3}, {250, 700}, 1.5)};
    for (const Panel& panel : doc.panels) {
        QImage picture(int(panel.pixelSize.width), int(panel.pixelSize.height), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, (y / 3) % 256, (x * y) % 253));
        images.add(panel.imageID, picture);
    }
    doc.panels[0].annotations = {Annotation::make(uuid(5), AnnotationKind::blur, {{20, 390}, {280, 460}}),
                                 Annotation::make(uuid(6), AnnotationKind::line, {{1.5, 5.2}, {298.3, 1090.7}})};
    doc.panels[1].annotations = {Annotation::make(uuid(7), AnnotationKind::spotlight, {{30, 100}, {200, 300}})};

    // The reference render is the white-backed, native-size sRGB PNG rendering that each step's
    // area should be cut from.
    ExportOptions white;
    white.resolution = ExportOptions::Native{};
    white.color = ExportOptions::ColorHandling::sRGB;
    white.format = {ImageType::png};
    white.background = ColorBackground{RGBAColor::white()};
    const QImage whole = *Exporter::renderImage(doc, images, white);

    const std::vector<Step> steps = GuideExporter::steps(doc);
    ASSERT_EQ(steps.size(), 2u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.number);
        const QImage expected = whole.copy(step.area);
        // Each group size gets its own renderedRows; the whole height, 97 and 400 rows cut each
        // step's area in different places.
        for (const int group : {step.area.height(), 97, 400}) {
            SCOPED_TRACE(group);
            const GuideExporter::StepRows rows = GuideExporter::renderedRows(doc, images);
            for (int first = 0; first < step.area.height(); first += group) {
                const int end = std::min(first + group, step.area.height());
                const std::optional<QImage> made = rows(step, first, end);
                ASSERT_TRUE(made);
                // Both sides are compared as premultiplied ARGB32, so only pixel values have to
                // match, not the format the rows come in.
                EXPECT_EQ(made->convertToFormat(QImage::Format_ARGB32_Premultiplied),
                          expected.copy(0, first, expected.width(), end - first));
            }
        }
    }
    // stepPictures must encode each step's rows into the same PNG bytes that ImageCoding makes
    // from the whole crop at the step's density.
    const auto pictures = GuideExporter::stepPictures(steps, GuideExporter::renderedRows(doc, images));
    ASSERT_TRUE(pictures);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_TRUE((*pictures)[i]);
        EXPECT_EQ((*pictures)[i]->bytes(),
                  ImageCoding::encode(whole.copy(steps[i].area), ImageType::png, steps[i].pixelsPerPoint, 0.9));
    }
}

TEST(GuideExporter, PdfBlocksStackFromTheTopOfTheColumn)
{
    const std::vector<Step> steps = {step(1, QStringLiteral("Apri il menu"), {2000, 400}, 2),
                                     step(2, std::nullopt, {200, 100}, 2)};
    // Two steps give six blocks: the title, each step's heading and image, and a caption for step
    // 1 alone.
    const std::vector<PdfBlock> layout = GuideExporter::pdfLayout(QStringLiteral("Guida"), steps);
    ASSERT_EQ(layout.size(), 6u);
    const Rect title = blockOf(layout, PdfBlock::Kind::title).rect;
    const Rect heading = blockOf(layout, PdfBlock::Kind::heading, 0).rect;
    const Rect caption = blockOf(layout, PdfBlock::Kind::caption, 0).rect;
    const Rect image = blockOf(layout, PdfBlock::Kind::image, 0).rect;
    const Rect nextHeading = blockOf(layout, PdfBlock::Kind::heading, 1).rect;
    const Rect nextImage = blockOf(layout, PdfBlock::Kind::image, 1).rect;

    // Blocks start at the 48-point margin, and the column is 499 points wide.
    EXPECT_EQ(title.origin, (Point{48, 48}));
    EXPECT_EQ(title.width(), 499);
    // Text heights are whole points, larger text taller.
    for (const Rect& text : {title, heading, caption}) {
        EXPECT_EQ(text.height(), std::ceil(text.height()));
        EXPECT_GT(text.height(), 0);
    }
    EXPECT_GT(title.height(), heading.height());
    EXPECT_GT(heading.height(), caption.height());
    // The gaps are fixed: 18 after the title, 6 after a heading, 8 after a caption and 22 after an
    // image; without a caption the image follows its heading by 6.
    EXPECT_EQ(heading.minY(), title.maxY() + 18);
    EXPECT_EQ(caption.minY(), heading.maxY() + 6);
    EXPECT_EQ(image, Rect(48, caption.maxY() + 8, 499, 99.8));
    EXPECT_EQ(nextHeading.minY(), image.maxY() + 22);
    EXPECT_EQ(nextImage, Rect(48, nextHeading.maxY() + 6, 100, 50));
    for (const PdfBlock& block : layout)
        EXPECT_EQ(block.page, 0);
}

TEST(GuideExporter, PdfPagesBreakBeforeAStepThatDoesNotFit)
{
    // Measure the fixed heights once, to build blocks that end exactly at the bottom.
    const std::vector<PdfBlock> probe = GuideExporter::pdfLayout(QStringLiteral("Guida"), {step(1)});
    // headingTop is how far the first heading sits below the top margin: the title's height plus
    // its 18-point gap.
    const double headingTop = blockOf(probe, PdfBlock::Kind::heading).rect.minY() - 48;
    const double hh = blockOf(probe, PdfBlock::Kind::heading).rect.height();
    // A first step of 300 points, then a second that fills what is left to the point.
    const double afterFirst = headingTop + hh + 6 + 300 + 22;
    // The usable height is 746 points, 842 less two 48-point margins; taking away the second
    // heading, its 6-point gap and the 22-point gap after its image leaves the picture height that
    // ends the step exactly at the bottom, so the gap after an image counts when deciding whether
    // a step fits.
    const double fill = 746 - afterFirst - hh - 6 - 22;
    // fill must be above 10 for the case to mean anything, and at most 522.2 so the picture is not
    // shrunk by the height cap and its pixels stay equal to points.
    ASSERT_GT(fill, 10);
    ASSERT_LE(fill, 522.2);

    struct Case {
        const char* name;
        Pictured guide;
        std::vector<int> imagePages;
    };
    const auto solid = [](int height, QColor colour) { return solidImage(40, height, colour); };
    // int(fill) never exceeds fill and int(fill) + 1 always does, so the first two cases sit on
    // either side of the bottom. Fourteen caption lines with a 500-point picture do not fit below
    // the title; seventy lines make a step taller than a page, which goes at the top of page 2
    // rather than being pushed further, with the next step on page 3.
    const std::vector<Case> cases = {
        {"a block that just reaches the bottom stays",
         Pictured().add(1, std::nullopt, solid(300, Qt::red)).add(2, std::nullopt, solid(int(fill), Qt::blue)),
         {1, 1}},
        {"one point more moves to a new page",
         Pictured().add(1, std::nullopt, solid(300, Qt::red)).add(2, std::nullopt, solid(int(fill) + 1, Qt::blue)),
         {1, 2}},
        {"a first step that does not fit below the title starts on page two",
         Pictured().add(1, lines(14), solid(500, Qt::red)),
         {2}},
        {"a step taller than a page stays at the top of its page",
         Pictured().add(1, lines(70), solid(500, Qt::red)).add(2, std::nullopt, solid(20, Qt::blue)),
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PdfBlock> layout = GuideExporter::pdfLayout(QStringLiteral("Guida"), c.guide.steps);
        EXPECT_EQ(imagePages(layout), c.imagePages);
        for (const PdfBlock& block : layout) {
            if (block.kind == PdfBlock::Kind::heading && block.page > 0) {
                EXPECT_EQ(block.rect.minY(), 48); // a new page starts at the top margin
            }
        }

        // The PDF built from the same steps must put each image on the page pdfLayout gives it and
        // end on the last image's page.
        const std::optional<QByteArray> data =
            bytesOf(GuideExporter::pdf(QStringLiteral("Guida"), c.guide.steps, c.guide.rows()));
        ASSERT_TRUE(data);
        const PdfFile file(*data);
        EXPECT_EQ(file.pageCount(), c.imagePages.back());
        std::vector<int> pages;
        for (const PdfFile::Image& image : file.images())
            pages.push_back(image.page);
        EXPECT_EQ(pages, c.imagePages);
    }
}

TEST(GuideExporter, PdfHasA4PagesTheTitleAndLosslessPictures)
{
    // A title with a non-ASCII letter checks that the PDF's Title metadata reads back unchanged.
    const QString title = QStringLiteral("Collegare la stampante è semplice");
    // The second picture's rows are made and deflated in several groups.
    Pictured guide;
    guide.add(1, QStringLiteral("Apri le impostazioni"), noiseImage(64, 48, 1), 2)
        .add(2, std::nullopt, noiseImage(1100, 4500, 2), 1)
        .add(4, QStringLiteral("Fatto"), noiseImage(33, 17, 3), 1);
    const std::vector<Step>& steps = guide.steps;
    const std::optional<QByteArray> data = bytesOf(GuideExporter::pdf(title, steps, guide.rows()));
    ASSERT_TRUE(data);
    const PdfFile file(*data);

    std::map<QString, QString> info = file.info();
    EXPECT_EQ(info[QStringLiteral("Title")], title);
    const int pages = info[QStringLiteral("Pages")].toInt();
    EXPECT_EQ(pages, 2); // the last step does not fit below the tall second picture
    for (int page = 1; page <= pages; ++page) {
        const QString size = info[QStringLiteral("Page %1 size").arg(page)];
        // 595 × 842 points is A4; pdfinfo may print more after the size, so only the start is
        // compared.
        EXPECT_TRUE(size.startsWith(QStringLiteral("595 x 842 pts"))) << size.toStdString();
    }

    const std::vector<PdfFile::Image> listed = file.images();
    ASSERT_EQ(listed.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Images are embedded at the step's full pixel size, not at the size they are drawn, and
        // pdfimages lists them in step order.
        EXPECT_EQ(listed[i].width, steps[i].area.width());
        EXPECT_EQ(listed[i].height, steps[i].area.height());
        EXPECT_EQ(listed[i].encoding, QStringLiteral("image")); // Flate, not JPEG ("jpeg")
    }

    // The embedded pixels are the step's pixels, exactly.
    run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file.path, file.dir.filePath(QStringLiteral("img"))});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage extracted(file.dir.filePath(QStringLiteral("img-%1.png").arg(i, 3, 10, QChar(u'0'))));
        // Compared as RGB32, so differences in alpha or pixel format between the extracted PNG and
        // the source do not count.
        EXPECT_EQ(extracted.convertToFormat(QImage::Format_RGB32),
                  guide.picture(i).convertToFormat(QImage::Format_RGB32));
    }

    // The text is real text, in reading order.
    const QString text = run(QStringLiteral("pdftotext"), {file.path, QStringLiteral("-")});
    for (const QString& expected : {title, QStringLiteral("Passaggio 1"), QStringLiteral("Apri le impostazioni"),
                                    QStringLiteral("Passaggio 4"), QStringLiteral("Fatto")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
}

TEST(GuideExporter, PdfDrawsBlocksWhereTheLayoutPutsThem)
{
    const Pictured guide = Pictured().add(1, QStringLiteral("Apri"), solidImage(200, 100, QColor(0, 0, 255)));
    const std::vector<PdfBlock> layout = GuideExporter::pdfLayout(QStringLiteral("Guida"), guide.steps);
    const std::optional<QByteArray> data =
        bytesOf(GuideExporter::pdf(QStringLiteral("Guida"), guide.steps, guide.rows()));
    ASSERT_TRUE(data);
    const PdfFile file(*data);
    // At 72 dpi one pixel is one point, so the layout's rectangles index the rendered page
    // directly.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), file.path,
         file.dir.filePath(QStringLiteral("page"))});
    const QImage page(file.dir.filePath(QStringLiteral("page.png")));
    ASSERT_EQ(page.size(), QSize(595, 842));

    const QRect image = blockOf(layout, PdfBlock::Kind::image).rect.toQt().toRect();
    EXPECT_TRUE(near(page.pixelColor(image.center()), QColor(0, 0, 255)));
    // Blue just inside the top-left corner and white 3 pixels to the left and 4 below show the
    // image is drawn at its block, not shifted.
    EXPECT_TRUE(near(page.pixelColor(image.left() + 2, image.top() + 2), QColor(0, 0, 255)));
    EXPECT_TRUE(near(page.pixelColor(image.left() - 3, image.top() + 2), Qt::white));
    EXPECT_TRUE(near(page.pixelColor(image.center().x(), image.bottom() + 4), Qt::white));

    // Text is dark grey (0.12) and lies inside its block.
    for (const PdfBlock::Kind kind : {PdfBlock::Kind::title, PdfBlock::Kind::heading, PdfBlock::Kind::caption}) {
        const QRect box = blockOf(layout, kind).rect.toQt().toAlignedRect();
        int darkest = 255;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                darkest = std::min(darkest, qGray(page.pixel(x, y)));
        // A grey of 0.12 is about 31 of 255.
        EXPECT_NEAR(darkest, 31, 4) << int(kind);
    }
    // Nothing above the title.
    for (int x = 0; x < 595; x += 5)
        EXPECT_EQ(page.pixelColor(x, 40), QColor(Qt::white));
}

TEST(GuideExporter, FolderHoldsTheMarkdownAndEveryPicture)
{
    QTemporaryDir temp;
    // A folder two levels below an existing one checks that writeFolder creates the missing
    // parents.
    const QString folder = temp.filePath(QStringLiteral("nuova/Guida"));
    Pictured guide;
    guide.add(1, QStringLiteral("Apri"), noiseImage(30, 20, 4), 2).add(3, std::nullopt, noiseImage(10, 10, 5), 1);
    const std::vector<Step>& steps = guide.steps;
    const auto pictures = GuideExporter::stepPictures(steps, guide.rows());
    ASSERT_TRUE(pictures);
    const auto result = GuideExporter::writeFolder(folder, QStringLiteral("Guida"), steps, *pictures);
    ASSERT_TRUE(std::holds_alternative<GuideExporter::FolderReport>(result));
    EXPECT_EQ(std::get<GuideExporter::FolderReport>(result), GuideExporter::FolderReport{});
    EXPECT_TRUE(std::get<GuideExporter::FolderReport>(result).message().isEmpty());

    EXPECT_EQ(readAll(QDir(folder).filePath(QStringLiteral("guida.md"))),
              GuideExporter::markdown(QStringLiteral("Guida"), steps));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].number);
        QFile file(QDir(folder).filePath(GuideExporter::imageFileName(steps[i])));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray png = file.readAll();
        // Each file is the exact PNG ImageCoding makes of the picture at the step's density; it
        // decodes back to the picture's pixels and records 72 × pixels per point, so 144 dpi for
        // step 1.
        EXPECT_EQ(png, ImageCoding::encode(guide.picture(i), ImageType::png, steps[i].pixelsPerPoint, 0.9));
        EXPECT_EQ(ImageCoding::decode(png), guide.picture(i).convertToFormat(QImage::Format_RGB32));
        EXPECT_NEAR(ImageCoding::dotsPerInch(png).value_or(0), 72 * steps[i].pixelsPerPoint, 0.5);
    }
    // Only the Markdown and the two pictures are written, three files in all.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);

    // Writing again into the existing folder replaces the files.
    EXPECT_TRUE(std::holds_alternative<GuideExporter::FolderReport>(
        GuideExporter::writeFolder(folder, QStringLiteral("Altra"), steps, *pictures)));
    EXPECT_TRUE(readAll(QDir(folder).filePath(QStringLiteral("guida.md"))).startsWith(QStringLiteral("# Altra\n")));
}

TEST(GuideExporter, APictureThatCannotBeMadeIsReportedAndNotLinked)
{
    QTemporaryDir temp;
    Pictured guide;
    guide.add(1, QStringLiteral("Apri"), solidImage(40, 20, Qt::red))
        .add(2, QStringLiteral("Scegli"), solidImage(40, 20, Qt::green))
        .add(3, std::nullopt, solidImage(40, 20, Qt::blue));
    // pictures is keyed by step number, so this empties step 2's picture; it has to happen before
    // rows() copies the map.
    guide.pictures[2] = QImage(); // its rows cannot be made
    const auto pictures = GuideExporter::stepPictures(guide.steps, guide.rows());
    ASSERT_TRUE(pictures);
    const auto result = GuideExporter::writeFolder(temp.path(), QStringLiteral("Guida"), guide.steps, *pictures);
    ASSERT_TRUE(std::holds_alternative<GuideExporter::FolderReport>(result));
    const auto& report = std::get<GuideExporter::FolderReport>(result);
    // The step is reported, its file is not written, and the Markdown keeps its heading and
    // caption but drops the image link.
    EXPECT_EQ(report.stepsWithoutPicture, std::vector<std::int64_t>{2});
    EXPECT_TRUE(report.message().contains(QStringLiteral("passaggio 2")));

    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("passaggio-01.png"))));
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("passaggio-02.png"))));
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("passaggio-03.png"))));
    EXPECT_EQ(readAll(temp.filePath(QStringLiteral("guida.md"))),
              QStringLiteral("# Guida\n\n"
                             "## Passaggio 1\n\nApri\n\n![Passaggio 1](passaggio-01.png)\n\n"
                             "## Passaggio 2\n\nScegli\n\n"
                             "## Passaggio 3\n\n![Passaggio 3](passaggio-03.png)\n"));
}

TEST(GuideExporter, FolderAndFileErrorsStopTheWriting)
{
    QTemporaryDir temp;
    // A plain file named "file" means no folder can be created beneath it.
    QFile blocker(temp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder where the first picture should go makes its write fail.
    const QString blocked = temp.filePath(QStringLiteral("bloccata"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/passaggio-01.png")));

    struct Case {
        const char* name;
        QString folder;
        GuideExporter::FolderError::Kind kind;
        QString path;
    };
    const Case cases[] = {
        {"folder under a file", temp.filePath(QStringLiteral("file/guida")),
         GuideExporter::FolderError::Kind::createFolder, temp.filePath(QStringLiteral("file/guida"))},
        {"picture cannot be written", blocked, GuideExporter::FolderError::Kind::write,
         blocked + QStringLiteral("/passaggio-01.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideExporter::StepPictures pictures;
        // Placeholder bytes stand in for the two step pictures; only where writing stops is
        // checked.
        for (int i = 0; i < 2; ++i)
            pictures.push_back(std::make_unique<ByteSpool>(QByteArray("png")));
        const auto result = GuideExporter::writeFolder(c.folder, QStringLiteral("Guida"), {step(1), step(2)}, pictures);
        ASSERT_TRUE(std::holds_alternative<GuideExporter::FolderError>(result));
        const auto& error = std::get<GuideExporter::FolderError>(result);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.path, c.path);
        EXPECT_TRUE(error.message.startsWith(QStringLiteral("Impossibile")));
        // Writing stops at the first error: neither the Markdown nor the second picture is
        // written.
        EXPECT_FALSE(QFile::exists(c.folder + QStringLiteral("/guida.md")));
        EXPECT_FALSE(QFile::exists(c.folder + QStringLiteral("/passaggio-02.png")));
    }
}

// The making tells how far it has come, in order up to the whole, and stops when told to:
// nothing is made then.
TEST(GuideExporter, MakingTellsItsProgressAndStopsWhenTold)
{
    Pictured guide;
    // Two large noise pictures give enough work for several progress reports.
    guide.add(1, std::nullopt, noiseImage(1500, 3000, 6)).add(2, std::nullopt, noiseImage(1500, 3000, 7));
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "pdf" : "pictures");
        // Runs either the PDF or the pictures path with the given progress callback and reports
        // whether anything was made.
        const auto make = [&](const GuideExporter::Progress& progress) {
            return pdf ? GuideExporter::pdf(QStringLiteral("Guida"), guide.steps, guide.rows(), progress) != nullptr
                       : GuideExporter::stepPictures(guide.steps, guide.rows(), progress).has_value();
        };
        std::vector<double> told;
        EXPECT_TRUE(make([&](double done) {
            told.push_back(done);
            return true;
        }));
        // There are at least four reports, in rising order, the first below half and the last
        // above half but not past 1.
        ASSERT_GE(told.size(), 4u);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_GE(told.front(), 0);
        EXPECT_LT(told.front(), 0.5);
        EXPECT_GT(told.back(), 0.5);
        EXPECT_LE(told.back(), 1);

        int asked = 0;
        // Answering false once half is reached stops the making: nothing is made and the callback
        // is asked fewer times than in a full run.
        EXPECT_FALSE(make([&](double done) {
            ++asked;
            return done < 0.5;
        }));
        EXPECT_LT(asked, int(told.size()));
    }
}
