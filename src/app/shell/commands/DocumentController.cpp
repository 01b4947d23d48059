#include "app/shell/commands/DocumentController.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/AppConfig.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// How long the next file of a batch waits at most for the windows the one before it opened
// to show. A busy window manager takes them in its own time; the windows it then shows at
// once are painted in one go, which a batch of many would make a long one.
constexpr std::chrono::milliseconds showWait{1000};
constexpr std::chrono::milliseconds lookInterval{10};

std::vector<QWindow*> shownWindows()
{
    std::vector<QWindow*> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            shown.push_back(window);
    return shown;
}

// Until each of `windows` shows on the screen or has gone, `showWait` at most; a turn of the
// event loop at least.
QCoro::Task<void> untilShown(std::vector<QPointer<QWindow>> windows)
{
    const auto shown = [&] {
        return std::ranges::all_of(windows, [](const QPointer<QWindow>& window) {
            return !window || !window->isVisible() || window->isExposed();
        });
    };
    QElapsedTimer waited;
    waited.start();
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    while (!shown() && waited.elapsed() < showWait.count())
        co_await QCoro::sleepFor(lookInterval);
}

} // namespace

DocumentController::Kind DocumentController::kind(const QString& path)
{
    const QFileInfo file(path);
    // A package saved under another name still holds its document.
    if (file.suffix().compare(AppConfig::projectExtension(), Qt::CaseInsensitive) == 0 ||
        file.fileName() == u"document.json"_s || QFileInfo(file.filePath() + u"/document.json"_s).isFile())
        return Kind::project;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    if (type.isValid() && type.name().startsWith(u"image/"_s))
        return Kind::image;
    return Kind::other;
}

QCoro::Task<std::optional<QString>> DocumentController::open(QString path) const
{
    if (!QFileInfo::exists(path))
        co_return OpenFailures::missingReason;
    switch (kind(path)) {
    case Kind::project:
        co_return co_await m_commands.openProject(path);
    case Kind::image:
        co_return co_await m_commands.openImage(path);
    case Kind::other:
        if (QFileInfo(path).isDir())
            co_return u"È una cartella, non un progetto."_s;
        co_return AppConfig::name() + u" apre solo immagini e progetti."_s;
    }
    co_return std::nullopt;
}

QCoro::Task<void> DocumentController::openDocument(QString path) const
{
    const QPointer<QObject> life = m_life.get();
    const std::optional<QString> why = co_await open(path);
    if (life && why)
        m_commands.alert(failureAlert({{path, *why}}));
}

QCoro::Task<std::optional<QString>> DocumentController::openURLOrFile(QString argument) const
{
    if (!argument.startsWith(u"vorlix:"_s, Qt::CaseInsensitive))
        co_return co_await open(argument);
    m_commands.performURL(argument);
    co_return std::nullopt;
}

QCoro::Task<void> DocumentController::openURLsOrFiles(QStringList arguments) const
{
    return openEach(std::move(arguments), [this](const QString& argument) { return openURLOrFile(argument); });
}

QCoro::Task<void> DocumentController::openEach(QStringList paths, OpenOne openOne) const
{
    const QPointer<QObject> life = m_life.get();
    std::vector<Failure> failures;
    std::vector<QPointer<QWindow>> opened;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i > 0) {
            co_await untilShown(std::move(opened));
            if (!life)
                co_return;
        }
        const std::vector<QWindow*> before = shownWindows();
        std::optional<QString> why = co_await openOne(paths[i]);
        if (!life)
            co_return;
        if (why)
            failures.push_back({paths[i], std::move(*why)});
        opened.clear();
        for (QWindow* window : shownWindows())
            if (std::ranges::find(before, window) == before.end())
                opened.emplace_back(window);
    }
    if (!failures.empty())
        m_commands.alert(failureAlert(failures));
}

CommandAlert DocumentController::failureAlert(const std::vector<Failure>& failures)
{
    const OpenFailures::Alert texts = OpenFailures::alert(failures);
    return {texts.message, texts.informativeText, {u"OK"_s}, texts.details};
}

} // namespace vorlix
