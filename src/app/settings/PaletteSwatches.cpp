/*
 * Lays out one SwatchButton per palette colour in a row. The row is rebuilt from storedPalette at
 * construction and on every paletteDidChange notification. A press or an edit on any swatch opens
 * the palette editor for that swatch's slot.
 */
#include "app/settings/PaletteSwatches.h"

#include "app/editor/inspectors/PaletteEditor.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace vorlix {

PaletteSwatches::PaletteSwatches(Settings& settings, PaletteEditor& editor, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_editor(editor)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
    settings.notifications().observe(setting::paletteDidChange, this, [this] { rebuild(); });
}

std::vector<SwatchButton*> PaletteSwatches::swatches() const
{
    std::vector<SwatchButton*> found;
    // Items that hold no SwatchButton are skipped.
    for (int i = 0; i < layout()->count(); ++i)
        if (auto* swatch = dynamic_cast<SwatchButton*>(layout()->itemAt(i)->widget()))
            found.push_back(swatch);
    return found;
}

void PaletteSwatches::rebuild()
{
    // Empties the layout front to back. Old swatches are hidden at once, and their deletion waits
    // because a rebuild can start while one is handling its own event.
    while (QLayoutItem* item = layout()->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const Palette palette = storedPalette(m_settings);
    for (std::size_t slot = 0; slot < palette.colors.size(); ++slot) {
        auto* swatch = new SwatchButton(palette[slot], m_settings);
        // The tooltip numbers slots from 1, so slot 0 reads "Colore 1".
        swatch->setToolTip(u"Colore "_s + QString::number(slot + 1) + u": "_s + palette[slot].hexString() +
                           u". Clic per cambiarlo"_s);
        // Captures the editor and the slot rather than the swatch, so the handler stays valid for
        // as long as the editor lives.
        swatch->onPress = [&editor = m_editor, slot] { editor.edit(slot); };
        swatch->onEdit = swatch->onPress;
        layout()->addWidget(swatch);
    }
}

} // namespace vorlix
