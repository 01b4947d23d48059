#pragma once
// A step-by-step guide made from a document whose panels are the steps of a procedure:
// one picture per panel, each under the heading "Passaggio <n>" with the panel's caption,
// written either as a folder ("guida.md" plus one PNG per step) or as one PDF.
//
// A step's picture is the panel's area of one white-backed rendering of the whole
// document, so it shows the panel with its annotations exactly as an image export would.
// Its pixels are made a few rows at a time while they are encoded (`StepRows`), never the
// whole rendering nor a whole step at once: a guide of a picture as large as the limits
// allow costs the picture's own decode and a few groups of rows.
//
// PDF units are points. Pages are 595 x 842 points (A4 portrait) with 48-point margins,
// so the column is 499 points wide and a page holds 746 points of content. Block
// positions are measured from the top-left corner of the page, y downward.
//
// Pure functions of their arguments except `writeFolder`, which writes files. Making the
// pictures (`stepPictures`, `pdf`) may run on any thread, given rows that may.

#include "core/imaging/ByteSpool.h"
#include "core/model/DocumentModel.h"
#include "core/model/Geometry.h"
#include "core/render/ImageProviding.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vorlix {

namespace GuideExporter {

struct Step {
    // The panel's position in the document's panel list plus 1; panels that yield no
    // step leave gaps.
    std::int64_t number = 0;
    // Trimmed of whitespace and line breaks at both ends; absent when that leaves nothing.
    std::optional<QString> caption;
    // The panel's area of the rendered document, annotations included, in its pixels.
    QRect area;
    // Pixels of the picture per canvas point.
    double pixelsPerPoint = 1;

    bool operator==(const Step&) const = default;
};

// Rows `first` ... `end` - 1 of the step's picture, in ARGB32_Premultiplied and sRGB, made
// when they are asked for (from the top down, as encodePngInBands asks for them); nothing
// when they cannot be made.
using StepRows = std::function<std::optional<QImage>(const Step& step, int first, int end)>;

// How far the making of the pictures has come (0...1), told between groups of rows on the
// thread making them; false stops it.
using Progress = std::function<bool(double done)>;

// Page geometry of the PDF, in points.
inline constexpr double pageWidth = 595;
inline constexpr double pageHeight = 842;
inline constexpr double pageMargin = 48;
inline constexpr double columnWidth = pageWidth - 2 * pageMargin;   // 499
inline constexpr double usableHeight = pageHeight - 2 * pageMargin; // 746
inline constexpr double maximumImageHeight = 0.7 * usableHeight;    // 522.2

// The file the Markdown guide is written to inside its folder.
inline constexpr const char* markdownFileName = "guida.md";

// The steps of the document's panels in panel order, cut out of its white-backed
// rendering at its native density, reading no pixels. Empty when the document cannot be
// rendered. A panel whose frame lies outside the canvas bounds yields no step.
std::vector<Step> steps(const DocumentModel& document);

// The rows of the document's steps, drawn from its white-backed rendering as an export
// draws it (Exporter::Pieces), each image taken from `images` once. For one thread at a
// time; the document and the images must outlive the rows.
StepRows renderedRows(const DocumentModel& document, const ImageProviding& images);

// "passaggio-%02d.png" with the step's number: "passaggio-07.png", "passaggio-123.png".
QString imageFileName(const Step& step);

// The guide as Markdown: "# <title>", then per step "## Passaggio <n>", its caption
// when it has one, and a link to imageFileName(step), every line followed by an empty
// one; lines joined by "\n". Captions and the title are written unchanged.
QString markdown(const QString& title, const std::vector<Step>& steps);

// The drawn size of a step's picture in points: its size in points, shrunk to fit
// maxWidth x maxHeight, never enlarged.
Size fittedImageSize(const Step& step, double maxWidth, double maxHeight);

// One block of the PDF: where it is drawn, on which page.
struct PdfBlock {
    enum class Kind { title, heading, caption, image };

    Kind kind = Kind::title;
    std::size_t stepIndex = 0; // into the steps; 0 for the title
    int page = 0;              // from 0
    Rect rect;                 // points, from the page's top-left corner

    bool operator==(const PdfBlock&) const = default;
};

// The layout of the PDF: the title on the first page, then per step its heading, its
// caption when it has one and its picture. A step whose heading, caption, picture and
// the 22-point gap after it do not fit below what the page already holds starts a new
// page; a step taller than a whole page stays at the top of its page.
std::vector<PdfBlock> pdfLayout(const QString& title, const std::vector<Step>& steps);

// The guide as PDF bytes laid out by pdfLayout, with the title as the document's
// title; pictures are embedded losslessly at their full pixel size, each deflated group by
// group as its rows are made, the file kept aside from memory (ByteSpool) to be written
// from there once whole. Nothing when the PDF cannot be made, a picture's rows cannot be
// made or `progress` stops it.
std::unique_ptr<ByteSpool> pdf(const QString& title, const std::vector<Step>& steps, const StepRows& rows,
                               const Progress& progress = {});

// ---- Writing a guide folder

// Why a guide folder could not be written. The files written before stay.
struct FolderError {
    enum class Kind { createFolder, write };

    Kind kind = Kind::write;
    QString path;    // the folder or file concerned
    QString message; // Italian, for the alert

    bool operator==(const FolderError&) const = default;
};

// A folder that was written, with the steps whose picture could not be encoded: their
// heading and caption are in the Markdown without a link, since there is no file.
struct FolderReport {
    std::vector<std::int64_t> stepsWithoutPicture;

    bool operator==(const FolderReport&) const = default;

    // Italian, for the alert that tells about the missing pictures; empty when none is
    // missing.
    QString message() const;
};

// Each step's picture as a PNG file, as ImageCoding::encode writes it (recording its
// density), in the steps' order, aside from memory until it is written: null for a step
// whose picture could not be made.
using StepPictures = std::vector<std::unique_ptr<ByteSpool>>;
// Nothing when `progress` stops the making.
std::optional<StepPictures> stepPictures(const std::vector<Step>& steps, const StepRows& rows,
                                         const Progress& progress = {});

// Creates the folder (with its parents; an existing folder is fine), writes each step's
// picture of `pictures` (stepPictures) under imageFileName, then the Markdown as
// "guida.md" in UTF-8, every file atomically. The first folder or file error stops the
// writing. The Markdown never links a picture that was not written.
std::variant<FolderReport, FolderError> writeFolder(const QString& folder, const QString& title,
                                                    const std::vector<Step>& steps, const StepPictures& pictures);

} // namespace GuideExporter

} // namespace vorlix
