/*
 * Runs the update check and turns its outcome into the status every view shows. The hourly timer
 * calls checkIfDue, which calls checkNow; checkNow owns an UpdateDownload until `received` decodes
 * the body and `finish` stores the time, the success and any record in the settings. Posting
 * setting::updateStatusDidChange reaches the constructor's observer, which emits statusChanged,
 * and each menu item then reconfigures itself from `status()`.
 */
#include "app/shell/update/UpdateChecker.h"

#include "app/support/AppConfig.h"
#include "app/support/Settings.h"
#include "app/support/UpdateSettings.h"
#include "platform/DetachedProgram.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <string_view>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// A failed check is no fault of the program's and says nothing unless asked for:
// QT_LOGGING_RULES="vorlix.update.info=true".
Q_LOGGING_CATEGORY(updateLog, "vorlix.update", QtWarningMsg)

constexpr qint64 maximumBodySize = static_cast<qint64>(UpdateInfo::maximumFileSize);

// A record whose version parses; anything else counts as no record.
std::optional<UpdateInfo> decodedRecord(const QByteArray& body)
{
    // Only a DecodeError is caught here. A record that decodes but has an empty appVersion() also
    // ends as no record, so it counts as a failed check.
    try {
        UpdateInfo info = decodeUpdateInfo(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        if (info.appVersion())
            return info;
    } catch (const DecodeError& error) {
        qCInfo(updateLog, "The update file is not a valid record: %s", error.what());
    }
    return std::nullopt;
}

} // namespace

UpdateChecker::UpdateChecker(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    // The address goes fully encoded, as the only argument to xdg-open.
    hooks.openPage = [](const QUrl& page) { startDetachedProgram(u"xdg-open"_s, {page.toString(QUrl::FullyEncoded)}); };
    hooks.now = [] { return QDateTime::currentDateTimeUtc(); };
    m_timer.setInterval(timerInterval);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &UpdateChecker::checkIfDue);
    // Also posted when checking is turned on or off.
    settings.notifications().observe(setting::updateStatusDidChange, this, [this] { emit statusChanged(); });
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::start()
{
    // The due test runs once at start, so a check that is already due does not wait for the first
    // hourly tick.
    checkIfDue();
    m_timer.start();
}

void UpdateChecker::checkIfDue()
{
    if (m_settings.get(setting::checksForUpdates) &&
        UpdateStatus::isCheckDue(m_settings.get(setting::lastUpdateCheck), now()))
        checkNow();
}

void UpdateChecker::checkNow()
{
    if (!m_settings.get(setting::checksForUpdates) || isChecking())
        return;
    m_download = makeUpdateDownload();
    // Without the helper program the check fails at once. finish still stamps the time, so the
    // next try waits until checkIfDue finds a check due again.
    if (!m_download) {
        finish(std::nullopt);
        return;
    }
    m_download->get(requestURL(), maximumBodySize, m_timeout,
                    [this](const UpdateDownloadResult& result) { received(result); });
}

bool UpdateChecker::isChecking() const { return m_download != nullptr; }

void UpdateChecker::received(const UpdateDownloadResult& result)
{
    // The network access is made again for the next check, a day later at the earliest.
    m_download.reset();
    std::optional<UpdateInfo> record;
    // A download failure is only logged, and a body that does not decode is logged in
    // decodedRecord. Both leave `record` empty.
    if (result.body)
        record = decodedRecord(*result.body);
    else
        qCInfo(updateLog, "The update check failed: %s", qPrintable(result.failure));
    finish(record);
}

void UpdateChecker::finish(const std::optional<UpdateInfo>& record)
{
    // checkIfDue measures the next due check from this stamp, whether this check failed or not.
    m_settings.set(setting::lastUpdateCheck, now());
    m_settings.set(setting::lastUpdateCheckSucceeded, record.has_value());
    // A failed check leaves the last good record in place. lastUpdateCheckSucceeded tells status()
    // that the last check failed.
    if (record)
        m_settings.set(setting::latestUpdate, *record);
    m_settings.notifications().post(setting::updateStatusDidChange);
}

QDateTime UpdateChecker::now() const { return hooks.now ? hooks.now() : QDateTime::currentDateTimeUtc(); }

UpdateStatus UpdateChecker::status() const
{
    std::optional<bool> lastCheckSucceeded;
    // This stays empty until a first check has been stamped, so evaluate gets no success value
    // before then.
    if (m_settings.get(setting::lastUpdateCheck))
        lastCheckSucceeded = m_settings.get(setting::lastUpdateCheckSucceeded);
    return UpdateStatus::evaluate(m_settings.get(setting::checksForUpdates), m_settings.get(setting::latestUpdate),
                                  AppConfig::installedVersion(), lastCheckSucceeded);
}

UpdateChecker::Appearance UpdateChecker::appearance(const UpdateStatus& status)
{
    // std::visit needs an overload for each alternative of `state`, so a new alternative without
    // one here does not compile.
    struct Colour {
        QColor operator()(const UpdateStatus::UpdateAvailable&) const { return QColor(255, 59, 48); }
        QColor operator()(const UpdateStatus::Disabled&) const { return QColor(255, 204, 0); }
        QColor operator()(const UpdateStatus::UpToDate&) const { return QColor(52, 199, 89); }
        QColor operator()(const UpdateStatus::NotVerified&) const { return QColor(142, 142, 147); }
        QColor operator()(const UpdateStatus::CheckFailed&) const { return QColor(142, 142, 147); }
    };
    return {status.title(), std::visit(Colour{}, status.state), status.tooltip(AppConfig::name())};
}

QIcon UpdateChecker::dot(const QColor& color)
{
    // The image is drawn at device pixel ratio 2: 32 by 32 pixels that count as 16 by 16 points.
    constexpr qreal scale = 2;
    QPixmap image(QSize(16, 16) * scale);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 16, 16).adjusted(3.5, 3.5, -3.5, -3.5));
    painter.end();
    return QIcon(image);
}

QUrl UpdateChecker::pageURL() { return AppConfig::updatePageURL(); }

QUrl UpdateChecker::feedURL()
{
    QUrl feed = pageURL();
    QString path = feed.path();
    // Paths "/app" and "/app/" both become "/app/version.json". The page's scheme, host and query
    // are kept.
    if (!path.endsWith(u'/'))
        path += u'/';
    feed.setPath(path + u"version.json"_s);
    return feed;
}

QUrl UpdateChecker::requestURL() const { return m_settings.get(setting::updateFeedURL).value_or(feedURL()); }

QAction* UpdateChecker::menuItem(QMenu& menu)
{
    auto* item = new QAction(&menu);
    configure(*item);
    connect(&menu, &QMenu::aboutToShow, item, [this, item] { configure(*item); });
    connect(this, &UpdateChecker::statusChanged, item, [this, item] { configure(*item); });
    // The connection is queued, so the choice runs from the event loop after `triggered` has
    // returned, not inside the menu's handling of the click.
    connect(item, &QAction::triggered, this, &UpdateChecker::menuItemChosen, Qt::QueuedConnection);
    menu.addAction(item);
    return item;
}

void UpdateChecker::configure(QAction& item) const
{
    const Appearance look = appearance(status());
    item.setText(look.title);
    item.setIcon(dot(look.color));
    item.setToolTip(look.tooltip);
}

void UpdateChecker::menuItemChosen()
{
    const UpdateStatus current = status();
    // This is checked first, so while checking is off the item leads to the settings whatever
    // isUpdateAvailable says.
    if (std::holds_alternative<UpdateStatus::Disabled>(current.state)) {
        emit settingsWanted();
    } else if (current.isUpdateAvailable()) {
        if (hooks.openPage)
            hooks.openPage(pageURL());
    } else {
        // Any other state asks for a new check. checkNow drops the request while a check is
        // already under way.
        checkNow();
    }
}

} // namespace vorlix
