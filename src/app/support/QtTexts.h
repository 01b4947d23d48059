#pragma once
// Qt's own texts (the file dialogs' labels, the standard buttons) in the language of the
// interface, Italian, as the program shows them.

class QCoreApplication;

namespace vorlix {

// Installs Qt's Italian translations into `app` once; false when they are not installed on
// this system (Qt's texts then stay English).
bool installQtTexts(QCoreApplication& app);

} // namespace vorlix
