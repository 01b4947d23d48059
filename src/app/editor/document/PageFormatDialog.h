#pragma once
// The page format of a document's prints ("Formato di stampa"): the paper, one of the
// usual sizes, and the margins in millimetres. The orientation is not asked for: each print
// takes the picture's own (DocumentPrinting). Qt's page setup dialog serves the system's
// printers alone and complains on the terminal about any other, such as the PDF printer of
// a computer without printers, so the program asks with this dialog of its own.

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>

#include <array>

class QComboBox;
class QDoubleSpinBox;

namespace vorlix {

class PageFormatDialog final : public QDialog {
public:
    struct Paper {
        QPageSize::PageSizeId size;
        const char16_t* title;
    };
    // The papers offered, in the list's order; a format of another paper given to the
    // dialog comes first, under Qt's name for it.
    static constexpr std::array papers = std::to_array<Paper>({
        {QPageSize::A3, u"A3 (297 × 420 mm)"},
        {QPageSize::A4, u"A4 (210 × 297 mm)"},
        {QPageSize::A5, u"A5 (148 × 210 mm)"},
        {QPageSize::B5, u"B5 (176 × 250 mm)"},
        {QPageSize::Letter, u"Lettera USA (8,5 × 11 pollici)"},
        {QPageSize::Legal, u"Legale USA (8,5 × 14 pollici)"},
    });
    // The sides of the margins, in the order of their fields.
    enum class Side { top, bottom, left, right };

    // Starts from `format`: its paper and its margins.
    explicit PageFormatDialog(const QPageLayout& format, QWidget* parent = nullptr);

    // The format chosen: the paper, upright, with the margins given.
    QPageLayout pageLayout() const;

    QComboBox& paperField() const { return *m_paper; }
    QDoubleSpinBox& marginField(Side side) const { return *m_margins[std::size_t(side)]; }

private:
    QComboBox* m_paper;
    std::array<QDoubleSpinBox*, 4> m_margins{};
};

} // namespace vorlix
