/*
 * Keeps one folder per kind of file in an INI settings file under the generic config location,
 * named after the running application. RememberFolder stores the folder of a chosen file, and
 * LastFolder reads it back, giving "" once that path is no longer a folder.
 */
#include "gui/lastfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace gui {

namespace {

// In the INI format the slash makes a section, so kind "wav" is stored as key wav in section
// [folders].
QString Key(const QString& kind) {
    return QStringLiteral("folders/") + kind;
}

} // namespace

QString LastFoldersFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("gkt4100/") + QCoreApplication::applicationName() + QStringLiteral(".conf"));
}

QString LastFolder(const QString& kind) {
    const QSettings settings(LastFoldersFile(), QSettings::IniFormat);
    const QString folder = settings.value(Key(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(const QString& kind, const QString& filePath) {
    if (filePath.isEmpty())
        return;
    QSettings settings(LastFoldersFile(), QSettings::IniFormat);
    settings.setValue(Key(kind), QFileInfo(filePath).absolutePath());
}

} // namespace gui
