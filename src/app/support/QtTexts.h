#pragma once
// The program's language, Italian, for what Qt itself shows as well as for dates and
// numbers: Qt's own texts (the file dialogs' labels, the standard buttons), Italian as the
// default locale whatever the system's (dates, numbers and file types in QLocale()), and
// the file lists of Qt's file dialogs (FileDialogLists), which write sizes and dates in it.

class QApplication;

namespace vorlix {

// Makes `app` speak Italian as above, once; false when Qt's Italian translations are not
// installed on this system (Qt's texts then stay English; the rest holds all the same).
bool installItalian(QApplication& app);

} // namespace vorlix
