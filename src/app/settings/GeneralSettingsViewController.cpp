/*
 * Builds the "Generale" page. The constructor makes the controls that need their own slots: the
 * update status label, "Controlla ora", and two "Ripristina" buttons. It owns them until loadView
 * places them. loadView lays out four sections, where bindings create and write the plain
 * switches, choices and steppers. updateStatusChanged rewrites the status line from the host. It
 * runs both through reload and on every updateStatusDidChange notification, so the label follows
 * checks started from any place.
 */
#include "app/settings/GeneralSettingsViewController.h"

#include "app/settings/PaletteSwatches.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/SettingsRow.h"
#include "app/settings/SettingsSection.h"
#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"
#include "app/support/SmallPushButton.h"
#include "app/support/StyleSettings.h"
#include "app/support/UpdateSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The controller is the parent, so the buttons are owned before any page holds them.
QPushButton* smallPushButton(const QString& title, QWidget* owner) { return new SmallPushButton(title, {}, owner); }

} // namespace

GeneralSettingsViewController::GeneralSettingsViewController(SettingsWindowController& window)
    : SettingsTabController(window),
      m_updateStatus(settingsLabel({}, 11)),
      m_checkNow(smallPushButton(u"Controlla ora"_s, this)),
      m_resetToolStyles(smallPushButton(u"Ripristina"_s, this)),
      m_resetPalette(smallPushButton(u"Ripristina"_s, this))
{
    // settingsLabel gives no owner. This controller holds the label until the status line's layout
    // takes it.
    m_updateStatus->setParent(this);
    // Only the text role is greyed, so the label reads as secondary next to the enabled button.
    QPalette grey = m_updateStatus->palette();
    grey.setColor(QPalette::WindowText, secondaryLabelColor(*m_updateStatus));
    m_updateStatus->setPalette(grey);
    connect(m_resetToolStyles, &QPushButton::clicked, this, &GeneralSettingsViewController::resetToolStyles);
    connect(m_resetPalette, &QPushButton::clicked, this, &GeneralSettingsViewController::resetPalette);
    connect(m_checkNow, &QPushButton::clicked, this, &GeneralSettingsViewController::checkUpdatesNow);
    // The checker's status, whenever it changes (the page lives as long as the program).
    settings().notifications().observe(setting::updateStatusDidChange, this, [this] { updateStatusChanged(); });
}

QWidget* GeneralSettingsViewController::loadView()
{
    const QString name = AppConfig::name();
    SettingsBindings& bind = bindings();
    // A fresh PaletteSwatches each time the view loads. The accessor returns null until then.
    m_paletteSwatches = new PaletteSwatches(settings(), host().paletteEditor());
    auto* statusLine = new QWidget;
    auto* status = new QHBoxLayout(statusLine);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(10);
    status->addWidget(m_updateStatus);
    status->addWidget(m_checkNow);

    // Turned on or off, the key's row posts the status change; turned on, a check starts.
    const auto checkWhenTurnedOn = [this] {
        // Passed as the binding's then, which runs after store. So this reads the value the switch
        // has just written.
        if (settings().get(setting::checksForUpdates))
            host().checkForUpdates();
    };
    // Section and row order here is the order on screen: Cattura, Editor, Palette, Aggiornamenti.
    return new SettingsPage({
        new SettingsSection(
            u"Cattura"_s,
            {
                {.label = u"Dopo uno scatto"_s,
                 .detail = u"L'editor per annotare, o una miniatura in un angolo"_s,
                 .control =
                     bind.bindChoice(setting::afterCapture, {{AfterCapture::openEditor, u"Apri l'editor"_s},
                                                             {AfterCapture::quickPreview, u"Anteprima rapida"_s}})},
                {.label = u"Congela lo schermo"_s,
                 .detail = u"Mentre scegli l'area lo schermo resta fermo"_s,
                 .control = bind.bindSwitch(setting::freezeScreen)},
                {.label = u"Lente d'ingrandimento"_s,
                 .detail = u"Con il mirino, accanto al cursore (serve lo schermo congelato). Durante la scelta il "
                           u"tasto L la mostra o la nasconde"_s,
                 .control = bind.bindSwitch(setting::showsLoupe, {.enabledWhen = &setting::freezeScreen})},
                {.label = u"Cattura ritardata"_s,
                 .detail = u"Attesa prima dello scatto, per aprire menu e descrizioni"_s,
                 .control = bind.bindStepper(setting::captureDelay, u"s"_s)},
            }),
        new SettingsSection(
            u"Editor"_s,
            {
                {.label = u"Torna allo strumento «Mano» dopo"_s,
                 .detail = u"Secondi senza usare la tela; 0 = mai. Anche Esc torna alla Mano"_s,
                 .control = bind.bindStepper(setting::toolIdleSeconds, u"s"_s)},
                {.label = u"Nomi sotto le icone"_s,
                 .detail = u"Nella barra degli strumenti"_s,
                 .control = bind.bindSwitch(setting::toolbarShowsLabels)},
                {.label = u"Chiedi di salvare il progetto"_s,
                 .detail = u"Alla chiusura, se hai fatto modifiche. Lo scatto resta comunque nella cartella degli "
                           u"scatti"_s,
                 .control = bind.bindSwitch(setting::askToSaveOnClose)},
                {.label = u"Stili degli strumenti"_s,
                 .detail = u"Colore, spessore e opzioni di tutti gli strumenti tornano a quelli iniziali (rosso; "
                           u"giallo per l'evidenziatore). I preset restano"_s,
                 .control = m_resetToolStyles},
            }),
        new SettingsSection(u"Palette"_s,
                            {
                                {.label = u"Colori"_s,
                                 .detail = u"Clic su un colore per cambiarlo. Gli oggetti già disegnati non cambiano"_s,
                                 .control = m_paletteSwatches},
                                {.label = u"Colori predefiniti"_s,
                                 .detail = u"Quelli iniziali di "_s + name,
                                 .control = m_resetPalette},
                            }),
        new SettingsSection(
            u"Aggiornamenti"_s,
            {
                {.label = u"Controlla gli aggiornamenti"_s,
                 .detail = u"Una volta al giorno, sul sito di "_s + name +
                           u". Non invia dati e non installa nulla: avvisa nei menu, sotto Informazioni"_s,
                 .control = bind.bindSwitch(setting::checksForUpdates, {.then = checkWhenTurnedOn})},
                {.label = u"Stato"_s, .control = statusLine},
            }),
    });
}

// Only the status needs refreshing here. Its text comes from the host rather than a bound setting.
void GeneralSettingsViewController::reload() { updateStatusChanged(); }

void GeneralSettingsViewController::resetToolStyles() { settings().resetToolStyles(); }

// Writes the standard palette to the settings. PaletteSwatches rebuilds from the paletteDidChange
// notification, not from this call.
void GeneralSettingsViewController::resetPalette() { settings().set(setting::palette, Palette::standard()); }

// The same host check that turning the switch on starts.
void GeneralSettingsViewController::checkUpdatesNow() { host().checkForUpdates(); }

void GeneralSettingsViewController::updateStatusChanged()
{
    const UpdateStatus status = host().updateStatus();
    // When an update is available, its version is appended. For example, version "2.1" gives the
    // title followed by " (versione 2.1)".
    QString text = status.title();
    if (const UpdateInfo* update = status.availableUpdate())
        text += u" (versione "_s + update->version + u")"_s;
    m_updateStatus->setText(text);
    // The button is disabled only in the Disabled state; every other state allows a manual check.
    m_checkNow->setEnabled(!std::holds_alternative<UpdateStatus::Disabled>(status.state));
}

} // namespace vorlix
