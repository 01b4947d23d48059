#include "app/shell/startup/NoTrayNotice.h"

#include "app/support/Alerts.h"
#include "app/support/AppCommand.h"
#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "platform/portal/PortalScreenshot.h"

#include <QMessageBox>
#include <QStringList>
#include <QSystemTrayIcon>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace vorlix {

NoTrayNotice::NoTrayNotice(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(grace);
    connect(&m_timer, &QTimer::timeout, this, &NoTrayNotice::check);
}

void NoTrayNotice::start() { m_timer.start(); }

DesktopNotification NoTrayNotice::notification(const HotkeyConfiguration& hotkeys, bool wayland)
{
    const QString name = AppConfig::name();
    QStringList body{u"Sul desktop non c'è un'area di notifica dove mostrare la sua icona."_s};
    if (wayland) {
        body << u"Si usa con i link vorlix://: collega una scorciatoia del desktop al comando "
                u"«vorlix vorlix://capture/area» (l'elenco dei link: vorlix --help)."_s;
    } else {
        body << u"Si usa con le scorciatoie da tastiera e con i link vorlix:// (l'elenco: vorlix --help); "
                u"«vorlix vorlix://settings» apre le impostazioni."_s;
        QStringList keys;
        for (const auto& [action, combo] : hotkeys.bindings)
            keys << hotkeyTitle(action) + u": "_s + combo.displayText();
        if (!keys.isEmpty())
            body << QString() << keys;
    }
    return {.applicationName = name,
            .icon = QString::fromLatin1(AppConfig::applicationId),
            .summary = name + u" è in esecuzione"_s,
            .body = body.join(u'\n')};
}

void NoTrayNotice::check()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return;
    const DesktopNotification notice = notification(m_settings.get(setting::hotkeys), isWaylandSession());
    std::fprintf(stderr, "vorlix: %s\n%s\n", qPrintable(notice.summary), qPrintable(notice.body));
    std::fflush(stderr);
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
