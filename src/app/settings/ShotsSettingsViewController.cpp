/*
 * Builds the shots settings page and ties its controls to the settings and to the host. The two
 * template editors are made in the constructor, while the folder choosers, the clear button and
 * the size tags are made in loadView, so reload expects loadView to have run first. Folder actions
 * go through the host. When the projects bookmark does not resolve, the projects folder falls back
 * to a folder named after the app inside Documents. Emptying the history asks for confirmation
 * before it calls the host.
 */
#include "app/settings/ShotsSettingsViewController.h"

#include "app/settings/CaptureSizeTags.h"
#include "app/settings/FolderChooser.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/SettingsRow.h"
#include "app/settings/SettingsSection.h"
#include "app/settings/TemplateEditor.h"
#include "app/support/Alerts.h"
#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/ExportSettings.h"
#include "app/support/HistorySettings.h"
#include "app/support/Settings.h"
#include "app/support/SmallPushButton.h"

#include "core/formats/HistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>

#include <vector>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Every format, in order, each shown by the present date and time written in it.
std::vector<SettingChoice<TimestampFormat>> timestampExamples()
{
    // The time is read once, so every example in the pop-up shows the same moment, whatever the
    // time it takes to format them all.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<SettingChoice<TimestampFormat>> choices;
    // Only the format is used from each table entry; its stored text is ignored, and the label is
    // the format applied to now in the system locale and time zone.
    for (const auto& [format, text] : EnumTexts<TimestampFormat>::table)
        choices.push_back({format, timestampString(format, now, QLocale(), QTimeZone::systemTimeZone())});
    return choices;
}

} // namespace

// Each editor gets the default template it falls back to when its field is left blank, and a
// getter and setter that go straight to its setting. Because of this, an edit is stored without
// passing through the bindings.
ShotsSettingsViewController::ShotsSettingsViewController(SettingsWindowController& window)
    : SettingsTabController(window),
      m_projectName(new TemplateEditor(
          FilenameTemplate::standard(), [this] { return settings().get(setting::filenameTemplate); },
          [this](const FilenameTemplate& name) { settings().set(setting::filenameTemplate, name); }, this)),
      m_imageName(new TemplateEditor(
          FilenameTemplate::imageStandard(), [this] { return settings().get(setting::imageFilenameTemplate); },
          [this](const FilenameTemplate& name) { settings().set(setting::imageFilenameTemplate, name); }, this))
{
}

ShotsSettingsViewController::~ShotsSettingsViewController() = default;

// Uses the bookmarked folder only when it resolves as usable. Any other resolution gives the path
// of the default folder, which may not exist yet.
QString ShotsSettingsViewController::projectsFolderPath() const
{
    const BookmarkedFolder::Resolution projects = settings().projectsBookmark().resolve();
    if (projects.kind == BookmarkedFolder::Resolution::Kind::usable)
        return projects.path;
    // For example, with Documents at /home/u/Documents this gives /home/u/Documents/ followed by
    // the app's name.
    return QDir(AppConfig::userDocumentsDirectory()).filePath(AppConfig::name());
}

void ShotsSettingsViewController::showProjectsFolder()
{
    // The bookmark is resolved again here rather than through projectsFolderPath, because an
    // unusable bookmark has to lead to the folder being created, not opened.
    const BookmarkedFolder::Resolution projects = settings().projectsBookmark().resolve();
    if (projects.kind == BookmarkedFolder::Resolution::Kind::usable) {
        host().openFolder(projects.path, window());
        return;
    }
    // The host answers later, and the page may be destroyed before then; the QPointer turns the
    // answer into a no-op in that case.
    QPointer<ShotsSettingsViewController> self(this);
    host().createProjectsFolder(window(), [self](std::optional<QString> folder) {
        if (!self)
            return;
        if (folder)
            self->host().openFolder(*folder, self->window());
        // The chooser is reloaded whether or not a folder came back, so its path shows whatever
        // the bookmark now resolves to.
        self->m_projectsFolder->reload();
    });
}

// The two folder choosers share one shape. current gives the path shown, change stores a new
// folder (nothing means back to the default), and show opens it. The projects chooser stores
// through the bookmark, and the shots chooser stores through the host.
QWidget* ShotsSettingsViewController::loadView()
{
    const QString name = AppConfig::name();
    m_projectsFolder = new FolderChooser(
        {
            .current = [this] { return projectsFolderPath(); },
            .change =
                [this](const std::optional<QString>& folder) { return settings().projectsBookmark().set(folder); },
            .show = [this] { showProjectsFolder(); },
        },
        u"Scegli la cartella in cui salvare i progetti"_s, u"Torna a Documenti/"_s + name, this);
    m_shotsFolder = new FolderChooser(
        {
            .current = [this] { return host().historyFolder(); },
            .change = [this](const std::optional<QString>& folder) { return host().setHistoryFolder(folder); },
            .show = [this] { host().showHistoryFolder(window()); },
        },
        u"Scegli la cartella in cui salvare gli scatti"_s, u"Torna a Download/"_s + name, this);
    m_clear = new SmallPushButton(u"Svuota…"_s);
    connect(m_clear, &QPushButton::clicked, this, &ShotsSettingsViewController::clearHistory);
    // The observer is registered against this controller, so it stops calling refit once the
    // controller is destroyed.
    m_sizeTags = new CaptureSizeTags(settings(), host());
    // The window's height follows the lines of size tags.
    settings().notifications().observe(setting::captureSizesDidChange, this, [this] { refit(); });

    // The switch and the pop-up of the stamp each store both: turning stamps on keeps the
    // format shown.
    SettingsBindings& bind = bindings();
    // Rows appear in the order listed. A row with only a control holds a chooser's buttons under
    // that chooser's path row.
    return new SettingsPage({
        new SettingsSection(u"Impostazioni progetto"_s,
                            {
                                {.label = u"Nome del file"_s,
                                 .detail = u"Nome proposto quando salvi un progetto"_s,
                                 .control = m_projectName},
                                {.label = u"Cartella dove salvare"_s,
                                 .detail = u"Dove si apre la finestra di salvataggio. Quella predefinita si crea al "
                                           u"primo salvataggio"_s,
                                 .control = m_projectsFolder->pathControl()},
                                {.control = m_projectsFolder->buttons()},
                            }),
        new SettingsSection(
            u"Impostazioni screenshot"_s,
            {
                {.label = u"Nome del file"_s,
                 .detail = u"Nome proposto quando esporti un'immagine"_s,
                 .control = m_imageName},
                {.label = u"Data e ora sullo scatto"_s,
                 .detail = u"Mette sull'immagine una scritta con data e ora dello scatto: puoi spostarla, cambiarla "
                           u"o cancellarla"_s,
                 .control = bind.bindSwitch(setting::timestampOnShots,
                                            {.then = [this] { bindings().store(setting::timestampFormat); }})},
                {.label = u"Formato della data e ora"_s,
                 .detail = u"Come si scrive in italiano, tranne l'ultimo"_s,
                 .control = bind.bindChoice(setting::timestampFormat, timestampExamples(),
                                            {.enabledWhen = &setting::timestampOnShots,
                                             .then = [this] { bindings().store(setting::timestampOnShots); }})},
                {.label = u"Misure fisse preferite"_s,
                 .detail = u"Compaiono nel menu «Cattura area di misura fissa»"_s,
                 .control = m_sizeTags},
                {.label = u"Cartella dove salvare"_s,
                 .detail = u"Ogni scatto è un PNG con data e ora nel nome"_s,
                 .control = m_shotsFolder->pathControl()},
                {.control = m_shotsFolder->buttons()},
                {.label = u"Cronologia: salva ogni scatto"_s,
                 .detail = u"Gli ultimi compaiono nel menu dell'icona"_s,
                 .control = bind.bindSwitch(setting::historyEnabled),
                 .dashedAbove = true},
                {.label = u"Cancella gli scatti dopo"_s,
                 .detail = u"Pulizia all'avvio, all'uscita e una volta al giorno. I progetti salvati non si toccano"_s,
                 .control = bind.bindStepper(setting::historyRetentionDays, u"giorni"_s)},
                {.label = u"Svuota la cronologia"_s,
                 .detail = u"Cancella subito tutti gli scatti di "_s + name,
                 .control = m_clear},
            },
            u"Nei nomi: {data}, {ora} e {app} (l'app da cui viene lo scatto)."_s),
    });
}

// Brings back the stored templates and folder paths. The switches, choice and stepper are not
// reloaded here.
void ShotsSettingsViewController::reload()
{
    m_projectName->reload();
    m_imageName->reload();
    m_projectsFolder->reload();
    m_shotsFolder->reload();
}

void ShotsSettingsViewController::clearHistory()
{
    const QString name = AppConfig::name();
    // The title and the message are the same text; the details go in the informative text.
    auto* box = new QMessageBox(QMessageBox::Warning, u"Svuotare la cronologia?"_s, u"Svuotare la cronologia?"_s);
    box->setInformativeText(u"Tutti gli scatti di "_s + name +
                            u" nella cartella degli scatti verranno cancellati. Gli altri file della cartella e i "
                            u"progetti salvati non vengono toccati. L'operazione non si può annullare."_s);
    // The destructive button is added first, so it gets index 0, which is the only answer the
    // completion acts on.
    box->addButton(u"Svuota"_s, QMessageBox::DestructiveRole);
    box->addButton(u"Annulla"_s, QMessageBox::RejectRole);
    QPointer<ShotsSettingsViewController> self(this);
    // The box is parented to the settings window only while this page is visible. Otherwise it is
    // shown on its own.
    Alerts::present(box, isVisible() ? window() : nullptr, [self](int button) {
        if (!self || button != 0)
            return;
        // A failure reported by the history as a HistoryError becomes a second alert with only an
        // OK button and no completion. Any other exception is not caught here.
        try {
            self->host().clearHistory();
        } catch (const HistoryError& error) {
            auto* failed = new QMessageBox(QMessageBox::Warning, u"Svuota la cronologia"_s, error.message());
            failed->addButton(u"OK"_s, QMessageBox::AcceptRole);
            Alerts::present(failed, self->isVisible() ? self->window() : nullptr, {});
        }
    });
}

} // namespace vorlix
