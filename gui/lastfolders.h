#pragma once
// The folder last used for each kind of file ("wav", "vce", "sound", ...), so
// that a file dialog starts where the user worked last, also after a restart.
// Kept in $XDG_CONFIG_HOME/gkt4100/<application name>.conf.

#include <QString>

namespace gui {

// The folder a dialog for this kind of file starts in: the one last used
// when it still exists, otherwise "" (the current folder).
QString LastFolder(const QString& kind);

// Remembers the folder of filePath (a file chosen or saved) for its kind.
void RememberFolder(const QString& kind, const QString& filePath);

// The settings file the folders are kept in.
QString LastFoldersFile();

} // namespace gui
