/*
 * Exports the document as a single image from a save dialog that adds format, size, background and
 * quality choices to Qt's file list. `open` builds the panel. On acceptance it stores the chosen
 * size, makes the path's suffix match the type, and hands the model and the image store to
 * `exportInBackground`. That function renders and writes on the work pool and reports back on the
 * interface thread. `open` then beeps or shows an alert according to the outcome and passes it on
 * to `finished`.
 */
#include "app/editor/window/ImageExportPanel.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Alerts.h"
#include "app/support/Beeper.h"
#include "app/support/ExportSettings.h"
#include "app/support/Files.h"
#include "app/support/Settings.h"
#include "core/formats/ImageStore.h"
#include "core/imaging/WorkPool.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>

#include <algorithm>
#include <memory>

namespace vorlix {

using namespace Qt::StringLiterals;

namespace {

// Shared by the three combo boxes and the quality row, so the column of choices starts at one
// minimum width.
constexpr int controlWidth = 232;

// Item i of the size box stands for sizes[i], and item i of the background box for backgrounds[i];
// the format box keeps its type in item data instead.
constexpr std::array sizes{ExportSize::original, ExportSize::normal, ExportSize::maxWidth1200, ExportSize::maxWidth800};
constexpr std::array backgrounds{ExportBackground::document, ExportBackground::transparent, ExportBackground::white};

// At least 232 wide, and as wide as its longest item: "Larghezza massima 1200 px — 3200 ×
// 1800" does not fit in 232. The column of choices takes the width of the widest.
QComboBox* comboBox(const QStringList& items)
{
    auto* box = new QComboBox;
    box->addItems(items);
    box->setMinimumWidth(controlWidth);
    // Grows with its longest item rather than cutting it.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The path, with the type's first suffix added unless it ends in one of the type's.
QString withSuffix(const QString& path, ImageType type)
{
    const QStringList endings = suffixes(type);
    // The suffix is compared lowercased. With, say, "png" as the type's suffix, "shot.PNG" is kept
    // as it is and "shot.jpg" becomes "shot.jpg.png". The type needs at least one suffix.
    if (endings.contains(QFileInfo(path).suffix().toLower()))
        return path;
    return path + u'.' + endings.first();
}

// "Qualità JPEG:": the chosen type's, or while it has none the first type's that has one.
QString qualityTitle(ImageType chosen)
{
    // The first type that has a quality. It only titles the disabled row while the chosen type has
    // none; if no type has one, the chosen type's title is used.
    const auto withQuality = std::ranges::find_if(imageTypes::rows, &ImageTypeRow::hasQuality);
    const ImageTypeRow& row =
        imageTypeRow(chosen).hasQuality || withQuality == imageTypes::rows.end() ? imageTypeRow(chosen) : *withQuality;
    return u"Qualità %1:"_s.arg(QString::fromUtf16(row.title));
}

} // namespace

ImageExportPanel::ImageExportPanel(const ProjectDocument& document, Settings& settings, QWidget* parent)
    : QFileDialog(parent)
{
    // The choices live in the dialog's own layout, which only Qt's own dialog has.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(u"Esporta"_s);
    setLabelText(QFileDialog::FileName, u"Esporta come:"_s);
    setLabelText(QFileDialog::Accept, u"Esporta"_s);

    m_format = comboBox({});
    for (const ImageTypeRow& row : imageTypes::rows)
        m_format->addItem(QString::fromUtf16(row.title), int(row.type));
    // The titles carry this model's pixel sizes; showSizes rewrites them in place later.
    m_size = comboBox(sizeTitles(document.model()));
    QStringList backgroundTitles;
    for (ExportBackground background : backgrounds)
        backgroundTitles << title(background);
    m_background = comboBox(backgroundTitles);

    const auto stored = std::find(sizes.begin(), sizes.end(), settings.get(setting::exportSize));
    // A stored size that is not in sizes falls back to the first item, the original size.
    m_size->setCurrentIndex(stored == sizes.end() ? 0 : int(stored - sizes.begin()));

    m_quality = new QSlider(Qt::Horizontal);
    m_quality->setRange(minimumQuality, maximumQuality);
    // Every panel starts at the default quality.
    m_quality->setValue(defaultQuality);
    m_qualityValue = new QLabel;
    QFont digits = m_qualityValue->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamilies({u"DejaVu Sans Mono"_s, u"Liberation Mono"_s, u"monospace"_s});
    m_qualityValue->setFont(digits);
    m_qualityValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width in a monospaced font, so going from "5%" to "100%" does not move the slider.
    m_qualityValue->setFixedWidth(40);
    auto* qualityRow = new QWidget;
    qualityRow->setMinimumWidth(controlWidth);
    auto* qualityLayout = new QHBoxLayout(qualityRow);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    qualityLayout->setSpacing(6);
    qualityLayout->addWidget(m_quality, 1);
    qualityLayout->addWidget(m_qualityValue);
    m_qualityLabel = new QLabel;

    auto* accessory = new QWidget;
    auto* grid = new QGridLayout(accessory);
    grid->setContentsMargins(16, 12, 0, 12);
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(8);
    // The quality label's text is set by formatChanged, since it depends on the type.
    const std::array<std::pair<QLabel*, QWidget*>, 4> rows{{{new QLabel(u"Formato:"_s), m_format},
                                                            {new QLabel(u"Dimensione:"_s), m_size},
                                                            {new QLabel(u"Sfondo:"_s), m_background},
                                                            {m_qualityLabel, qualityRow}}};
    for (int row = 0; row < int(rows.size()); ++row) {
        // The quality label's buddy is the slider rather than its row, so the label's shortcut
        // focuses a control that can take input.
        rows[row].first->setBuddy(rows[row].second == qualityRow ? m_quality : rows[row].second);
        grid->addWidget(rows[row].first, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(rows[row].second, row, 1, Qt::AlignVCenter);
    }
    if (auto* dialogLayout = qobject_cast<QGridLayout*>(layout()))
        dialogLayout->addWidget(accessory, dialogLayout->rowCount(), 0, 1, -1, Qt::AlignHCenter);

    setDirectory(Files::startFolder());
    // The name has no suffix yet; formatChanged below adds the type's.
    selectFile(document.imageName());
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { formatChanged(); });
    connect(m_quality, &QSlider::valueChanged, this, [this] { qualityChanged(); });
    // Run once here, so the name, the filter and the labels match the initial choices.
    formatChanged();
    qualityChanged();
}

QStringList ImageExportPanel::sizeTitles(const DocumentModel& model)
{
    QStringList titles;
    for (ExportSize size : sizes) {
        // Each title pairs the size's name with its pixels for this model, e.g. "… — 3200 × 1800".
        const Exporter::PixelSize pixels = pixelSize(size, model);
        titles << u"%1 — %2 × %3"_s.arg(title(size)).arg(pixels.width).arg(pixels.height);
    }
    return titles;
}

void ImageExportPanel::showSizes(const DocumentModel& model)
{
    const QStringList titles = sizeTitles(model);
    // Relies on the box holding the same items in the same order as sizes; the current index stays
    // as it was.
    for (int index = 0; index < titles.size(); ++index)
        m_size->setItemText(index, titles[index]);
}

ImageType ImageExportPanel::chosenType() const { return ImageType(m_format->currentData().toInt()); }

void ImageExportPanel::formatChanged()
{
    const ImageType type = chosenType();
    const QString suffix = suffixes(type).first();
    // completeBaseName drops only the last suffix: "shot.v2.png" with JPEG chosen becomes
    // "shot.v2" plus the JPEG suffix.
    const QString name = QFileInfo(selectedFiles().value(0)).completeBaseName();
    setNameFilter(nameFilter(type));
    setDefaultSuffix(suffix);
    if (!name.isEmpty())
        selectFile(name + u'.' + suffix);
    // A type without quality keeps the row titled but disabled.
    const bool hasQuality = imageTypeRow(type).hasQuality;
    m_qualityLabel->setText(qualityTitle(type));
    m_quality->setEnabled(hasQuality);
    m_qualityValue->setEnabled(hasQuality);
    m_qualityLabel->setEnabled(hasQuality);
}

void ImageExportPanel::qualityChanged() { m_qualityValue->setText(u"%1%"_s.arg(m_quality->value())); }

// The max with 0 turns an index of −1, when no item is current, into the first size.
ExportSize ImageExportPanel::chosenSize() const { return sizes[std::max(0, m_size->currentIndex())]; }

ExportOptions ImageExportPanel::chosenOptions() const
{
    ExportOptions options;
    options.resolution = resolution(chosenSize());
    // The colour is always converted to sRGB.
    options.color = ExportOptions::ColorHandling::sRGB;
    options.format.type = chosenType();
    // The slider's percent becomes a 0–1 fraction, 85 → 0.85; for a type without quality the
    // option is left unset.
    if (imageTypeRow(options.format.type).hasQuality)
        options.format.quality = m_quality->value() / 100.0;
    // The background index maps through backgrounds the same way the size index maps through
    // sizes.
    options.background = canvasBackground(backgrounds[std::max(0, m_background->currentIndex())]);
    return options;
}

ImageExportOutcome ImageExportPanel::exportNow(const DocumentModel& model, const ImageProviding& images,
                                               const ExportOptions& options, const QString& path)
{
    // No data gives noData and nothing is written; otherwise the bytes go through
    // Files::writeAtomically.
    const std::optional<QByteArray> data = Exporter::exportImage(model, images, options);
    if (!data)
        return {ImageExportOutcome::Kind::noData, path, {}};
    if (const std::optional<QString> error = Files::writeAtomically(path, *data))
        return {ImageExportOutcome::Kind::writeFailed, path, *error};
    return {ImageExportOutcome::Kind::written, path, {}};
}

void ImageExportPanel::exportInBackground(const DocumentModel& model, const ImageStore& images,
                                          const ExportOptions& options, const QString& path, QObject* context,
                                          std::function<void(const ImageExportOutcome&)> done)
{
    // Copies, so that the window may close or the document change while the worker runs.
    auto store = std::make_shared<const ImageStore>(images);
    // Only read inside the queued lambda, on the interface thread.
    QPointer<QObject> guard(context);
    workPool().start([model, store, options, path, guard, done = std::move(done)] {
        const ImageExportOutcome outcome = exportNow(model, *store, options, path);
        // The answer goes through the application object, which outlives every worker: the
        // receiver may be deleted on the interface thread at any moment, so it is looked at
        // only there, never from here.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, outcome, done] {
                // A context that has been deleted, or an empty done, drops the outcome without
                // telling anything.
                if (guard && done)
                    done(outcome);
            },
            Qt::QueuedConnection);
    });
}

ImageExportPanel* ImageExportPanel::open(const ProjectDocument& document, Settings& settings, QWidget* window,
                                         Finished finished)
{
    auto* panel = new ImageExportPanel(document, settings, window);
    QPointer<QWidget> owner(window);
    QObject::connect(panel, &QDialog::finished, panel, [panel, &document, &settings, owner, finished](int result) {
        const QStringList chosen = panel->selectedFiles();
        // Cancel, or no chosen name: nothing is exported and finished is not called.
        if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
            return;
        const ExportSize size = panel->chosenSize();
        // The size is stored as soon as the panel is accepted, whatever the export's outcome.
        settings.set(setting::exportSize, size);
        // The path gets the type's suffix if the typed name lacks it.
        const QString path = withSuffix(chosen.first(), panel->chosenType());
        // The dialog deletes itself once closed, so it cannot wait for the worker.
        QObject* context = owner ? static_cast<QObject*>(owner.data()) : QCoreApplication::instance();
        exportInBackground(document.model(), document.images(), panel->chosenOptions(), path, context,
                           [owner, finished](const ImageExportOutcome& outcome) {
                               // A written image needs no message of its own; every outcome then
                               // reaches finished.
                               switch (outcome.kind) {
                               case ImageExportOutcome::Kind::written:
                                   break;
                               case ImageExportOutcome::Kind::noData:
                                   Beeper::beep();
                                   break;
                               case ImageExportOutcome::Kind::writeFailed:
                                   // owner may be null here when the window has gone since the
                                   // export started.
                                   Files::showWriteError(outcome.path, outcome.error, owner);
                                   break;
                               }
                               if (finished)
                                   finished(outcome);
                           });
    });
    Alerts::openModal(panel, window);
    return panel;
}

} // namespace vorlix
