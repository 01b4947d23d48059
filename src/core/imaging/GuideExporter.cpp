#include "core/imaging/GuideExporter.h"

#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/PngEncoder.h"
#include "core/model/ExportOptions.h"
#include "core/model/FileErrors.h"
#include "core/model/PanelGeometry.h"
#include "core/model/WholeFile.h"
#include "core/shapes/QtConversions.h"
#include "core/shapes/TextLayout.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix::GuideExporter {

namespace {

constexpr double titleSize = 22;
constexpr double titleGap = 18;
constexpr double headingSize = 15;
constexpr double headingGap = 6;
constexpr double captionSize = 12;
constexpr double captionGap = 8;
constexpr double imageGap = 22;
constexpr double borderWidth = 0.5;
constexpr double borderGrey = 0.8;
constexpr double textGrey = 0.12;

std::optional<QString> trimmedCaption(const std::optional<QString>& caption)
{
    if (!caption)
        return std::nullopt;
    QString trimmed = caption->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString headingText(const Step& step) { return u"Passaggio "_s + QString::number(step.number); }

// The style the guide's text is measured and drawn with: the system font, dark grey, no
// box. TextLayout pads a box on every side; textHeight and drawText add that padding
// around the column and take it off again, so the text wraps at exactly 499 points.
Style textStyle(double size, bool bold)
{
    Style style;
    style.strokeColor = RGBAColor{textGrey, textGrey, textGrey, 1};
    style.fontName = std::nullopt;
    style.fontSize = size;
    style.fontBold = bold;
    style.textOutline = false;
    style.textAlignment = TextAlignment::left;
    style.textBoxBorder = false;
    style.fill = FillMode::none;
    return style;
}

// The height of text wrapped in the column, rounded up to a whole point; 0 for no text.
double textHeight(const QString& text, const Style& style)
{
    if (text.isEmpty())
        return 0;
    const double p = TextLayout::padding(style);
    return TextLayout::size(text, style, columnWidth + 2 * p).height - 2 * p;
}

void drawText(const QString& text, const Style& style, const Rect& rect, QPainter& painter)
{
    if (text.isEmpty())
        return;
    const double p = TextLayout::padding(style);
    const Rect box(rect.minX() - p, rect.minY() - p, rect.width() + 2 * p, rect.height() + 2 * p);
    TextLayout::draw(text, style, box.origin, painter, box);
}

// The Markdown lines; a step whose `linked` entry is false gets no picture link.
QString markdownText(const QString& title, const std::vector<Step>& steps, const std::vector<bool>& linked)
{
    QStringList lines{u"# "_s + title, QString()};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const QString number = QString::number(step.number);
        lines << u"## Passaggio "_s + number << QString();
        if (step.caption)
            lines << *step.caption << QString();
        if (linked[i])
            lines << u"![Passaggio "_s + number + u"]("_s + imageFileName(step) + u")"_s << QString();
    }
    return lines.join(u'\n');
}

FolderError folderError(FolderError::Kind kind, const QString& path, const QString& reason)
{
    switch (kind) {
    case FolderError::Kind::createFolder:
        return {kind, path, u"Impossibile creare la cartella della guida «%1»: %2"_s.arg(path, reason)};
    case FolderError::Kind::write:
        return {kind, path, u"Impossibile scrivere «%1»: %2"_s.arg(path, reason)};
    }
    return {kind, path, reason};
}

std::optional<FolderError> writeAtomically(const QString& path, const WholeFile::Writer& write)
{
    if (const std::optional<QString> why = WholeFile::replace(path, write))
        return folderError(FolderError::Kind::write, path, *why);
    return std::nullopt;
}

// The white-backed rendering the steps are cut out of.
ExportOptions renderingOptions()
{
    ExportOptions options;
    options.resolution = ExportOptions::Native{};
    options.color = ExportOptions::ColorHandling::sRGB;
    options.format = {ImageType::png};
    options.background = ColorBackground{RGBAColor::white()};
    return options;
}

// The rows made of all the steps' pictures, told to `progress` as a share of them all.
class Tally {
public:
    Tally(const std::vector<Step>& steps, Progress progress) : m_progress(std::move(progress))
    {
        for (const Step& step : steps)
            m_total += std::max(step.area.height(), 0);
    }

    // The step's rows for the encoder; none once the progress has stopped the making.
    PngRows rowsOf(const Step& step, const StepRows& rows)
    {
        return [this, &step, &rows](int first, int end) -> std::optional<QImage> {
            if (m_stopped || (m_progress && !m_progress(m_total > 0 ? double(m_done + first) / m_total : 0))) {
                m_stopped = true;
                return std::nullopt;
            }
            return rows(step, first, end);
        };
    }
    void stepDone(const Step& step) { m_done += std::max(step.area.height(), 0); }
    bool stopped() const { return m_stopped; }

private:
    Progress m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_stopped = false;
};

// A PNG as encodePngInBands writes it, of which only the zlib stream its IDAT chunks carry
// is kept, appended to `out`: the picture's rows filtered as PNG filters them, which a PDF
// image deflated with the PNG predictors decodes as they are. Refuses a picture that is
// not 8-bit RGB.
class DeflatedRows final : public PngSink {
public:
    explicit DeflatedRows(ByteSpool& out) : m_out(out), m_start(out.size()) {}

    bool write(const char* data, qsizetype size) override
    {
        Reading& r = m_reading;
        for (qsizetype i = 0; i < size;) {
            if (r.skip > 0) { // the signature, or a chunk's checksum
                const qsizetype n = std::min(r.skip, size - i);
                r.skip -= n;
                i += n;
            } else if (r.header.size() < 8) {
                r.header.append(data[i++]);
                if (r.header.size() == 8) {
                    r.left = qsizetype(qFromBigEndian<quint32>(r.header.constData()));
                    r.type = r.header.mid(4, 4);
                    if (r.left == 0 && !chunkEnds())
                        return false;
                }
            } else {
                const qsizetype n = std::min(r.left, size - i);
                if (r.type == "IDAT" && !m_out.write(data + i, n))
                    return false;
                if (r.type == "IHDR")
                    r.ihdr.append(data + i, n);
                r.left -= n;
                i += n;
                if (r.left == 0 && !chunkEnds())
                    return false;
            }
        }
        return true;
    }

    bool restart() override
    {
        m_reading = {};
        return m_out.truncate(m_start);
    }

    bool whole() const { return m_reading.ended; }

private:
    struct Reading {
        qsizetype skip = 8; // the signature first
        QByteArray header;  // a chunk's length and type
        QByteArray type;
        qsizetype left = 0; // of the chunk's data
        QByteArray ihdr;
        bool ended = false;
    };

    bool chunkEnds()
    {
        Reading& r = m_reading;
        // Bit depth 8, colour type 2 (RGB), no interlacing.
        if (r.type == "IHDR" && (r.ihdr.size() != 13 || r.ihdr[8] != 8 || r.ihdr[9] != 2 || r.ihdr[12] != 0))
            return false;
        r.ended = r.ended || r.type == "IEND";
        r.header.clear();
        r.skip = 4;
        return true;
    }

    ByteSpool& m_out;
    qint64 m_start;
    Reading m_reading;
};

// Qt's writer embeds each picture whole and several times over (converted, unpacked,
// compressed): the pages are drawn with a placeholder for each step's picture, an image
// one pixel high and as many wide as the step's place in the list, and a revision added
// after them puts the step's picture in the place of each placeholder (a PDF may redefine
// its objects in a revision appended to it).
QImage placeholder(std::size_t index)
{
    QImage image(int(index) + 1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// What the revision needs of the file Qt wrote: each placeholder's object, in the steps'
// order, and its trailer.
struct WrittenPdf {
    std::vector<int> placeholders;
    int size = 0;       // the next free object number
    QByteArray root;    // "<n> 0 R"
    QByteArray info;    // "<n> 0 R"
    qsizetype xref = 0; // where its cross-reference table starts
};

std::optional<WrittenPdf> writtenPdf(const QByteArray& pdf, std::size_t stepCount)
{
    const QString text = QString::fromLatin1(pdf);
    WrittenPdf written;
    written.placeholders.assign(stepCount, 0);
    static const QRegularExpression image(
        uR"((\d+)\s+0\s+obj\s*<<\s*/Type\s*/XObject\s*/Subtype\s*/Image\s*/Width\s+(\d+)\s*/Height\s+1\s)"_s);
    for (auto it = image.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype width = match.captured(2).toLongLong();
        if (width >= 1 && std::size_t(width) <= stepCount)
            written.placeholders[std::size_t(width) - 1] = match.captured(1).toInt();
    }
    if (std::find(written.placeholders.begin(), written.placeholders.end(), 0) != written.placeholders.end())
        return std::nullopt;
    const qsizetype trailerAt = text.lastIndexOf(u"trailer"_s);
    if (trailerAt < 0)
        return std::nullopt;
    const QString trailer = text.mid(trailerAt);
    static const QRegularExpression size(uR"(/Size\s+(\d+))"_s);
    static const QRegularExpression root(uR"(/Root\s+(\d+\s+\d+\s+R))"_s);
    static const QRegularExpression info(uR"(/Info\s+(\d+\s+\d+\s+R))"_s);
    static const QRegularExpression start(uR"(startxref\s+(\d+))"_s);
    const QRegularExpressionMatch s = size.match(trailer);
    const QRegularExpressionMatch r = root.match(trailer);
    const QRegularExpressionMatch i = info.match(trailer);
    const QRegularExpressionMatch x = start.match(trailer);
    if (!s.hasMatch() || !r.hasMatch() || !x.hasMatch())
        return std::nullopt;
    written.size = s.captured(1).toInt();
    written.root = r.captured(1).toLatin1();
    written.info = i.hasMatch() ? i.captured(1).toLatin1() : QByteArray();
    written.xref = x.captured(1).toLongLong();
    return written;
}

// The pages as Qt's writer draws them, each step's picture a placeholder.
std::optional<QByteArray> drawnPages(const QString& title, const std::vector<Step>& steps)
{
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(
            QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setResolution(72); // one device unit is one point
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setTitle(title);

        QPainter painter;
        if (!painter.begin(&writer))
            return std::nullopt;
        // Without this Qt stores pictures as JPEG.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);

        const Style titleStyle = textStyle(titleSize, true);
        const Style headingStyle = textStyle(headingSize, true);
        const Style captionStyle = textStyle(captionSize, false);
        QPen border(QColor::fromRgbF(borderGrey, borderGrey, borderGrey, 1), borderWidth);
        border.setJoinStyle(Qt::MiterJoin);

        int page = 0;
        for (const PdfBlock& block : pdfLayout(title, steps)) {
            while (page < block.page) {
                if (!writer.newPage())
                    return std::nullopt;
                ++page;
            }
            switch (block.kind) {
            case PdfBlock::Kind::title:
                drawText(title, titleStyle, block.rect, painter);
                break;
            case PdfBlock::Kind::heading:
                drawText(headingText(steps[block.stepIndex]), headingStyle, block.rect, painter);
                break;
            case PdfBlock::Kind::caption:
                drawText(steps[block.stepIndex].caption.value_or(QString()), captionStyle, block.rect, painter);
                break;
            case PdfBlock::Kind::image: {
                const QRectF target = block.rect.toQt();
                painter.drawImage(target, placeholder(block.stepIndex));
                painter.setPen(border);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(target);
                break;
            }
            }
        }
        if (!painter.end())
            return std::nullopt;
    }
    return data;
}

QByteArray number(qint64 n) { return QByteArray::number(n); }

} // namespace

std::vector<Step> steps(const DocumentModel& document)
{
    const auto size = Exporter::bitmapSize(document, renderingOptions());
    const auto* rendered = std::get_if<Exporter::PixelSize>(&size);
    const Rect bounds = canvasBounds(document);
    if (!rendered || bounds.isEmpty())
        return {};
    const double s = double(rendered->width) / bounds.width();
    const Rect imageBounds(0, 0, double(rendered->width), double(rendered->height));

    std::vector<Step> result;
    for (std::size_t i = 0; i < document.panels.size(); ++i) {
        const Panel& panel = document.panels[i];
        const Rect area = frame(panel).intersection(bounds);
        if (area.isEmpty())
            continue;
        // Outward to whole pixels, then clipped to the bitmap as a cut-out is.
        const Rect pixels = Rect(s * (area.minX() - bounds.minX()), s * (area.minY() - bounds.minY()), s * area.width(),
                                 s * area.height())
                                .integral()
                                .intersection(imageBounds);
        if (pixels.isEmpty() || !std::isfinite(pixels.minX()) || !std::isfinite(pixels.minY()) ||
            !std::isfinite(pixels.width()) || !std::isfinite(pixels.height()))
            continue;
        result.push_back(Step{std::int64_t(i) + 1, trimmedCaption(panel.caption),
                              QRect(int(pixels.minX()), int(pixels.minY()), int(pixels.width()), int(pixels.height())),
                              s});
    }
    return result;
}

StepRows renderedRows(const DocumentModel& document, const ImageProviding& images)
{
    auto pieces = std::make_shared<Exporter::Pieces>(document, images, renderingOptions());
    return [pieces](const Step& step, int first, int end) -> std::optional<QImage> {
        const QRect wanted(step.area.x(), step.area.y() + first, step.area.width(), end - first);
        std::optional<QImage> rows = pieces->area(wanted);
        if (!rows || rows->size() != wanted.size())
            return std::nullopt;
        return rows;
    };
}

QString imageFileName(const Step& step)
{
    return QString::asprintf("passaggio-%02lld.png", static_cast<long long>(step.number));
}

QString markdown(const QString& title, const std::vector<Step>& steps)
{
    return markdownText(title, steps, std::vector<bool>(steps.size(), true));
}

Size fittedImageSize(const Step& step, double maxWidth, double maxHeight)
{
    // A density that is not a positive number would make the size infinite.
    const double density = step.pixelsPerPoint > minimumDivisor ? step.pixelsPerPoint : minimumDivisor;
    const double w = step.area.width() / density;
    const double h = step.area.height() / density;
    const double sx = w <= 1 ? maxWidth : maxWidth / w;
    const double sy = h <= 1 ? maxHeight : maxHeight / h;
    const double k = std::min({1.0, sx, sy});
    return {w * k, h * k};
}

std::vector<PdfBlock> pdfLayout(const QString& title, const std::vector<Step>& steps)
{
    std::vector<PdfBlock> blocks;
    int page = 0;
    double y = 0; // downward from the top of the content
    auto place = [&](PdfBlock::Kind kind, std::size_t index, double width, double height) {
        blocks.push_back(PdfBlock{kind, index, page, Rect(pageMargin, pageMargin + y, width, height)});
    };

    const double titleHeight = textHeight(title, textStyle(titleSize, true));
    place(PdfBlock::Kind::title, 0, columnWidth, titleHeight);
    y = titleHeight + titleGap;

    const Style headingStyle = textStyle(headingSize, true);
    const Style captionStyle = textStyle(captionSize, false);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const Size image = fittedImageSize(step, columnWidth, maximumImageHeight);
        const double hh = textHeight(headingText(step), headingStyle);
        const double hcap = step.caption ? textHeight(*step.caption, captionStyle) : 0;
        const double hc = step.caption ? hcap + captionGap : 0;
        if (y > 0 && y + hh + headingGap + hc + image.height + imageGap > usableHeight) {
            ++page;
            y = 0;
        }
        place(PdfBlock::Kind::heading, i, columnWidth, hh);
        y += hh + headingGap;
        if (step.caption) {
            place(PdfBlock::Kind::caption, i, columnWidth, hcap);
            y += hcap + captionGap;
        }
        place(PdfBlock::Kind::image, i, image.width, image.height);
        y += image.height + imageGap;
    }
    return blocks;
}

std::unique_ptr<ByteSpool> pdf(const QString& title, const std::vector<Step>& steps, const StepRows& rows,
                               const Progress& progress)
{
    const std::optional<QByteArray> pages = drawnPages(title, steps);
    if (!pages)
        return nullptr;
    const std::optional<WrittenPdf> written = writtenPdf(*pages, steps.size());
    if (!written)
        return nullptr;

    // The revision: each step's picture as the object of its placeholder, its length in
    // an object after it, then their cross-references and a trailer naming the file's.
    auto spool = std::make_unique<ByteSpool>(*pages);
    ByteSpool& out = *spool;
    const auto add = [&out](const QByteArray& bytes) { return out.write(bytes.constData(), bytes.size()); };
    std::vector<std::pair<int, qint64>> objects; // number, where it starts
    Tally tally(steps, progress);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const int picture = written->placeholders[i];
        const int length = written->size + int(i);
        objects.emplace_back(picture, out.size());
        const QByteArray width = number(step.area.width());
        if (!add(number(picture) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " + width + "\n/Height " +
                 number(step.area.height()) +
                 "\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Filter /FlateDecode\n"
                 "/DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns " +
                 width + " >>\n/Length " + number(length) + " 0 R\n>>\nstream\n"))
            return nullptr;
        const qint64 start = out.size();
        DeflatedRows deflated(out);
        if (!encodePngInBands(step.area.size(), tally.rowsOf(step, rows),
                              ImageCoding::dotsPerInchAt(step.pixelsPerPoint), {}, deflated) ||
            !deflated.whole())
            return nullptr;
        tally.stepDone(step);
        const qint64 streamBytes = out.size() - start;
        if (!add("\nendstream\nendobj\n"))
            return nullptr;
        objects.emplace_back(length, out.size());
        if (!add(number(length) + " 0 obj\n" + number(streamBytes) + "\nendobj\n"))
            return nullptr;
    }
    std::sort(objects.begin(), objects.end());
    const qint64 xref = out.size();
    QByteArray tail = "xref\n";
    for (const auto& [object, at] : objects)
        tail += number(object) + " 1\n" + QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    tail += "trailer\n<<\n/Size " + number(written->size + int(steps.size())) + "\n";
    if (!written->info.isEmpty())
        tail += "/Info " + written->info + "\n";
    tail += "/Root " + written->root + "\n/Prev " + number(written->xref) + "\n>>\nstartxref\n" + number(xref) +
            "\n%%EOF\n";
    if (!add(tail))
        return nullptr;
    return spool;
}

std::optional<StepPictures> stepPictures(const std::vector<Step>& steps, const StepRows& rows, const Progress& progress)
{
    StepPictures pictures;
    Tally tally(steps, progress);
    for (const Step& step : steps) {
        auto png = std::make_unique<ByteSpool>();
        const bool made = encodePngInBands(step.area.size(), tally.rowsOf(step, rows),
                                           ImageCoding::dotsPerInchAt(step.pixelsPerPoint), {}, *png);
        if (tally.stopped())
            return std::nullopt;
        tally.stepDone(step);
        pictures.push_back(made ? std::move(png) : nullptr);
    }
    return pictures;
}

QString FolderReport::message() const
{
    if (stepsWithoutPicture.empty())
        return {};
    QStringList numbers;
    for (const std::int64_t n : stepsWithoutPicture)
        numbers << QString::number(n);
    if (numbers.size() == 1)
        return u"Non è stato possibile salvare l'immagine del passaggio %1: la guida lo riporta senza immagine."_s.arg(
            numbers.front());
    return u"Non è stato possibile salvare le immagini dei passaggi %1: la guida li riporta senza immagine."_s.arg(
        numbers.join(u", "_s));
}

std::variant<FolderReport, FolderError> writeFolder(const QString& folder, const QString& title,
                                                    const std::vector<Step>& steps, const StepPictures& pictures)
{
    const QDir dir(folder);
    if (const std::optional<QString> why = FileErrors::makeFolder(folder))
        return folderError(FolderError::Kind::createFolder, folder, *why);

    FolderReport report;
    std::vector<bool> linked(steps.size(), false);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const ByteSpool* png = i < pictures.size() ? pictures[i].get() : nullptr;
        if (!png) {
            report.stepsWithoutPicture.push_back(step.number);
            continue;
        }
        if (const auto error =
                writeAtomically(dir.filePath(imageFileName(step)), [png](int fd) { return png->writeTo(fd); }))
            return *error;
        linked[i] = true;
    }
    const QByteArray markdown = markdownText(title, steps, linked).toUtf8();
    if (const auto error = writeAtomically(dir.filePath(QString::fromLatin1(markdownFileName)),
                                           [&markdown](int fd) { return WholeFile::writeAll(fd, markdown); }))
        return *error;
    return report;
}

} // namespace vorlix::GuideExporter
