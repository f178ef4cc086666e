/*
 * Turns a program's start into a file to open and a working folder. Argument bytes become strings
 * through FileNameFromBytes, where each byte outside valid UTF-8 becomes the character U+DC00 +
 * byte, and FileNameBytes turns such characters back into the same bytes. PickFileArgument reads
 * those strings and gives one absolute path or a message. Because the path is resolved against the
 * current folder, EnterWorkingFolder, which may change that folder, must run after it.
 * RunWhenNoModalDialog puts a callback off by polling until no modal widget is open.
 */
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

// Poll interval of RunWhenNoModalDialog: a dialog open for one second is checked about five times.
constexpr int kModalPollMs = 200;

// Makes one folder with mode 0700 unless it exists; true when it is a folder.
bool MakePrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        return true;
    struct stat st {};
    // An existing folder passes with its mode left as it is; a file standing at the path gives
    // false.
    return errno == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The length of the valid UTF-8 sequence at s[i], 0 when there is none
// (overlong forms, surrogates and code points beyond U+10FFFF are not valid).
int Utf8Length(const QByteArray& s, qsizetype i) {
    const auto byte = [&s](qsizetype k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = byte(i);
    if (c < 0x80)
        return 1;
    int n = 0;
    unsigned code = 0;
    // 0xC0 and 0xC1 are left out because they only start overlong two-byte forms. For example, C3
    // A9 gives code (0x03 << 6) | 0x29 = 0xE9 with n = 2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, so its lead byte is kept alone.
    if (i + n > s.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, and is rejected as overlong; ED A0 80
    // decodes to 0xD800, a surrogate.
    if ((n == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (n == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return 0;
    return n;
}

} // namespace

namespace gui {

QString FileNameFromBytes(const QByteArray& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        const int n = Utf8Length(name, i);
        if (n == 0) {
            // Only the bad byte is consumed; the next one is examined again. In E0 followed by
            // 'a', E0 becomes U+DCE0 and 'a' is then read normally.
            out += QChar(char16_t(0xDC00 + static_cast<unsigned char>(name[i])));
            ++i;
        } else {
            out += QString::fromUtf8(name.constData() + i, n);
            i += n;
        }
    }
    return out;
}

QByteArray FileNameBytes(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        // A character preceded by a high surrogate is half of a real pair and stays in the UTF-8
        // run. At i == size, the pending run is flushed.
        const bool kept = i < name.size() && name[i].unicode() >= 0xDC80 && name[i].unicode() <= 0xDCFF &&
                          (i == 0 || !name[i - 1].isHighSurrogate());
        if (i < name.size() && !kept)
            continue;
        // Ordinary characters are converted a run at a time, so surrogate pairs are never split.
        out += QStringView(name).mid(start, i - start).toUtf8();
        if (kept)
            out += char(name[i].unicode() - 0xDC00);
        start = i + 1;
    }
    return out;
}

QStringList ArgumentsFromBytes(int argc, const char* const* argv) {
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out << FileNameFromBytes(QByteArray(argv[i]));
    return out;
}

FileArgument PickFileArgument(const QStringList& arguments) {
    const QString program = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    QStringList names;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as a name. After "--", even "-x" is a name.
        if (!optionsEnded && a.startsWith(QLatin1Char('-')) && a.size() > 1)
            return {{}, QStringLiteral("%1: unknown option '%2'; usage: %1 [FILE]").arg(program, a)};
        names.append(a);
    }
    if (names.isEmpty())
        return {};
    if (names.size() > 1)
        return {{},
                QStringLiteral("%1: one file at a time (%2 given); none is opened")
                    .arg(program)
                    .arg(names.size())};
    if (names.first().isEmpty())
        return {{}, QStringLiteral("%1: an empty file name; none is opened").arg(program)};
    // Made absolute by hand: the name's characters that stand for bytes must
    // not pass through a conversion of Qt's.
    QString path = names.first();
    if (!path.startsWith(QLatin1Char('/'))) {
        char* cwd = ::getcwd(nullptr, 0);
        // getcwd with a null buffer allocates the string, which free releases. Reading the bytes
        // through FileNameFromBytes keeps the folder's undecodable bytes.
        const QString folder = cwd != nullptr ? FileNameFromBytes(QByteArray(cwd)) : QDir::currentPath();
        std::free(cwd);
        path = folder + QLatin1Char('/') + path;
    }
    // cleanPath works on the text only: "/home/u/../x" becomes "/home/x".
    return {QDir::cleanPath(path), {}};
}

QString WorkingFolder(const QString& programName) {
    // GenericDataLocation is $XDG_DATA_HOME, else $HOME/.local/share.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("gkt4100/") + programName);
}

bool EnterWorkingFolder(const QString& programName) {
    const QByteArray flag = qgetenv(kDesktopStartVariable);
    if (flag.isEmpty())
        return true;
    ::unsetenv(kDesktopStartVariable);
    const QString folder = WorkingFolder(programName);
    const QString parent = QFileInfo(folder).path();
    // The data folder itself is the user's; the program's folders are private.
    const bool made =
        QDir().mkpath(QFileInfo(parent).path()) && MakePrivateFolder(parent) && MakePrivateFolder(folder);
    if (made && QDir::setCurrent(folder))
        return true;
    // errno is saved before the message's conversions run.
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
    // Each retry checks again and schedules another shot, so fn waits as long as any modal dialog
    // stays open.
    QTimer::singleShot(kModalPollMs, context, [guard, fn = std::move(fn)]() mutable {
        if (guard != nullptr)
            RunWhenNoModalDialog(guard, std::move(fn));
    });
}

} // namespace gui
