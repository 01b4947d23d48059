#pragma once
// The "Generale" page: what follows a capture, freezing and the loupe, the capture delay,
// the editor's idle return to the hand, toolbar labels, asking to save, tool styles and
// palette reset, and the update checks with their status. Every control writes its
// setting the moment it changes.

#include "app/settings/SettingsTabController.h"

class QLabel;
class QPushButton;

namespace vorlix {

class PaletteSwatches;

class GeneralSettingsViewController : public SettingsTabController {
    Q_OBJECT

public:
    explicit GeneralSettingsViewController(SettingsWindowController& window);

    void reload() override;

    QLabel* updateStatus() const { return m_updateStatus; }
    QPushButton* checkNow() const { return m_checkNow; }
    QPushButton* resetToolStylesButton() const { return m_resetToolStyles; }
    QPushButton* resetPaletteButton() const { return m_resetPalette; }
    PaletteSwatches* paletteSwatches() const { return m_paletteSwatches; }

    void resetToolStyles();
    void resetPalette();
    void checkUpdatesNow();
    void updateStatusChanged();

protected:
    QWidget* loadView() override;

private:
    QLabel* m_updateStatus;
    QPushButton* m_checkNow;
    QPushButton* m_resetToolStyles;
    QPushButton* m_resetPalette;
    PaletteSwatches* m_paletteSwatches = nullptr;
};

} // namespace vorlix
