#pragma once
// The programs speak Russian throughout, also in what Qt draws itself (file
// dialogs, message box buttons), whatever the user's locale: Qt's own Russian
// translations are installed at start, and the default locale is Russian.
// Every program's main calls this once the application object exists (the
// window tests too).

namespace gui {

// Installs qtbase_ru from Qt's translations folder into the application.
// False when the translation file is missing (package qt6-translations-l10n);
// the programs then still run, with Qt's English texts.
bool InstallRussianTranslations();

} // namespace gui
