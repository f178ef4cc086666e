#pragma once
// What a window program takes from its start: one file to open (the desktop
// passes the file the user double-clicked, a terminal user may name one), and
// where it keeps its working files.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace gui {

struct FileArgument {
    // The absolute path of the file to open; empty when none was given or
    // the arguments were not usable.
    QString path;
    // Set when the arguments were not usable: what the user is told on the
    // standard error output. The program then starts without a file.
    QString message;
};

// File names are bytes: one copied from an old disk may not be UTF-8 (a
// cp1251 name), and must still open. FileNameFromBytes keeps every byte that
// is not part of valid UTF-8 as a character of its own (U+DC80 + byte, which
// no valid name holds), so FileNameBytes gives the very bytes back.
QString FileNameFromBytes(const QByteArray& name);
QByteArray FileNameBytes(const QString& name);
// The arguments a program was started with (those Qt left), as FileNameFromBytes
// reads them.
QStringList ArgumentsFromBytes(int argc, const char* const* argv);

// arguments: the application's arguments, the program first (what
// QCoreApplication::arguments() gives once Qt has taken its own). One file
// name is taken, also after "--"; an option or more than one name gives a
// message and no file. The path is made absolute against the current folder,
// so this must run before EnterWorkingFolder changes it.
FileArgument PickFileArgument(const QStringList& arguments);

// The environment variable the desktop entries set (through env) to tell a
// program that it was started from the desktop menu or a file manager.
inline constexpr char kDesktopStartVariable[] = "GKT4100_DESKTOP_START";

// The per-user working folder of a program: $XDG_DATA_HOME/gkt4100/<program>
// ($HOME/.local/share/gkt4100/<program> without XDG_DATA_HOME).
QString WorkingFolder(const QString& programName);

// Started from the desktop (kDesktopStartVariable set), the program keeps
// its working files in WorkingFolder(programName), created when missing with
// mode 0700, and it becomes the current folder; the variable is removed so
// that nothing the program starts inherits it. Started from a terminal, the
// current folder stays. Returns false when the folder could not be made or
// entered: a message went to the standard error output and the program
// keeps the current folder. Called early by main, after PickFileArgument.
bool EnterWorkingFolder(const QString& programName);

// Runs fn on context's thread as soon as no modal dialog is open (at once
// when none is). A file handed over by another start must not be loaded
// while the user answers a dialog or a transfer holds the window. Nothing
// runs once context is gone.
void RunWhenNoModalDialog(QObject* context, std::function<void()> fn);

} // namespace gui
