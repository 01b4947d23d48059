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

std::optional<QString> DocumentController::open(const QString& path) const
{
    if (!QFileInfo::exists(path))
        return OpenFailures::missingReason;
    switch (kind(path)) {
    case Kind::project:
        return m_commands.openProject(path);
    case Kind::image:
        return m_commands.openImage(path);
    case Kind::other:
        if (QFileInfo(path).isDir())
            return u"È una cartella, non un progetto."_s;
        return AppConfig::name() + u" apre solo immagini e progetti."_s;
    }
    return std::nullopt;
}

void DocumentController::openDocument(const QString& path) const
{
    if (std::optional<QString> why = open(path))
        m_commands.alert(failureAlert({{path, std::move(*why)}}));
}

QCoro::Task<void> DocumentController::openURLsOrFiles(QStringList arguments) const
{
    return openEach(std::move(arguments), [this](const QString& argument) -> std::optional<QString> {
        if (argument.startsWith(u"vorlix:"_s, Qt::CaseInsensitive)) {
            m_commands.performURL(argument);
            return std::nullopt;
        }
        return open(argument);
    });
}

QCoro::Task<void> DocumentController::openEach(QStringList paths,
                                               std::function<std::optional<QString>(const QString&)> openOne) const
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
        if (std::optional<QString> why = openOne(paths[i]))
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
