#include "gui/startarguments.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kModalPollMs = 200;

// Makes one folder with mode 0700 unless it exists; true when it is a folder.
bool MakePrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        return true;
    struct stat st {};
    return errno == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace gui {

FileArgument PickFileArgument(const QStringList& arguments) {
    const QString program = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    QStringList names;
    bool desktopStart = false;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a == QLatin1String(kDesktopStartOption)) {
            desktopStart = true;
            continue;
        }
        if (!optionsEnded && a.startsWith(QLatin1Char('-')) && a.size() > 1)
            return {{},
                    QStringLiteral("%1: unknown option '%2'; usage: %1 [%3] [FILE]")
                        .arg(program, a, QLatin1String(kDesktopStartOption)),
                    desktopStart};
        names.append(a);
    }
    if (names.isEmpty())
        return {{}, {}, desktopStart};
    if (names.size() > 1)
        return {{},
                QStringLiteral("%1: one file at a time (%2 given); none is opened")
                    .arg(program)
                    .arg(names.size()),
                desktopStart};
    if (names.first().isEmpty())
        return {{}, QStringLiteral("%1: an empty file name; none is opened").arg(program), desktopStart};
    return {QFileInfo(names.first()).absoluteFilePath(), {}, desktopStart};
}

QString WorkingFolder(const QString& programName) {
    // GenericDataLocation is $XDG_DATA_HOME, else $HOME/.local/share.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("gkt4100/") + programName);
}

bool EnterWorkingFolder(const QString& programName, bool desktopStart) {
    const bool flagged = !qgetenv(kDesktopStartVariable).isEmpty();
    ::unsetenv(kDesktopStartVariable);
    if (!desktopStart && !flagged)
        return true;
    const QString folder = WorkingFolder(programName);
    const QString parent = QFileInfo(folder).path();
    // The data folder itself is the user's; the program's folders are private.
    const bool made =
        QDir().mkpath(QFileInfo(parent).path()) && MakePrivateFolder(parent) && MakePrivateFolder(folder);
    if (made && QDir::setCurrent(folder))
        return true;
    const int error = errno;
    std::fprintf(stderr, "%s: cannot use the working folder %s: %s; the current folder is used\n",
                 programName.toLocal8Bit().constData(), QFile::encodeName(folder).constData(),
                 error == EEXIST ? "a file stands in its way" : std::strerror(error));
    return false;
}

void RunWhenNoModalDialog(QObject* context, std::function<void()> fn) {
    if (QApplication::activeModalWidget() == nullptr) {
        fn();
        return;
    }
    QPointer<QObject> guard(context);
    QTimer::singleShot(kModalPollMs, context, [guard, fn = std::move(fn)]() mutable {
        if (guard != nullptr)
            RunWhenNoModalDialog(guard, std::move(fn));
    });
}

} // namespace gui
