#pragma once
// Answers a file dialog's question whether to replace a file that is there, as a person
// does, once it shows (QFileDialog asks it in a loop of its own): "yes" while this lives.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

namespace vorlix::test {

struct ReplaceQuestion {
    QString asked; // the question's text, once answered
    QTimer timer;

    ReplaceQuestion()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(QMessageBox::Yes))
                return;
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        timer.start(20);
    }
};

} // namespace vorlix::test
