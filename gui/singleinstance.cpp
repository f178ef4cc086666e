#include "gui/singleinstance.h"

#include "gui/startarguments.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>

#include <cerrno>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line per connection: "show", or "open " and the file name's bytes in
// base64 (a file name may hold any byte but NUL and '/' ends nothing).
constexpr char kShowRequest[] = "show\n";
constexpr char kOpenPrefix[] = "open ";
constexpr int kWaitMs = 2000;
// Far above any path; a longer line is not a request of this program.
constexpr qint64 kMaxRequest = 64 * 1024;

QByteArray Request(const QString& filePath) {
    if (filePath.isEmpty())
        return kShowRequest;
    return kOpenPrefix + gui::FileNameBytes(filePath).toBase64() + '\n';
}

QString UserName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

// A folder (not a link) of this user's that nobody else may enter.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The folder the socket lives in: the user's runtime folder, else a folder of
// the programs' own in the temporary folder, made with mode 0700. Anything
// another user could have made or may enter is refused (""): a socket there
// could be taken by that user, who would then make this user's starts end
// and receive the files they were to open.
QString SocketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QByteArray own =
        QFile::encodeName(QDir::tempPath()) + "/gkt4100-" + QByteArray::number(qulonglong(::getuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

// True when the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr fd) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           size == sizeof cred && cred.uid == ::getuid();
}

} // namespace

namespace gui {

SingleInstance::SingleInstance(const QString& programName, QObject* parent)
    : QObject(parent), programName_(programName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName(const QString& programName) {
    const QString folder = SocketFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(programName + QLatin1Char('-') + UserName());
}

bool SingleInstance::AskRunning(const QByteArray& request) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kWaitMs))
        return false;
    // Only a copy of this user's is told anything, above all a file's name.
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(request);
    socket.waitForBytesWritten(kWaitMs);
    // The first copy closes the connection once it has the request.
    socket.waitForDisconnected(kWaitMs);
    return true;
}

bool SingleInstance::AnotherIsRunning(const QString& filePath) {
    const QByteArray request = Request(filePath);
    if (ServerName().isEmpty()) {
        // Without a private place for the socket the program still works,
        // only unguarded.
        std::fprintf(stderr, "%s: no private folder for the socket that keeps one copy running\n",
                     qPrintable(programName_));
        return false;
    }
    if (AskRunning(request))
        return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(ServerName())) {
        // Another copy may have started listening since it was asked: then it
        // is running and its socket must stay.
        if (AskRunning(request)) {
            delete server_;
            server_ = nullptr;
            return true;
        }
        // Nobody answers, so the socket was left behind by a copy that ended
        // abnormally: take it over.
        QLocalServer::removeServer(ServerName());
        if (!server_->listen(ServerName())) {
            // Without the socket the program still works, only unguarded.
            delete server_;
            server_ = nullptr;
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return false;
}

void SingleInstance::Stop() {
    if (server_ == nullptr)
        return;
    // Closing the server removes its socket file.
    server_->close();
    delete server_;
    server_ = nullptr;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto readRequest = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequest);
            socket->disconnectFromServer();
            if (server_ == nullptr)
                return;
            if (line == kShowRequest) {
                emit AnotherStartRequested();
            } else if (line.startsWith(kOpenPrefix) && line.endsWith('\n')) {
                const auto name =
                    QByteArray::fromBase64Encoding(line.mid(qsizetype(sizeof kOpenPrefix) - 1).chopped(1),
                                                   QByteArray::AbortOnBase64DecodingErrors);
                const QString path = FileNameFromBytes(*name);
                // Only an absolute path means the same file here as there.
                if (name && !name.decoded.isEmpty() && QDir::isAbsolutePath(path))
                    emit FileHandedOver(path);
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        // The request may have arrived with the connection.
        readRequest();
    }
}

} // namespace gui
