/*
 * Runs each download as a child process of the helper program, given the address, the byte limit
 * and the timeout, and collects its standard output up to the limit. When the process ends, the
 * result goes to the completion through the event loop. Destroying the download kills a running
 * process and drops any result still queued.
 */
#include "app/shell/update/UpdateDownload.h"

#include "core/imaging/HelperFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace vorlix {

namespace {

QString helperProgram()
{
    return findHelperFile(QStringLiteral(VORLIX_UPDATE_DOWNLOAD_NAME), QStringLiteral(VORLIX_UPDATE_DOWNLOAD_BUILT));
}

class ProcessUpdateDownload final : public UpdateDownload {
public:
    explicit ProcessUpdateDownload(QString program) : m_program(std::move(program)) {}

    ~ProcessUpdateDownload() override
    {
        // Signals are disconnected first, so the signals that kill() causes no longer reach this
        // object. The wait is bounded at one second.
        m_process.disconnect();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    void get(const QUrl& url, qint64 maximumBytes, std::chrono::milliseconds timeout, Completion done) override
    {
        m_done = std::move(done);
        m_maximumBytes = maximumBytes;
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { take(); });
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this](int code, QProcess::ExitStatus status) {
            finished(status == QProcess::NormalExit && code == 0);
        });
        // Only FailedToStart ends the download here. A crash or a kill arrives through finished,
        // with a crash exit.
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finished(false);
        });
        // The helper bounds its own request; this also ends a helper that hangs.
        QTimer::singleShot(timeout + std::chrono::seconds(2), &m_process, [this] { m_process.kill(); });
        m_process.start(m_program, {url.toString(QUrl::FullyEncoded), QString::number(maximumBytes),
                                    QString::number(timeout.count())});
    }

private:
    void take()
    {
        if (m_tooLarge)
            return;
        // This reads at most one byte past the limit. With a limit of 100 and 60 bytes held, it
        // reads up to 41, so 101 bytes prove the file too large.
        m_body += m_process.read(m_maximumBytes + 1 - m_body.size());
        if (m_body.size() > m_maximumBytes) {
            m_tooLarge = true;
            m_process.kill();
        }
    }

    void finished(bool succeeded)
    {
        // m_done is emptied when the result is queued, so any later call does nothing.
        if (!m_done)
            return;
        // This picks up output that came after the last readyReadStandardOutput.
        take();
        UpdateDownloadResult result;
        if (succeeded && !m_tooLarge)
            result.body = std::move(m_body);
        else
            result.failure = m_tooLarge ? QStringLiteral("file too large")
                                        : QString::fromUtf8(m_process.readAllStandardError()).trimmed().left(500);
        // A helper that ends without writing anything to its error output still gets a reason:
        // QProcess's own error text.
        if (result.failure.isEmpty() && !result.body)
            result.failure = m_process.errorString();
        // Later, from the application object, so that the owner may destroy this download
        // from inside `done`; not at all once this download is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive = std::weak_ptr<bool>(m_alive), done = std::exchange(m_done, {}), result = std::move(result)] {
                // The weak pointer expires with m_alive when the download is destroyed, so a
                // result queued for it is dropped.
                if (alive.lock())
                    done(result);
            },
            Qt::QueuedConnection);
    }

    QString m_program;
    QProcess m_process;
    Completion m_done;
    qint64 m_maximumBytes = 0;
    QByteArray m_body;
    bool m_tooLarge = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<UpdateDownload> makeUpdateDownload()
{
    QString program = helperProgram();
    // An empty path means the helper was not found, and checkNow counts a missing download as a
    // failed check.
    if (program.isEmpty()) {
        qWarning("The update check's download program is missing");
        return nullptr;
    }
    return std::make_unique<ProcessUpdateDownload>(std::move(program));
}

} // namespace vorlix
