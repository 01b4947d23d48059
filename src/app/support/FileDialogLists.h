#pragma once
// The file list of Qt's own file dialogs as the program shows it: sizes and dates written
// in the default locale (QLocale(), which the program makes Italian), where Qt writes
// them in the system's; each name whole in its tool tip; and the size, type and date
// columns as wide as what they show, the name column taking the rest, in a dialog wide
// enough to leave it room. A dialog the desktop draws itself (a native one) is left to
// the desktop.

#include <QObject>

class QFileDialog;

namespace vorlix {

class FileDialogLists final : public QObject {
    Q_OBJECT

public:
    // Adapts every file dialog of the application as it first shows, for as long as this
    // object lives: it watches the application's events.
    explicit FileDialogLists(QObject* parent = nullptr);
    ~FileDialogLists() override;

    // Adapts the list of `dialog` as above, once; does nothing to a dialog without Qt's own
    // list.
    static void adapt(QFileDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vorlix
