#pragma once
// Files the program was asked to open, or to add to a document, that it could not take,
// and the one alert that says so: each file named once, the first few in its text with
// their reasons, every path in its details. Opening files, a later start, a drop, a paste
// and "Aggiungi immagine" all give this alert, so a refused file is told the same way
// whichever road brought it.

#include "core/imaging/ImageCoding.h"

#include <QString>

#include <vector>

class QWidget;

namespace vorlix {

// A file that could not be opened, and why: a sentence ("Il file non esiste.").
struct OpenFailure {
    QString path;
    QString reason;

    bool operator==(const OpenFailure&) const = default;
};

namespace OpenFailures {

inline const QString missingReason = QStringLiteral("Il file non esiste.");
// A file that holds no picture that can be read.
inline const QString notAPictureReason = QStringLiteral("Il file non è nel formato corretto.");
// What is said of a picture that cannot be read that came as no file (clipboard or drop
// data, a shot): there is no file to name.
inline const QString unreadablePictureMessage =
    QStringLiteral("Impossibile aprire il file perché non è nel formato corretto.");
// What is said of a picture beyond the limits that came as no file; the alert's
// informative text gives its size and the limit.
inline const QString tooLargePictureMessage = QStringLiteral("Impossibile aprire l'immagine perché è troppo grande.");

// The reason a file's picture was refused where it came in (ImageCoding::admit):
// notAPictureReason when it cannot be read, else that it is too large, with its size and
// the limit it passes.
QString reason(const ImageCoding::Refusal& refusal);

// The alert's texts, for at least one failure.
struct Alert {
    QString message;
    QString informativeText;
    QString details; // behind the details button; empty for none

    bool operator==(const Alert&) const = default;
};
Alert alert(const std::vector<OpenFailure>& failures);
// The alert's texts for a picture that came as no file and was refused:
// unreadablePictureMessage, or tooLargePictureMessage with its size and the limit.
Alert alert(const ImageCoding::Refusal& refusal);

// Shows the alert of `failures` (at least one) with its "OK", window-modal on `window`, or
// application-modal without one.
void show(const std::vector<OpenFailure>& failures, QWidget* window);
// Shows the alert of a picture that came as no file and was refused the same way.
void show(const ImageCoding::Refusal& refusal, QWidget* window);

} // namespace OpenFailures

} // namespace vorlix
