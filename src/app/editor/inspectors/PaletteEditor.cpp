/*
 * Edits one slot of the stored palette through a single QColorDialog without buttons, created on
 * first use and then reused. `edit` records the slot and opens the dialog on that slot's colour.
 * Each currentColorChanged after that reaches `colorChanged`, which writes the colour into a fresh
 * copy of the stored palette and saves it to Settings, so every pick is stored immediately.
 */
#include "app/editor/inspectors/PaletteEditor.h"

#include "app/support/Alerts.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"

#include <QColorDialog>
#include <QSignalBlocker>

namespace vorlix {

Palette storedPalette(const Settings& settings) { return settings.get(setting::palette).migratedToCurrentStandard(); }

PaletteEditor::PaletteEditor(Settings& settings) : m_settings(settings) {}

// The dialog has no parent, so the editor deletes it. If it is already gone, the QPointer reads
// null and the delete does nothing.
PaletteEditor::~PaletteEditor() { delete m_dialog; }

void PaletteEditor::edit(std::size_t slot)
{
    const Palette palette = storedPalette(m_settings);
    // An out-of-range slot leaves both m_slot and the dialog unchanged.
    if (slot >= palette.colors.size())
        return;
    m_slot = slot;
    if (!m_dialog) {
        m_dialog = new QColorDialog;
        m_dialog->setOption(QColorDialog::NoButtons);
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        // The dialog is kept when closed so the next `edit` reuses it.
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        Alerts::placeWhenShown(m_dialog);
        connect(m_dialog, &QColorDialog::currentColorChanged, this, &PaletteEditor::colorChanged);
    }
    const RGBAColor& c = palette[slot];
    // Alpha is dropped; the dialog shows the colour opaque.
    QColor shown = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
    if (!shown.isValid())
        shown = Qt::white;
    {
        // Opening the dialog on the slot's colour is not an edit.
        const QSignalBlocker blocker(m_dialog);
        m_dialog->setCurrentColor(shown);
    }
    // Slots count from 0, but the title counts from 1: slot 0 is shown as "Colore 1".
    m_dialog->setWindowTitle(QStringLiteral("Colore %1 della palette").arg(slot + 1));
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void PaletteEditor::colorChanged(const QColor& color)
{
    if (!m_slot || !color.isValid())
        return;
    const QColor rgb = color.toRgb();
    Palette palette = storedPalette(m_settings);
    // The stored palette is read again here and the slot is checked against it before writing.
    if (*m_slot >= palette.colors.size())
        return;
    // Alpha is forced to 1, whatever the dialog held.
    palette[*m_slot] = {rgb.redF(), rgb.greenF(), rgb.blueF(), 1};
    m_settings.set(setting::palette, palette);
}

} // namespace vorlix
