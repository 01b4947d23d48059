/*
 * Launches the application as a tray-only process and hands each step to optional hooks given at
 * construction; any hook left empty is skipped. finishLaunching runs the start in a fixed order:
 * status menu, activation policy, hot keys, history migration and clean-up, then a coarse
 * repeating timer and the update checker. The timer only cleans up when a day has passed since the
 * recorded clean-up. Quitting cleans up once more, unconditionally.
 */
#include "app/shell/startup/AppDelegate.h"

#include "app/shell/startup/StatusMenuController.h"
#include "app/support/AppConfig.h"
#include "app/support/HistorySettings.h"
#include "app/support/Settings.h"

#include <QApplication>

namespace vorlix {

namespace {

// One day: 24 × 3600 seconds.
constexpr qint64 cleanupAfterSeconds = 86'400;

// Calling an empty std::function would throw std::bad_function_call, so unset hooks are skipped.
void run(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

bool isHistoryCleanUpDue(const std::optional<QDateTime>& lastCleanup, const QDateTime& now)
{
    // Due when no clean-up is recorded or the record is an invalid date. Example: a clean-up at
    // 10:00 with now at 09:59 the next day gives 86 340 s, not due, while 10:00 gives 86 400 s,
    // due. A clock set back makes secsTo negative, which is never due.
    return !lastCleanup || !lastCleanup->isValid() || lastCleanup->secsTo(now) >= cleanupAfterSeconds;
}

AppDelegate::AppDelegate(Settings& settings, Hooks hooks, QObject* parent)
    : QObject(parent), m_settings(settings), m_hooks(std::move(hooks))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setApplicationIdentity()
{
    QCoreApplication::setApplicationName(AppConfig::name());
    QCoreApplication::setApplicationVersion(AppConfig::version());
    QCoreApplication::setOrganizationName(AppConfig::organizationName());
    QCoreApplication::setOrganizationDomain(AppConfig::organizationDomain());
    QGuiApplication::setApplicationDisplayName(AppConfig::name());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppConfig::applicationId));
}

void AppDelegate::finishLaunching()
{
    // Without this, closing the last window would end a process that is meant to live on in the
    // tray.
    QApplication::setQuitOnLastWindowClosed(false);
    m_statusMenu = std::make_unique<StatusMenuController>(m_settings);
    m_activationPolicy.observe();
    run(m_hooks.applyHotkeys);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
    run(m_hooks.migrateLegacyHistory);
    run(m_hooks.cleanUpHistory);
    m_cleanupTimer.setInterval(cleanupInterval);
    m_cleanupTimer.setTimerType(Qt::CoarseTimer);
    // The lambda lets cleanupTimerFired take its default now, since timeout carries no date.
    connect(&m_cleanupTimer, &QTimer::timeout, this, [this] { cleanupTimerFired(); });
    m_cleanupTimer.start();
    run(m_hooks.startUpdateChecker);
}

void AppDelegate::handleArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        qInfo("Received %s", qPrintable(argument));
    // Nothing is forwarded for an empty list or when the hook is unset.
    if (m_hooks.openURLsOrFiles && !arguments.isEmpty())
        m_hooks.openURLsOrFiles(arguments);
}

void AppDelegate::cleanupTimerFired(const QDateTime& now)
{
    if (isHistoryCleanUpDue(m_settings.get(setting::lastHistoryCleanup), now))
        run(m_hooks.cleanUpHistory);
}

// Cleans up at quit whether or not a day has passed.
void AppDelegate::willTerminate() { run(m_hooks.cleanUpHistory); }

} // namespace vorlix
