/*
 * Tells the user once, a few seconds after the start, that the program runs without a tray icon
 * and how to reach it. The constructor arms a single-shot timer for `grace`, and `check` runs when
 * it fires. If a tray is still missing, `check` builds the text with `notification`, writes it to
 * the error output, and hands it to `showDesktopNotification`. When no notification is shown, an
 * information box with the same text takes its place.
 */
#include "app/shell/startup/NoTrayNotice.h"

#include "app/support/Alerts.h"
#include "app/support/AppCommand.h"
#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"

#include <QMessageBox>
#include <QStringList>
#include <QSystemTrayIcon>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace vorlix {

NoTrayNotice::NoTrayNotice(Settings& settings, ScreenCapabilities capabilities, QObject* parent)
    : QObject(parent), m_settings(settings), m_capabilities(std::move(capabilities))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(grace);
    connect(&m_timer, &QTimer::timeout, this, &NoTrayNotice::check);
}

void NoTrayNotice::start() { m_timer.start(); }

DesktopNotification NoTrayNotice::notification(const HotkeyConfiguration& hotkeys,
                                               const ScreenCapabilities& capabilities)
{
    const QString name = AppConfig::name();
    QStringList body;
    // Without global hot keys, the body points to a desktop shortcut running the area-capture
    // link. Otherwise it lists every bound hot key.
    if (!capabilities.has(ScreenCapability::globalHotkeys)) {
        body << u"Sul desktop non c'è un'area di notifica per la sua icona: si usa con i link vorlix:// "
                u"(l'elenco: vorlix --help). Per catturare un'area, collega una scorciatoia del desktop al "
                u"comando:"_s
             << u"vorlix vorlix://capture/area"_s;
    } else {
        body << u"Sul desktop non c'è un'area di notifica per la sua icona: si usa con le scorciatoie da "
                u"tastiera e con i link vorlix:// (l'elenco: vorlix --help)."_s
             << QString();
        for (const auto& [action, combo] : hotkeys.bindings)
            body << hotkeyTitle(action) + u": "_s + combo.displayText();
        // The menu title loses its ellipsis because here it labels a command line, not a menu
        // entry that opens a dialog.
        body << row(AppCommand::Kind::openSettings).menuTitle().remove(u'…') + u": vorlix vorlix://settings"_s;
    }
    return {.applicationName = name,
            .icon = QString::fromLatin1(AppConfig::applicationId),
            .summary = name + u" è in esecuzione"_s,
            .body = body.join(u'\n')};
}

void NoTrayNotice::check()
{
    // Checked only when the timer fires, so a panel that starts during the grace period prevents
    // the notice.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The hot keys are read now rather than at construction, so changes made during the grace
    // period are shown.
    const DesktopNotification notice = notification(m_settings.get(setting::hotkeys), m_capabilities);
    std::fprintf(stderr, "vorlix: %s\n%s\n", qPrintable(notice.summary), qPrintable(notice.body));
    std::fflush(stderr);
    // `notice` is captured by value because the callback may run after `check` has returned.
    showDesktopNotification(notice, this, [notice](bool shown) {
        if (shown)
            return;
        auto* box = new QMessageBox(QMessageBox::Information, notice.applicationName, notice.summary);
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(notice.body);
        Alerts::present(box, nullptr, {});
    });
}

} // namespace vorlix
