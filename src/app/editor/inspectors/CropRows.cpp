/*
 * The crop content of the property bar. The constructor builds its single row and appends it to
 * the bar, keeping the canvas the bar had at that time. refresh writes the crop rectangle's size
 * into the label. The slots forward the aspect popup and the three buttons to the canvas's
 * sessions, and do nothing while there is no canvas.
 */
#include "app/editor/inspectors/CropRows.h"

#include "app/editor/inspectors/PropertyBar.h"
#include "app/support/AccentColor.h"
#include "app/support/SystemFont.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace vorlix {

namespace {

// Item i of the aspect popup is aspects[i]. The constructor and aspectChosen both depend on this
// order.
constexpr auto aspects = allCases<CropAspect>();

} // namespace

// The bar becomes the parent, so it deletes this content at the latest.
CropRows::CropRows(PropertyBar& bar) : BarRows(&bar), m_canvas(bar.canvas())
{
    auto* size = new QLabel;
    size->setTextFormat(Qt::PlainText);
    size->setFont(digitsFont(11, QFont::DemiBold));
    // Stored for refresh, which is the only code that writes its text.
    m_sizeLabel = size;

    QPushButton* apply = textButton(QStringLiteral("Applica"),
                                    QStringLiteral("Conferma il ritaglio (Invio, o doppio clic nel riquadro)"));
    // Return belongs to the canvas, which applies the crop itself.
    apply->setDefault(false);
    QPalette accent = apply->palette();
    // Apply gets the accent colour on its button role, marking it as the main action.
    accent.setColor(QPalette::Button, vorlixAccent());
    apply->setPalette(accent);
    connect(apply, &QPushButton::clicked, this, &CropRows::applyCrop);

    auto* popup = new QComboBox;
    popup->setAttribute(Qt::WA_MacSmallSize);
    popup->setFont(systemFont(11));
    for (const CropAspect aspect : aspects)
        popup->addItem(title(aspect));
    // With no canvas the popup starts on the free aspect.
    const CropAspect current = m_canvas ? m_canvas->canvas().sessions().cropAspect() : CropAspect::free;
    const auto found = std::find(aspects.begin(), aspects.end(), current);
    // An aspect not found in the list selects the first item.
    popup->setCurrentIndex(found == aspects.end() ? 0 : int(found - aspects.begin()));
    popup->setToolTip(QStringLiteral("Proporzioni del ritaglio"));
    // activated is emitted only for user choices, so setting the index above sends nothing to the
    // session.
    connect(popup, &QComboBox::activated, this, &CropRows::aspectChosen);

    QPushButton* whole =
        textButton(QStringLiteral("Immagine intera"), QStringLiteral("Riporta il riquadro a tutta l'immagine"));
    connect(whole, &QPushButton::clicked, this, &CropRows::resetCrop);
    QPushButton* cancel = textButton(QStringLiteral("Annulla"), QStringLiteral("Lascia il ritaglio com'era (Esc)"));
    connect(cancel, &QPushButton::clicked, this, &CropRows::cancelCrop);

    bar.addRow({label(QStringLiteral("Ritaglio")), size, separator(20), label(QStringLiteral("Proporzioni")), popup,
                separator(20), whole, cancel, apply});
}

void CropRows::refresh(const std::optional<CanvasStyleEditing::StyleContext>&)
{
    const CanvasView* canvas = m_canvas;
    const CropSession* crop = canvas ? canvas->canvas().session<CropSession>() : nullptr;
    // The style context is ignored. Without a crop session or label the text is left untouched.
    if (!crop || !m_sizeLabel)
        return;
    // Truncated, not rounded: 799.9 × 600.4 shows as "799 × 600 px".
    const Size size = crop->rect().size;
    // Cut toward zero: a fraction of a pixel is not yet a pixel.
    m_sizeLabel->setText(
        QStringLiteral("%1 × %2 px").arg(static_cast<long long>(size.width)).arg(static_cast<long long>(size.height)));
}

void CropRows::aspectChosen(int index)
{
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().sessions().setCropAspect(aspects[std::size_t(std::clamp(index, 0, int(aspects.size()) - 1))]);
}

void CropRows::resetCrop()
{
    CanvasView* canvas = m_canvas;
    const CropSession* crop = canvas ? canvas->canvas().session<CropSession>() : nullptr;
    if (!crop)
        return;
    // Resets the frame to the preview's full pixel size, starting at the origin.
    canvas->canvas().sessions().setCropRect(Rect{{0, 0}, crop->preview().pixelSize});
}

void CropRows::cancelCrop()
{
    // Cancel and apply go to the sessions, and do nothing without a canvas.
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().sessions().cancelCrop();
}

void CropRows::applyCrop()
{
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().sessions().applyCrop();
}

} // namespace vorlix
