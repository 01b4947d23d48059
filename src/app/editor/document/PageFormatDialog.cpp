/*
 * A dialog that fills a paper list and four margin fields from a QPageLayout, and that
 * pageLayout() reads back into a new portrait layout. The list's item data are QPageSize values,
 * so the given paper can be found and read back directly. The margin fields are kept in an array
 * indexed by Side, which lets marginField and pageLayout reach each side's field.
 */
#include "app/editor/document/PageFormatDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The upper bound of every margin field's range.
constexpr double largestMargin = 100; // millimetres

// The order of marginRows sets the order of the form's rows. Each row's side decides which
// m_margins slot holds its field.
struct MarginRow {
    PageFormatDialog::Side side;
    const char16_t* label;
};
constexpr std::array marginRows = std::to_array<MarginRow>({
    {PageFormatDialog::Side::top, u"Margine superiore:"},
    {PageFormatDialog::Side::bottom, u"Margine inferiore:"},
    {PageFormatDialog::Side::left, u"Margine sinistro:"},
    {PageFormatDialog::Side::right, u"Margine destro:"},
});

double marginOf(const QMarginsF& margins, PageFormatDialog::Side side)
{
    switch (side) {
    case PageFormatDialog::Side::top:
        return margins.top();
    case PageFormatDialog::Side::bottom:
        return margins.bottom();
    case PageFormatDialog::Side::left:
        return margins.left();
    case PageFormatDialog::Side::right:
        return margins.right();
    }
    // Reached only by a Side value outside its four named cases.
    return 0;
}

} // namespace

PageFormatDialog::PageFormatDialog(const QPageLayout& format, QWidget* parent) : QDialog(parent), m_paper(new QComboBox)
{
    setWindowTitle(u"Formato di stampa"_s);
    const QPageSize given = format.pageSize();
    // A paper outside `papers` is offered first, under its own name, so the given format is never
    // lost from the list.
    if (std::none_of(papers.begin(), papers.end(), [&](const Paper& paper) { return paper.size == given.id(); }))
        m_paper->addItem(given.name(), QVariant::fromValue(given));
    for (const Paper& paper : papers)
        m_paper->addItem(QString::fromUtf16(paper.title), QVariant::fromValue(QPageSize(paper.size)));
    // When no item's data matches, findData gives -1, and max turns it into 0, the first item.
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(QVariant::fromValue(given))));

    auto* fields = new QFormLayout;
    fields->addRow(u"Carta:"_s, m_paper);
    const QMarginsF margins = format.margins(QPageLayout::Millimeter);
    for (const MarginRow& row : marginRows) {
        auto* field = new QDoubleSpinBox;
        // QDoubleSpinBox clamps a given margin to 0–100 mm and shows it to one decimal.
        field->setRange(0, largestMargin);
        field->setDecimals(1);
        field->setSuffix(u" mm"_s);
        field->setValue(marginOf(margins, row.side));
        // Indexed by Side, the order in which marginField looks it up.
        m_margins[std::size_t(row.side)] = field;
        fields->addRow(QString::fromUtf16(row.label), field);
    }

    auto* note = new QLabel(u"Ogni stampa prende l'orientamento dell'immagine: orizzontale se è più larga che alta."_s);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox;
    QPushButton* confirm = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Annulla"_s, QDialogButtonBox::RejectRole);
    // Return in the dialog accepts it.
    confirm->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

QPageLayout PageFormatDialog::pageLayout() const
{
    // Each field's value, in millimetres.
    const auto margin = [&](Side side) { return marginField(side).value(); };
    // Margins past what the paper holds are brought within it.
    return QPageLayout(m_paper->currentData().value<QPageSize>(), QPageLayout::Portrait,
                       QMarginsF(margin(Side::left), margin(Side::top), margin(Side::right), margin(Side::bottom)),
                       QPageLayout::Millimeter);
}

} // namespace vorlix
