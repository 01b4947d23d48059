/*
 * Describes which style controls the property bar shows for a selection, as rows of item values,
 * without building any widgets. `styleRows` picks the rows: a single kind with its own panel gets
 * that panel's fixed rows. Any other selection gets one row of the style groups that every
 * selected kind has, or no rows when there are none. The helpers format slider values, map a
 * background colour to a palette position, and give a one-line text summary of an item. They also
 * hold the stamp list and cut a text to its first graphemes.
 */
#include "app/editor/inspectors/StyleRowTable.h"

#include "app/support/Icon.h"
#include "core/model/EnumerationTable.h"
#include "core/shapes/KindBehaviour.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Segment 0 sets the field to false and segment 1 sets it to true.
ChoiceAccess choiceOverBool(bool Style::*field) { return choiceOver(field, std::vector<bool>{false, true}); }

QStringList numberFormatLabels()
{
    QStringList labels;
    for (NumberFormat format : allCases<NumberFormat>())
        labels << QStringList{label(format, 1), label(format, 2), label(format, 3)}.join(u' ');
    return labels;
}

template <TextCodedEnum E>
std::vector<E> casesOf()
{
    // Copies the enum's cases into a vector, the form that choiceOver takes for its values.
    const auto cases = allCases<E>();
    return {cases.begin(), cases.end()};
}

std::vector<StyleRow> numberRows()
{
    // Two rows: size and start number, then shape and number style. Size runs from 10 to 48 in
    // whole steps, and the SpecialItem entries carry no settings of their own here.
    return {
        {SliderItem{.title = u"Dimensione"_s,
                    .field = &Style::fontSize,
                    .minimum = 10,
                    .maximum = 48,
                    .step = 1,
                    .actionName = u"Cambia dimensione dei numeri"_s},
         SeparatorItem{}, LabelItem{u"Parti da"_s}, SpecialItem::numberStartValue, SpecialItem::numberStartStepper},
        {LabelItem{u"Forma"_s},
         ChoiceItem{.labels = {u"Cerchio"_s, u"Goccia"_s},
                    .actionName = u"Cambia forma dei numeri"_s,
                    .access = choiceOver(&Style::numberShape, {NumberShape::circle, NumberShape::drop})},
         SeparatorItem{}, LabelItem{u"Numeri"_s},
         ChoiceItem{.labels = numberFormatLabels(),
                    .actionName = u"Cambia tipo di numeri"_s,
                    .access = choiceOver(&Style::numberFormat, casesOf<NumberFormat>())}},
    };
}

std::vector<StyleRow> stampRows()
{
    // The two button rows cover entries 0 to 7 and 8 to 15 of stampCatalogue's sixteen stamps;
    // stamp size runs from 16 to 160.
    return {
        {StampButtonsItem{.first = 0, .count = 8}},
        {StampButtonsItem{.first = 8, .count = 8}},
        {SliderItem{.title = u"Dimensione"_s,
                    .field = &Style::fontSize,
                    .minimum = 16,
                    .maximum = 160,
                    .step = 1,
                    .actionName = u"Cambia dimensione dei timbri"_s},
         SeparatorItem{}, SpecialItem::otherStamp},
    };
}

std::vector<StyleRow> textRows(bool isCallout)
{
    // The text background offers only none, solid and gradient; its three labels line up with the
    // three fill modes index for index.
    std::vector<StyleRow> rows{
        {SpecialItem::fontPopup,
         SliderItem{.title = u"Dimensione"_s,
                    .field = &Style::fontSize,
                    .minimum = 10,
                    .maximum = 96,
                    .step = 1,
                    .actionName = u"Cambia dimensione del testo"_s},
         ToggleItem{.title = u"Grassetto"_s, .field = &Style::fontBold, .actionName = u"Cambia grassetto"_s},
         ToggleItem{.title = u"Contorno"_s,
                    .field = &Style::textOutline,
                    .actionName = u"Cambia contorno del testo"_s,
                    .tip = u"Bordo attorno alle lettere, chiaro o scuro per contrasto con il colore del testo"_s}},
        {ToggleItem{.title = u"Riquadro"_s,
                    .field = &Style::textBoxBorder,
                    .actionName = u"Cambia riquadro del testo"_s,
                    .tip = u"Rettangolo di contorno attorno al testo"_s},
         SeparatorItem{}, LabelItem{u"Sfondo"_s},
         ChoiceItem{.labels = {u"Nessuno"_s, u"Pieno"_s, u"Sfumato"_s},
                    .actionName = u"Cambia sfondo del testo"_s,
                    .access = choiceOver(&Style::fill, {FillMode::none, FillMode::solid, FillMode::gradient})},
         SpecialItem::backgroundPopup},
    };
    // Only callouts get the alignment row; its images, tips and values follow the same left,
    // centre, right order.
    if (isCallout)
        rows.push_back(
            {LabelItem{u"Allinea"_s},
             ImageChoiceItem{.images = {Picture::alignLeft, Picture::alignCenter, Picture::alignRight},
                             .tips = {u"A sinistra"_s, u"Al centro"_s, u"A destra"_s},
                             .actionName = u"Cambia allineamento"_s,
                             .access = choiceOver(&Style::textAlignment, {TextAlignment::left, TextAlignment::center,
                                                                          TextAlignment::right})}});
    return rows;
}

std::vector<StyleRow> highlighterRows()
{
    // Coverage maps to opacity from 0.1 to 1 in steps of 0.05, shown as a percentage, so 0.35
    // reads "35%".
    return {{
        ToggleItem{.title = u"Segue il testo"_s,
                   .field = &Style::followsText,
                   .actionName = u"Segue il testo"_s,
                   .tip = u"La riga si aggancia alla riga di testo sotto"_s},
        SeparatorItem{},
        SliderItem{.title = u"Spessore"_s,
                   .field = &Style::lineWidth,
                   .minimum = 6,
                   .maximum = 48,
                   .step = 1,
                   .actionName = u"Cambia spessore"_s},
        SeparatorItem{},
        SliderItem{.title = u"Copertura"_s,
                   .field = &Style::opacity,
                   .minimum = 0.1,
                   .maximum = 1,
                   .step = 0.05,
                   .format = SliderFormat::percent,
                   .actionName = u"Cambia copertura"_s},
    }};
}

std::vector<StyleRow> cursorRows()
{
    ImageChoiceItem shapes{.tips = {},
                           .actionName = u"Cambia cursore"_s,
                           .access = choiceOver(&Style::cursorShape, casesOf<CursorShape>())};
    // Images and tips are appended in the same case order as the access, so segment i stands for
    // the i-th cursor shape.
    for (CursorShape shape : casesOf<CursorShape>()) {
        shapes.images.emplace_back(shape);
        shapes.tips << title(shape);
    }
    return {
        {shapes},
        {ToggleItem{.title = u"Clic"_s,
                    .field = &Style::clickMark,
                    .actionName = u"Cambia segno del clic"_s,
                    .tip = u"Un cerchio attorno alla punta, come per un clic"_s},
         SeparatorItem{},
         SliderItem{.title = u"Dimensione"_s,
                    .field = &Style::fontSize,
                    .minimum = 12,
                    .maximum = 96,
                    .step = 1,
                    .actionName = u"Cambia dimensione del cursore"_s}},
    };
}

std::vector<StyleRow> pixelateRows()
{
    // Segment 0 ("Pixel") stores pixelateAsBlur as false and segment 1 ("Sfuma") as true.
    return {
        {LabelItem{u"Effetto"_s}, ChoiceItem{.labels = {u"Pixel"_s, u"Sfuma"_s},
                                             .actionName = u"Cambia effetto"_s,
                                             .access = choiceOverBool(&Style::pixelateAsBlur)}},
        {SliderItem{.title = u"Intensità"_s,
                    .field = &Style::filterIntensity,
                    .minimum = 3,
                    .maximum = 40,
                    .step = 1,
                    .actionName = u"Cambia intensità"_s},
         ToggleItem{.title = u"Casuale"_s,
                    .field = &Style::pixelateRandom,
                    .actionName = u"Pixelato casuale"_s,
                    .tip = u"Solo per i pixel: aggiunge un disturbo ai blocchi, così la pixelatura è più difficile da "
                           u"invertire"_s}},
    };
}

std::vector<StyleRow> lensRows()
{
    // Magnification runs from 1.5 to 10 in half steps and shows with one decimal, so 2.5 reads
    // "2.5×".
    return {{
        SliderItem{.title = u"Bordo"_s,
                   .field = &Style::lineWidth,
                   .minimum = 1,
                   .maximum = 10,
                   .step = 1,
                   .actionName = u"Cambia bordo della lente"_s},
        SeparatorItem{},
        SliderItem{.title = u"Ingrandimento"_s,
                   .field = &Style::filterIntensity,
                   .minimum = 1.5,
                   .maximum = 10,
                   .step = 0.5,
                   .format = SliderFormat::magnification,
                   .actionName = u"Cambia ingrandimento"_s},
    }};
}

// A group's items in the row that a selection shares.
void appendGroup(StyleRow& row, StyleGroup group)
{
    // Each group appends its own items. Line width, line ends and measure add no separator of
    // their own, while the other groups begin with one.
    switch (group) {
    case StyleGroup::lineWidth:
        // Thickness runs from 1 to 30 in whole steps, wider than a panel's own range for some
        // kinds.
        row.push_back(SliderItem{.title = u"Spessore"_s,
                                 .field = &Style::lineWidth,
                                 .minimum = 1,
                                 .maximum = 30,
                                 .step = 1,
                                 .actionName = u"Cambia spessore"_s});
        return;
    case StyleGroup::arrowHeads:
        row.push_back(SeparatorItem{});
        // Two choices share the row: the head shape over three values, and single or double head
        // over a bool.
        row.push_back(
            ImageChoiceItem{.images = {Picture::headFilled, Picture::headOpen, Picture::headOutline},
                            .tips = {u"Punta piena"_s, u"Punta aperta"_s, u"Punta solo contorno"_s},
                            .actionName = u"Cambia punta"_s,
                            .access = choiceOver(&Style::arrowHeadStyle, {ArrowHeadStyle::filled, ArrowHeadStyle::open,
                                                                          ArrowHeadStyle::outline})});
        row.push_back(ImageChoiceItem{.images = {Picture::arrowSingle, Picture::arrowDouble},
                                      .tips = {u"Punta singola"_s, u"Doppia punta"_s},
                                      .actionName = u"Cambia estremi"_s,
                                      .access = choiceOverBool(&Style::arrowDoubleHead)});
        return;
    case StyleGroup::strokePattern:
        row.push_back(SeparatorItem{});
        row.push_back(LabelItem{u"Tratto"_s});
        row.push_back(ImageChoiceItem{.images = {Picture::strokeSolid, Picture::strokeDashed},
                                      .tips = {u"Tratto continuo"_s, u"Tratto tratteggiato"_s},
                                      .actionName = u"Cambia tratto"_s,
                                      .access = choiceOverBool(&Style::dashed)});
        return;
    case StyleGroup::lineEnds:
        row.push_back(LabelItem{u"Estremi"_s});
        row.push_back(ImageChoiceItem{.images = {Picture::lineEndsPlain, Picture::lineEndsDots},
                                      .tips = {u"Estremi lisci"_s, u"Un pallino a ogni estremo"_s},
                                      .actionName = u"Cambia estremi"_s,
                                      .access = choiceOverBool(&Style::lineDots)});
        return;
    case StyleGroup::outlineAndChalk:
        row.push_back(SeparatorItem{});
        row.push_back(
            ToggleItem{.title = u"Contorno"_s,
                       .field = &Style::shapeOutline,
                       .actionName = u"Cambia contorno"_s,
                       .tip = u"Bordo attorno alla forma, bianco o nero: quello che contrasta di più con il colore"_s});
        row.push_back(ToggleItem{.title = u"Gesso"_s,
                                 .field = &Style::chalk,
                                 .actionName = u"Cambia stile gesso"_s,
                                 .tip = u"Tratto a gesso: bordi irregolari e grana, come sulla lavagna"_s});
        return;
    case StyleGroup::measure:
        row.push_back(ToggleItem{
            .title = u"Misura"_s,
            .field = &Style::showsMeasure,
            .actionName = u"Cambia misura"_s,
            .tip = u"Scrive sulla linea la sua lunghezza in pixel dell'immagine, con una tacca a ogni estremo"_s});
        return;
    case StyleGroup::fill:
        row.push_back(SeparatorItem{});
        // Four labels for four fill modes, in the same order; unlike the text panel, shapes also
        // get the translucent mode.
        row.push_back(ChoiceItem{.labels = {u"Nessuno"_s, u"Velato"_s, u"Pieno"_s, u"Sfumato"_s},
                                 .actionName = u"Cambia riempimento"_s,
                                 .access = choiceOver(&Style::fill, {FillMode::none, FillMode::translucent,
                                                                     FillMode::solid, FillMode::gradient})});
        return;
    }
}

// The groups that every kind of the selection has, in one row.
StyleRow sharedRow(const std::set<AnnotationKind>& kinds)
{
    StyleRow row;
    // An empty selection gives an empty row rather than every group.
    if (kinds.empty())
        return row;
    // Groups go in enumerator order, whatever the order of the kinds. For example, if one kind has
    // line width and arrow heads and the other has only line width, the row holds just the
    // thickness slider.
    for (StyleGroup group : allEnumerators<StyleGroup>())
        if (std::all_of(kinds.begin(), kinds.end(),
                        [group](AnnotationKind kind) { return kindBehaviour(kind).styleGroups.contains(group); }))
            appendGroup(row, group);
    return row;
}

std::vector<StyleRow> panelRows(StylePanel panel)
{
    // Each panel maps to a fixed list of rows; the two text panels differ only in the callout's
    // alignment row.
    switch (panel) {
    case StylePanel::number:
        return numberRows();
    case StylePanel::stamp:
        return stampRows();
    case StylePanel::text:
        return textRows(false);
    case StylePanel::callout:
        return textRows(true);
    case StylePanel::highlighter:
        return highlighterRows();
    case StylePanel::cursor:
        return cursorRows();
    case StylePanel::pixelate:
        return pixelateRows();
    case StylePanel::blur:
        // Blur strength runs from 2 to 40 in whole steps.
        return {{SliderItem{.title = u"Intensità"_s,
                            .field = &Style::filterIntensity,
                            .minimum = 2,
                            .maximum = 40,
                            .step = 1,
                            .actionName = u"Cambia sfocatura"_s}}};
    case StylePanel::spotlight:
        // Darkness runs from 0.2 to 0.9 and shows as a percentage, so 0.45 reads "45%".
        return {{SliderItem{.title = u"Oscurità"_s,
                            .field = &Style::filterIntensity,
                            .minimum = 0.2,
                            .maximum = 0.9,
                            .step = 0.05,
                            .format = SliderFormat::percent,
                            .actionName = u"Cambia oscurità"_s}}};
    case StylePanel::lens:
        return lensRows();
    }
    // Reached only with a value outside the enum's cases.
    return {};
}

} // namespace

QString formatSliderValue(SliderFormat format, double value)
{
    switch (format) {
    case SliderFormat::integer:
        // llround rounds halves away from zero, so 2.5 shows as "3".
        return QString::number(std::llround(value));
    case SliderFormat::percent:
        // The fraction is scaled before rounding: 0.35 becomes 35 and shows as "35%".
        return QString::number(std::llround(value * 100)) + u'%';
    case SliderFormat::magnification:
        // Always one decimal: 2.5 shows as "2.5×" and 10 as "10.0×".
        return QString::asprintf("%.1f", value) + u'×';
    }
    return {};
}

ChoiceAccess backgroundColorAccess(std::function<Palette()> palette)
{
    // Position 0 means no background colour, and position i + 1 means palette colour i. The
    // palette is fetched on each call, so the current palette is used.
    return {
        .get =
            [palette](const Style& style) {
                if (!style.fillColor)
                    return 0;
                const std::vector<RGBAColor> colors = palette().colors;
                for (std::size_t i = 0; i < colors.size(); ++i)
                    if (colors[i] == *style.fillColor)
                        return int(i) + 1;
                // A colour not in the palette also reads as position 0, the same as no colour.
                return 0;
            },
        .set =
            [palette](Style& style, int index) {
                if (index <= 0) {
                    style.fillColor.reset();
                    return;
                }
                const std::vector<RGBAColor> colors = palette().colors;
                // Positions past the palette's end leave the colour as it was. With four colours,
                // position 2 sets colors[1] and position 5 changes nothing.
                if (std::size_t(index) <= colors.size())
                    style.fillColor = colors[std::size_t(index) - 1];
            },
    };
}

std::vector<StyleRow> styleRows(const std::set<AnnotationKind>& kinds)
{
    // A single kind without a panel falls through to the shared row.
    if (kinds.size() == 1)
        if (const std::optional<StylePanel> panel = kindBehaviour(*kinds.begin()).stylePanel)
            return panelRows(*panel);
    StyleRow shared = sharedRow(kinds);
    // No common groups give no rows at all, not one empty row.
    if (shared.empty())
        return {};
    return {std::move(shared)};
}

QString describe(const StyleRowItem& item)
{
    // One overload per item alternative; std::visit calls the one for the type the item holds, so
    // a choice of "Nessuno" and "Pieno" reads "Nessuno/Pieno".
    struct Describe {
        QString operator()(const SliderItem& s) const { return s.title; }
        QString operator()(const ToggleItem& t) const { return t.title; }
        QString operator()(const ChoiceItem& c) const { return c.labels.join(u'/'); }
        QString operator()(const ImageChoiceItem& c) const { return c.tips.join(u'/'); }
        QString operator()(const LabelItem& l) const { return l.text; }
        QString operator()(const SeparatorItem&) const { return u"|"_s; }
        QString operator()(const StampButtonsItem& s) const
        {
            // QStringList::mid clamps to the list's length, and the stamps are joined with nothing
            // between them.
            return stampCatalogue().mid(s.first, s.count).join(QString());
        }
        QString operator()(SpecialItem s) const
        {
            switch (s) {
            case SpecialItem::fontPopup:
                return u"[carattere]"_s;
            case SpecialItem::backgroundPopup:
                return u"[sfondo]"_s;
            case SpecialItem::numberStartValue:
                return u"[numero]"_s;
            case SpecialItem::numberStartStepper:
                return u"[parti da]"_s;
            case SpecialItem::otherStamp:
                return u"Altro…"_s;
            }
            // Reached only with a value outside the enum's cases.
            return {};
        }
    };
    return std::visit(Describe{}, item);
}

const QStringList& stampCatalogue()
{
    // Built once, on the first call, and the returned reference stays valid from then on. Several
    // stamps take more than one UTF-16 unit, so each is a string, not a character.
    static const QStringList stamps{u"✅"_s, u"❌"_s, u"⚠️"_s, u"❓"_s, u"❗️"_s, u"👍"_s, u"👎"_s, u"⭐️"_s,
                                    u"💡"_s, u"🔥"_s, u"👉"_s,      u"👀"_s, u"❤️"_s, u"🚫"_s, u"🎯"_s, u"🆕"_s};
    return stamps;
}

QString leadingGraphemes(const QString& text, int count)
{
    // Grapheme boundaries keep a character made of several UTF-16 units, such as an emoji's
    // surrogate pair, in one piece.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // Steps count boundaries forward from the start; a count of zero or less leaves end at 0 and
    // gives an empty string.
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // toNextBoundary returns -1 past the text's end, so a text shorter than count graphemes is
        // returned whole.
        if (next < 0)
            break;
        end = next;
    }
    // For example, "👍ab" with count 2 ends after the emoji's two UTF-16 units and the "a", giving
    // "👍a".
    return text.left(end);
}

} // namespace vorlix
