// The "Generale" and "Scatti" pages: each control shows the stored value every time its
// page appears (whoever changed it), and each control writes its setting at once.

#include "app/editor/inspectors/SwatchButton.h"
#include "app/settings/CaptureSizeTags.h"
#include "app/settings/FolderChooser.h"
#include "app/settings/GeneralSettingsViewController.h"
#include "app/settings/NumberStepper.h"
#include "app/settings/PaletteSwatches.h"
#include "app/settings/SettingsRow.h"
#include "app/settings/ShotsSettingsViewController.h"
#include "app/settings/TemplateEditor.h"
#include "app/support/CaptureSettings.h"
#include "app/support/EditorSettings.h"
#include "app/support/ExportSettings.h"
#include "app/support/HistorySettings.h"
#include "app/support/StyleSettings.h"
#include "app/support/UpdateSettings.h"

#include "SettingsFixture.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

struct SettingsPages : testing::Test, SettingsFixture {
    std::unique_ptr<SettingsWindowController> controller;
    QStringList posted;

    SettingsPages()
    {
        QObject::connect(&notifications, &NotificationCenter::posted,
                         [this](Notification notification) { posted << notification.text(); });
        // What the checker would say from the stored record alone.
        status = [this] {
            if (!settings.get(setting::checksForUpdates))
                return UpdateStatus::disabled();
            const std::optional<UpdateInfo> latest = settings.get(setting::latestUpdate);
            return latest ? UpdateStatus::updateAvailable(*latest) : UpdateStatus::notVerified();
        };
        controller = std::make_unique<SettingsWindowController>(settings, *this);
    }

    // Tab 0 is assumed to be the "Generale" page. The static_cast does not check the type, so the
    // tab order the controller builds must stay as it is.
    GeneralSettingsViewController& general() const
    {
        return static_cast<GeneralSettingsViewController&>(*controller->tabs()[0].page);
    }
    ShotsSettingsViewController& shots() const
    {
        return static_cast<ShotsSettingsViewController&>(*controller->tabs()[1].page);
    }

    // The control bound to `key`, on whichever page shows it (once that page was shown).
    template <class Control, class T>
    Control* control(const SettingKey<T>& key) const
    {
        // Searches the tabs in order and returns the first control of type Control bound to the
        // key. A page's bindings only have its controls once that page has been shown, so callers
        // show the tab first.
        for (const SettingsWindowController::Tab& tab : controller->tabs())
            if (Control* found = tab.page->bindings().control<Control>(key))
                return found;
        // The failure names the key's text so the case shows which binding was not found, and
        // nullptr is returned.
        ADD_FAILURE() << "no control for " << key.text();
        return nullptr;
    }
    QCheckBox* switchOf(const SettingKey<bool>& key) const { return control<QCheckBox>(key); }
    NumberStepper* stepperOf(const SettingKey<std::int64_t>& key) const { return control<NumberStepper>(key); }
    template <class T>
    QComboBox* choiceOf(const SettingKey<T>& key) const
    {
        return control<QComboBox>(key);
    }

    // The window is shown before the tab is selected. Each case in the loops below reopens the
    // window this way, even after it was closed.
    void showTab(int tab)
    {
        controller->show();
        controller->selectTab(tab);
    }

    // selectAll makes the typed text replace the field's current value. The Return key commits the
    // typing, and that commit is where the stepper writes the setting. The write tests show the
    // value clamped to the row's range at that point.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Builds a short state string from the check box, for example "on", "off" or "on,disabled".
    // One string holds both the checked state and whether the box is enabled.
    static QString checkState(const QCheckBox* box)
    {
        return QString::fromLatin1(box->isChecked() ? "on" : "off") + (box->isEnabled() ? "" : ",disabled");
    }
};

// The one message box open now, from any window.
QMessageBox* openBox()
{
    // Looks at each top-level widget, then at its child message boxes, because a box can be its
    // own window or a child of the settings window. The first visible one found is returned.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            return box;
        for (QMessageBox* box : top->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
    }
    return nullptr;
}

// Matches the button by its exact visible text and clicks only the first match. If no button has
// that text, a non-fatal failure names the missing title.
void press(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == title) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << title.toStdString();
}

} // namespace

// Each case opens its page, changes the setting behind the page's back, switches to the other page
// and back, and then reads the control. A control that only read its value once, when built, would
// keep showing the value from before the change.
TEST_F(SettingsPages, EveryControlShowsTheStoredValueEachTimeItsPageAppears)
{
    struct Case {
        const char* name;
        int tab;
        // Takes Settings so the case can use the typed setters. Cases that capture this write raw
        // values through store() instead, to store strings or numbers the typed API would not
        // produce.
        std::function<void(Settings&)> change; // elsewhere, while the page is open
        std::function<QString(SettingsPages&)> shown;
        QString expected;
    };
    // The temporary folder from the fixture; the "projects folder" case points the bookmark at it.
    const QString folder = folders.path();
    const Case cases[] = {
        {"after capture", 0, [](Settings& s) { s.set(setting::afterCapture, AfterCapture::quickPreview); },
         [](SettingsPages& t) { return t.choiceOf(setting::afterCapture)->currentText(); }, u"Anteprima rapida"_s},
        {"after capture unknown", 0, [this](Settings&) { store().set(u"afterCapture"_s, u"altro"_s); },
         [](SettingsPages& t) { return t.choiceOf(setting::afterCapture)->currentText(); }, u"Apri l'editor"_s},
        {"freeze off", 0, [](Settings& s) { s.set(setting::freezeScreen, false); },
         [](SettingsPages& t) {
             // With freezing off, the loupe switch must show "on,disabled". It keeps its own
             // stored value but cannot be changed while freezing is off.
             return checkState(t.switchOf(setting::freezeScreen)) + "|" + checkState(t.switchOf(setting::showsLoupe));
         },
         u"off|on,disabled"_s},
        {"loupe off", 0, [](Settings& s) { s.set(setting::showsLoupe, false); },
         [](SettingsPages& t) { return checkState(t.switchOf(setting::showsLoupe)); }, u"off"_s},
        {"delay", 0, [](Settings& s) { s.set(setting::captureDelay, 7); },
         [](SettingsPages& t) { return t.stepperOf(setting::captureDelay)->text(); }, u"7"_s},
        {"delay 0 written elsewhere", 0, [this](Settings&) { store().set(u"captureDelay"_s, 0); },
         [](SettingsPages& t) { return t.stepperOf(setting::captureDelay)->text(); }, u"0"_s},
        {"idle", 0, [](Settings& s) { s.set(setting::toolIdleSeconds, 120); },
         [](SettingsPages& t) { return t.stepperOf(setting::toolIdleSeconds)->text(); }, u"120"_s},
        {"labels", 0, [](Settings& s) { s.set(setting::toolbarShowsLabels, false); },
         [](SettingsPages& t) { return checkState(t.switchOf(setting::toolbarShowsLabels)); }, u"off"_s},
        {"ask to save", 0, [](Settings& s) { s.set(setting::askToSaveOnClose, false); },
         [](SettingsPages& t) { return checkState(t.switchOf(setting::askToSaveOnClose)); }, u"off"_s},
        {"updates", 0, [](Settings& s) { s.set(setting::checksForUpdates, false); },
         [](SettingsPages& t) {
             // Turning update checks off must change three things on the page: the switch, the
             // status label (through the status lambda's disabled branch) and the enabled state of
             // "Controlla ora".
             return checkState(t.switchOf(setting::checksForUpdates)) + "|" + t.general().updateStatus()->text() +
                    (t.general().checkNow()->isEnabled() ? "" : "|disabled");
         },
         u"off|No verifica aggiornamenti|disabled"_s},
        {"update available", 0,
         [](Settings& s) {
             // Only the version is filled in. The status lambda reads latestUpdate and takes the
             // updateAvailable branch, so the label names version 2.1.
             s.set(setting::latestUpdate, UpdateInfo{.version = u"2.1"_s, .build = {}, .url = {}, .notes = {}});
         },
         [](SettingsPages& t) { return t.general().updateStatus()->text(); }, u"Da aggiornare (versione 2.1)"_s},
        {"project name", 1, [](Settings& s) { s.set(setting::filenameTemplate, {u"Mio {data}"_s}); },
         [](SettingsPages& t) { return t.shots().projectName()->field()->text(); }, u"Mio {data}"_s},
        {"image name", 1, [](Settings& s) { s.set(setting::imageFilenameTemplate, {u"Img {ora}"_s}); },
         [](SettingsPages& t) { return t.shots().imageName()->field()->text(); }, u"Img {ora}"_s},
        {"stamps on", 1, [](Settings& s) { s.set(setting::timestampOnShots, true); },
         [](SettingsPages& t) {
             // Turning stamps on must also enable the format choice. The string ends in "|format"
             // only when the combo box is enabled.
             return checkState(t.switchOf(setting::timestampOnShots)) +
                    (t.choiceOf(setting::timestampFormat)->isEnabled() ? "|format" : "|no format");
         },
         u"on|format"_s},
        {"stamp format", 1, [](Settings& s) { s.set(setting::timestampFormat, TimestampFormat::iso); },
         [](SettingsPages& t) { return QString::number(t.choiceOf(setting::timestampFormat)->currentIndex()); },
         u"4"_s},
        {"stamp format unknown", 1, [this](Settings&) { store().set(u"timestampFormat"_s, u"nessuno"_s); },
         [](SettingsPages& t) { return QString::number(t.choiceOf(setting::timestampFormat)->currentIndex()); },
         u"0"_s},
        {"history off", 1, [](Settings& s) { s.set(setting::historyEnabled, false); },
         [](SettingsPages& t) { return checkState(t.switchOf(setting::historyEnabled)); }, u"off"_s},
        {"retention", 1, [](Settings& s) { s.set(setting::historyRetentionDays, 30); },
         [](SettingsPages& t) { return t.stepperOf(setting::historyRetentionDays)->text(); }, u"30"_s},
        {"projects folder", 1, [folder](Settings& s) { ASSERT_TRUE(s.projectsBookmark().set(folder)); },
         [](SettingsPages& t) { return t.shots().projectsFolder()->shownFolder(); }, QDir::toNativeSeparators(folder)},
        {"favourite sizes", 1,
         [](Settings& s) { s.set(setting::captureSizes, {{.width = 800, .height = 600, .ratioOnly = false}}); },
         [](SettingsPages& t) { return t.shots().sizeTags()->buttons().front()->text(); }, u"800 × 600  ✕"_s},
    };
    // The cases run one after another on the same controller, so each one starts from the store
    // left empty by the cleanup at the end of the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsPages& t = *this;
        t.showTab(c.tab);
        // The value before the change is kept only for the failure message, to show whether the
        // page ever moved off its old value.
        const QString before = c.shown(t);
        c.change(settings);
        // Shown again: after switching to the other page and back.
        t.showTab(1 - c.tab);
        t.showTab(c.tab);
        EXPECT_EQ(c.shown(t), c.expected) << "before: " << before.toStdString();
        // Back to the defaults for the next case.
        for (const QString& key : store().values().keys())
            store().remove(key);
        settings.projectsBookmark().forget();
    }
}

// Each case acts on one control the way a user would and then reads the setting straight back,
// with no save step in between. Some cases also count the notifications that the write posts.
TEST_F(SettingsPages, EveryControlWritesItsSettingAtOnce)
{
    struct Case {
        const char* name;
        int tab;
        std::function<void(SettingsPages&)> act;
        std::function<QString(SettingsPages&)> stored;
        QString expected;
    };
    const Case cases[] = {
        {"after capture", 0,
         [](SettingsPages& t) {
             // QComboBox emits activated only for a user's choice, and setCurrentIndex does not
             // emit it, so the signal is emitted by hand to reach the page's handler. Index 1 must
             // store quickPreview.
             t.choiceOf(setting::afterCapture)->setCurrentIndex(1);
             emit t.choiceOf(setting::afterCapture)->activated(1);
         },
         [](SettingsPages& t) { return QString::fromLatin1(enumText(t.settings.get(setting::afterCapture))); },
         u"quickPreview"_s},
        // The loupe keeps its own value while freezing is off.
        {"freeze", 0, [](SettingsPages& t) { t.switchOf(setting::freezeScreen)->click(); },
         [](SettingsPages& t) {
             // One click turns freezing off (stored 0). The loupe switch becomes disabled but
             // stays checked, and its stored value stays 1: "0|on,disabled|1".
             return QString::number(t.settings.get(setting::freezeScreen)) + "|" +
                    checkState(t.switchOf(setting::showsLoupe)) + "|" +
                    QString::number(t.settings.get(setting::showsLoupe));
         },
         u"0|on,disabled|1"_s},
        {"loupe", 0, [](SettingsPages& t) { t.switchOf(setting::showsLoupe)->click(); },
         [](SettingsPages& t) { return QString::number(t.settings.get(setting::showsLoupe)); }, u"0"_s},
        {"delay below the range", 0,
         [](SettingsPages& t) { typeInto(t.stepperOf(setting::captureDelay)->field(), u"0"_s); },
         [](SettingsPages& t) {
             // Typing 0 stores 1, the bottom of the range, and the delay notification is posted
             // once. A value outside the range is clamped, not refused.
             return QString::number(t.settings.get(setting::captureDelay)) + "|" +
                    QString::number(t.posted.count(setting::captureDelayDidChange.text()));
         },
         u"1|1"_s},
        // The stepper's range is the one of the setting's row.
        {"delay above the range", 0,
         [](SettingsPages& t) {
             // One past the row's own maximum must be stored as maximumCaptureDelay. This ties the
             // stepper's top limit to the row's range.
             typeInto(t.stepperOf(setting::captureDelay)->field(),
                      QString::number(setting::captureDelay.range->maximum + 1));
         },
         [](SettingsPages& t) { return QString::number(t.settings.get(setting::captureDelay)); },
         QString::number(setting::maximumCaptureDelay)},
        {"delay stepped", 0, [](SettingsPages& t) { t.stepperOf(setting::captureDelay)->upArrow()->click(); },
         [](SettingsPages& t) { return QString::number(t.settings.get(setting::captureDelay)); }, u"4"_s},
        {"idle", 0, [](SettingsPages& t) { typeInto(t.stepperOf(setting::toolIdleSeconds)->field(), u"700"_s); },
         [](SettingsPages& t) { return QString::number(t.settings.get(setting::toolIdleSeconds)); }, u"600"_s},
        {"labels", 0, [](SettingsPages& t) { t.switchOf(setting::toolbarShowsLabels)->click(); },
         [](SettingsPages& t) {
             // Switching labels off stores 0 and posts the labels notification exactly once.
             return QString::number(t.settings.get(setting::toolbarShowsLabels)) + "|" +
                    QString::number(t.posted.count(setting::toolbarLabelsDidChange.text()));
         },
         u"0|1"_s},
        {"ask to save", 0, [](SettingsPages& t) { t.switchOf(setting::askToSaveOnClose)->click(); },
         [](SettingsPages& t) { return QString::number(t.settings.get(setting::askToSaveOnClose)); }, u"0"_s},
        // Turned off: no check, the status shows it and "Controlla ora" is disabled.
        {"updates off", 0, [](SettingsPages& t) { t.switchOf(setting::checksForUpdates)->click(); },
         [](SettingsPages& t) {
             // Joins five facts into one string: the stored flag, the number of checks run, the
             // status text, the enabled state of "Controlla ora", and how many status
             // notifications were posted. The expected string is "0|0|No verifica
             // aggiornamenti|0|1".
             return QString::number(t.settings.get(setting::checksForUpdates)) + "|" + QString::number(t.updateChecks) +
                    "|" + t.general().updateStatus()->text() + "|" +
                    QString::number(t.general().checkNow()->isEnabled()) + "|" +
                    QString::number(t.posted.count(u"VorlixUpdateStatusDidChange"_s));
         },
         u"0|0|No verifica aggiornamenti|0|1"_s},
        {"updates on again", 0,
         [](SettingsPages& t) {
             // Off, then on again. Only the switch back on runs a check, so updateChecks ends at 1
             // and "Controlla ora" is enabled again.
             t.switchOf(setting::checksForUpdates)->click();
             t.switchOf(setting::checksForUpdates)->click();
         },
         [](SettingsPages& t) {
             return QString::number(t.settings.get(setting::checksForUpdates)) + "|" + QString::number(t.updateChecks) +
                    "|" + QString::number(t.general().checkNow()->isEnabled());
         },
         u"1|1|1"_s},
        {"check now", 0, [](SettingsPages& t) { t.general().checkNow()->click(); },
         [](SettingsPages& t) { return QString::number(t.updateChecks); }, u"1"_s},
        // The key is gone, not emptied; the presets stay.
        {"tool styles", 0,
         [](SettingsPages& t) {
             // Raw values are written for both keys so the test can tell them apart after the
             // reset. Only the tool styles key should go.
             t.store().set(u"toolStyles"_s, QByteArray("{}"));
             t.store().set(u"stylePresets"_s, QByteArray("{\"presets\":[]}"));
             t.general().resetToolStylesButton()->click();
         },
         [](SettingsPages& t) {
             // isValid() is 0 for the tool styles key because the key has been removed from the
             // store. The presets text comes back unchanged, and one reset notification is posted.
             return QString::number(t.store().object(u"toolStyles"_s).isValid()) + "|" +
                    t.store().object(u"stylePresets"_s).toString() + "|" +
                    QString::number(t.posted.count(setting::toolStylesDidReset.text()));
         },
         u"0|{\"presets\":[]}|1"_s},
        {"palette", 0,
         [](SettingsPages& t) {
             // Slot 0 gets a colour of its own so the stored palette differs from the standard one
             // before the reset.
             Palette mine = Palette::standard();
             mine.colors[0] = RGBAColor{0.1, 0.2, 0.3, 1};
             t.settings.set(setting::palette, mine);
             // Posted messages are cleared after the custom palette is stored, so the count below
             // covers only the reset button's notification.
             t.posted.clear();
             t.general().resetPaletteButton()->click();
         },
         [](SettingsPages& t) {
             return QString::number(t.settings.get(setting::palette) == Palette::standard()) + "|" +
                    QString::number(t.posted.count(setting::paletteDidChange.text()));
         },
         u"1|1"_s},
        // Blank stands for the fallback; surrounding spaces go; the field keeps the typing.
        {"project name blank", 1,
         [](SettingsPages& t) {
             t.shots().projectName()->field()->clear();
             // keyClicks sends real key events, so the field reports the edit as typed. Three
             // spaces must store the standard pattern while the field still shows the three
             // spaces.
             QTest::keyClicks(t.shots().projectName()->field(), u"   "_s);
         },
         [](SettingsPages& t) {
             // The example is of the moment it was written, a second ago at most.
             const QString example = t.shots().projectName()->exampleText();
             // The example may have been rendered during the previous second, so a render at now
             // and one at one second before are both accepted.
             const QDateTime now = QDateTime::currentDateTime();
             const bool standardExample =
                 std::ranges::any_of(std::array{now, now.addSecs(-1)}, [&](const QDateTime& at) {
                     return example ==
                            u"Esempio: "_s + FilenameTemplate::standard().render(at, TemplateEditor::exampleAppName);
                 });
             return t.store().object(u"filenameTemplate"_s).toString() + "|" +
                    t.shots().projectName()->field()->text() + "|" + QString::number(standardExample);
         },
         FilenameTemplate::standard().pattern + u"|   |1"_s},
        {"image name trimmed", 1,
         [](SettingsPages& t) {
             // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand with
             // the field's text. The store must get "Nome {data}" with the surrounding tab and
             // spaces removed, while the field keeps them.
             QLineEdit* field = t.shots().imageName()->field();
             field->setText(u" \tNome {data} "_s);
             emit field->textEdited(field->text());
         },
         [](SettingsPages& t) {
             return t.store().object(u"imageFilenameTemplate"_s).toString() + "|" +
                    t.shots().imageName()->field()->text();
         },
         u"Nome {data}| \tNome {data} "_s},
        {"stamps", 1, [](SettingsPages& t) { t.switchOf(setting::timestampOnShots)->click(); },
         [](SettingsPages& t) {
             // Turning stamps on also writes the format key, "dateTime", and enables the format
             // choice.
             return QString::number(t.settings.get(setting::timestampOnShots)) + "|" +
                    t.store().object(u"timestampFormat"_s).toString() + "|" +
                    QString::number(t.choiceOf(setting::timestampFormat)->isEnabled());
         },
         u"1|dateTime|1"_s},
        {"stamp format", 1,
         [](SettingsPages& t) {
             // As with afterCapture, activated is emitted by hand. Index 3 must store "dateOnly".
             t.choiceOf(setting::timestampFormat)->setCurrentIndex(3);
             emit t.choiceOf(setting::timestampFormat)->activated(3);
         },
         [](SettingsPages& t) { return t.store().object(u"timestampFormat"_s).toString(); }, u"dateOnly"_s},
        {"history", 1, [](SettingsPages& t) { t.switchOf(setting::historyEnabled)->click(); },
         [](SettingsPages& t) {
             return QString::number(t.settings.get(setting::historyEnabled)) + "|" +
                    QString::number(t.posted.count(setting::historyEnabledDidChange.text()));
         },
         u"0|1"_s},
        {"retention below the range", 1,
         [](SettingsPages& t) { typeInto(t.stepperOf(setting::historyRetentionDays)->field(), u"0"_s); },
         [](SettingsPages& t) { return t.store().object(u"historyRetentionDays"_s).toString(); }, u"1"_s},
        {"retention above the range", 1,
         [](SettingsPages& t) { typeInto(t.stepperOf(setting::historyRetentionDays)->field(), u"400"_s); },
         [](SettingsPages& t) { return t.store().object(u"historyRetentionDays"_s).toString(); }, u"365"_s},
    };
    // updateChecks and posted are reset before each act, so every count read afterwards belongs to
    // that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showTab(c.tab);
        posted.clear();
        updateChecks = 0;
        c.act(*this);
        EXPECT_EQ(c.stored(*this), c.expected);
        for (const QString& key : store().values().keys())
            store().remove(key);
        // Closing the window between cases makes each case open its page fresh through showTab.
        controller->window().close();
    }
}

// The chooser's callbacks stand for the program's side. current reports the folder in use, and
// change records each request and returns whether it was kept. An accepted nullopt means the
// fallback, "/predefinita".
TEST_F(SettingsPages, AFolderThatCannotBeKeptIsReportedAndTheFolderInUseStaysShown)
{
    QString inUse = folders.filePath(u"Scatti"_s);
    std::vector<std::optional<QString>> asked;
    bool accepts = false;
    FolderChooser chooser({.current = [&] { return inUse; },
                           .change =
                               [&](const std::optional<QString>& folder) {
                                   asked.push_back(folder);
                                   if (accepts)
                                       inUse = folder.value_or(u"/predefinita"_s);
                                   return accepts;
                               },
                           .show = {}},
                          u"Scegli"_s, u"Torna a Download/Vorlix"_s);
    // The chooser shows the current folder only after reload asks for it.
    chooser.reload();

    // The change is refused (accepts is false), so an alert must appear. The test polls for it
    // because it may appear after set returns. Once it is dismissed, the chooser must still show
    // the Scatti folder.
    chooser.set(u"/non/esiste"_s);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = openBox()) != nullptr; }));
    alert->accept();
    EXPECT_EQ(chooser.shownFolder(), QDir::toNativeSeparators(folders.filePath(u"Scatti"_s)));

    accepts = true;
    // With changes accepted, reset sends nullopt, so inUse becomes "/predefinita" and the chooser
    // shows it.
    chooser.resetFolder();
    EXPECT_EQ(chooser.shownFolder(), QDir::toNativeSeparators(u"/predefinita"_s));
    // The requests arrive in order: first the refused path, then nullopt from the reset.
    EXPECT_EQ(asked, (std::vector<std::optional<QString>>{u"/non/esiste"_s, std::nullopt}));
    // After a short wait, no message box may be left open: the accepted reset raises no alert.
    processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(openBox(), nullptr);
}

TEST_F(SettingsPages, EmptyingTheHistoryAsksFirstThenHasTheShellDeleteTheShots)
{
    const QByteArray png = test::pngOf(test::filledImage(4, 3, Qt::red));
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    entry.pixelWidth = 4;
    entry.pixelHeight = 3;
    // One 4 × 3 shot goes into the history. A file the history did not write is then placed in the
    // same folder; it must outlive every emptying.
    history->add(png, entry);
    const QString others = QDir(history->directory()).filePath(u"appunti.txt"_s);
    QFile note(others);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    showTab(1);

    struct Step {
        const char* button;
        std::size_t shotsAfter;
        int clearsAfter;
    };
    // "Annulla" changes nothing; "Svuota" has the shell delete the shots (and tell the tray),
    // then again on an empty history.
    const Step steps[] = {{"Annulla", 1, 0}, {"Svuota", 0, 1}, {"Svuota", 0, 2}};
    // Each step opens the same confirmation. "Annulla" leaves 1 shot and no clears. Each "Svuota"
    // drops the shots and raises historyClears by one, and it still asks and counts on an already
    // empty history: 0 shots, then 1 and 2 clears.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        shots().clearButton()->click();
        QMessageBox* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = openBox()) != nullptr; }));
        EXPECT_EQ(box->text(), u"Svuotare la cronologia?"_s);
        press(*box, QString::fromLatin1(step.button));
        processEventsFor(std::chrono::milliseconds(20));
        EXPECT_EQ(history->entries().size(), step.shotsAfter);
        EXPECT_EQ(historyClears, step.clearsAfter);
    }
    // Emptying removes only the history's shots; the unrelated file is still there.
    EXPECT_TRUE(QFile::exists(others));
}

TEST(CaptureSizeTagLayout, WrapsLinesRightAlignedWithinTheWidth)
{
    struct Case {
        const char* name;
        std::vector<QSize> sizes;
        std::vector<QPoint> origins;
        int height;
    };
    const Case cases[] = {
        {"one line", {{100, 20}, {50, 20}}, {{149, 0}, {250, 0}}, 20},
        {"exactly full", {{150, 20}, {149, 20}}, {{0, 0}, {151, 0}}, 20},
        {"wraps", {{150, 20}, {150, 20}, {40, 22}}, {{150, 0}, {109, 21}, {260, 21}}, 43},
        {"too wide alone", {{20, 20}, {320, 20}, {20, 20}}, {{280, 0}, {-20, 21}, {280, 42}}, 62},
        {"nothing", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 300 and spacing 1. Each line is right-aligned. "one line": 100 + 1 + 50 = 151, so
        // x starts at 300 - 151 = 149, and the second tag at 149 + 101 = 250. "wraps": 150 + 1 +
        // 150 = 301 is over 300, so line one holds one tag at x 150. Line two is 150 + 1 + 40 =
        // 191 wide, so x 109 and 260. It sits at y 21, is 22 tall, and the total height is 43. A
        // tag wider than 300 gets a line of its own at x -20.
        const TagLayout layout = layoutTags(c.sizes, 300, 1);
        EXPECT_EQ(layout.origins, c.origins);
        EXPECT_EQ(layout.height, c.height);
    }
}

TEST_F(SettingsPages, SizeTagsFollowTheStoredSizesAndOfferAtMostTwelve)
{
    // A strip of size tags built on its own, outside the settings window. Each button's text,
    // tooltip and enabled state are read back together.
    CaptureSizeTags tags(settings, *this);
    const auto titles = [&] {
        QStringList found;
        for (const QPushButton* button : tags.buttons())
            found << button->text() + u" / "_s + button->toolTip() + (button->isEnabled() ? u""_s : u" (off)"_s);
        return found;
    };
    settings.set(setting::captureSizes,
                 {{.width = 1920, .height = 1080, .ratioOnly = false}, {.width = 16, .height = 9, .ratioOnly = true}});
    // One button per stored size, ratio sizes written with ":", then the "+" button last.
    EXPECT_EQ(titles(), (QStringList{u"1920 × 1080  ✕ / Togli 1920 × 1080 px dalle preferite"_s,
                                     u"16 : 9  ✕ / Togli 16 : 9 dalle preferite"_s, u"+ / Aggiungi una misura"_s}));

    std::vector<CaptureSize> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back({.width = 100 + i, .height = 100, .ratioOnly = false});
    settings.set(setting::captureSizes, twelve);
    // Twelve sizes give 13 buttons, and the "+" button is disabled, so twelve is the limit on
    // offered sizes.
    ASSERT_EQ(tags.buttons().size(), 13u);
    EXPECT_FALSE(tags.buttons().back()->isEnabled());
    // Every line ends at the right edge.
    for (const QPushButton* button : tags.buttons())
        EXPECT_LE(button->geometry().right() + 1, CaptureSizeTags::lineWidth);
    // Button 3 removes the size of width 103. The rest close up (left[3] is now 104), and "+" is
    // enabled again with 11 left.
    tags.buttons()[3]->click();
    const std::vector<CaptureSize> left = settings.get(setting::captureSizes);
    ASSERT_EQ(left.size(), 11u);
    EXPECT_EQ(left[3].width, 104);
    EXPECT_TRUE(tags.buttons().back()->isEnabled());

    settings.set(setting::captureSizes, {{.width = 10, .height = 10, .ratioOnly = false}});
    // Removing the only size leaves just "+". The strip's height is one button's height, and the
    // button is still flush with the right edge.
    tags.buttons().front()->click();
    ASSERT_EQ(tags.buttons().size(), 1u);
    EXPECT_EQ(tags.sizeHint().height(), tags.buttons().front()->height());
    EXPECT_EQ(tags.buttons().front()->geometry().right() + 1, CaptureSizeTags::lineWidth);
}

TEST_F(SettingsPages, PlusAsksForASizeFromTheLastOneUsedAndAddsIt)
{
    std::optional<CaptureSize> offered;
    // The form stub records the size offered as a starting point and answers 640 × 480 at once.
    newCaptureSizeForm = [&](const CaptureSize& size, std::function<void(const CaptureSize&)> done) {
        offered = size;
        done({.width = 640, .height = 480, .ratioOnly = false});
    };
    CaptureSizeTags tags(settings, *this);
    settings.set(setting::captureSizes, {});
    tags.buttons().back()->click();
    // With no sizes stored and no last size set, the form is offered 1280 × 720.
    EXPECT_EQ(offered, (CaptureSize{.width = 1280, .height = 720, .ratioOnly = false}));
    settings.set(setting::lastCaptureSize, CaptureSize{.width = 4, .height = 3, .ratioOnly = true});
    // Now the form starts from the last size used, 4 : 3. It still answers 640 × 480, which is
    // already in the list, so the list keeps one entry: one tag plus "+".
    tags.buttons().back()->click(); // the same size again is not added twice
    EXPECT_EQ(offered, (CaptureSize{.width = 4, .height = 3, .ratioOnly = true}));
    EXPECT_EQ(settings.get(setting::captureSizes),
              (std::vector<CaptureSize>{{.width = 640, .height = 480, .ratioOnly = false}}));
    EXPECT_EQ(tags.buttons().size(), 2u);
}

TEST_F(SettingsPages, PaletteSwatchesShowTheStoredPaletteUpToTheCurrentStandard)
{
    const auto shown = [](const PaletteSwatches& swatches) {
        std::vector<RGBAColor> colors;
        for (const SwatchButton* swatch : swatches.swatches())
            colors.push_back(swatch->color());
        return colors;
    };
    PaletteSwatches swatches(settings, paletteDialog);
    // With nothing stored, the swatches show the standard palette. The tooltip gives the 1-based
    // slot number and the colour's hex string.
    EXPECT_EQ(shown(swatches), Palette::standard().colors);
    EXPECT_EQ(swatches.swatches()[1]->toolTip(),
              u"Colore 2: "_s + Palette::standard()[1].hexString() + u". Clic per cambiarlo"_s);

    // An earlier standard palette shows as the current one; the user's own colours stay.
    Palette earlier{Palette::previousStandards().front().colors};
    const RGBAColor own = RGBAColor::hex("#123456");
    // Slot 4 of the earlier standard gets a colour of its own. After migration it must stay in
    // slot 4, while slot 0 takes the current standard's colour from the slot that currentSlots[0]
    // names.
    earlier[4] = own;
    settings.set(setting::palette, earlier);
    std::vector<RGBAColor> expected = earlier.migratedToCurrentStandard().colors;
    EXPECT_EQ(shown(swatches), expected);
    EXPECT_EQ(shown(swatches)[4], own);
    EXPECT_EQ(shown(swatches)[0], Palette::standard()[Palette::previousStandards().front().currentSlots[0]]);

    // A palette of another length reads as the standard.
    settings.set(setting::palette, Palette{{own, own}});
    EXPECT_EQ(shown(swatches), Palette::standard().colors);

    // On the page, a click opens the shell's palette dialog on that colour.
    showTab(0);
    // A real mouse click on swatch 3 must open the palette dialog for slot 3, and the dialog must
    // be visible.
    QTest::mouseClick(general().paletteSwatches()->swatches()[3], Qt::LeftButton);
    EXPECT_EQ(paletteDialog.slot(), 3u);
    ASSERT_TRUE(paletteDialog.dialog());
    EXPECT_TRUE(paletteDialog.dialog()->isVisible());
}
