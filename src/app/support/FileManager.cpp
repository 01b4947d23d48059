#include "app/support/FileManager.h"

#include "app/support/Alerts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vorlix::FileManager {

namespace {

void showNotOpened(const QString& folder, QWidget* window)
{
    auto* box = new QMessageBox;
    box->setTextFormat(Qt::PlainText);
    box->setText(u"Non riesco ad aprire la cartella"_s);
    box->setInformativeText(u"Cartella: "_s + folder +
                            u"\nNessun gestore di file ha risposto.\n\nInstalla un gestore di file o sceglilo come "
                            u"programma predefinito per le cartelle, oppure apri la cartella da te."_s);
    box->setDefaultButton(box->addButton(u"OK"_s, QMessageBox::AcceptRole));
    Alerts::present(box, window, nullptr);
}

} // namespace

void showFolder(const QString& folder, QWidget* window)
{
    // xdg-open ends when the program it starts ends, which may be long after the folder
    // shows: its answer is taken whenever it comes. It writes to the program's own output
    // and error, so that what it starts never writes into a pipe nobody reads any more.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(u"xdg-open"_s);
    opener->setArguments({folder});
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    const QPointer<QWidget> asking(window);
    const bool fromWindow = window != nullptr;
    const auto failed = [opener, folder, asking, fromWindow] {
        opener->deleteLater();
        if (!fromWindow || asking)
            showNotOpened(folder, asking);
    };
    QObject::connect(opener, &QProcess::finished, opener, [opener, failed](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            opener->deleteLater();
        else
            failed();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed();
    });
    opener->start();
}

} // namespace vorlix::FileManager
