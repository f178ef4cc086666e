#include "gui/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <pwd.h>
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
    return kOpenPrefix + QFile::encodeName(filePath).toBase64() + '\n';
}

QString UserName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

} // namespace

namespace gui {

SingleInstance::SingleInstance(const QString& programName, QObject* parent)
    : QObject(parent), programName_(programName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName(const QString& programName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(programName + QLatin1Char('-') + UserName());
}

bool SingleInstance::AskRunning(const QByteArray& request) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(request);
    socket.waitForBytesWritten(kWaitMs);
    // The first copy closes the connection once it has the request.
    socket.waitForDisconnected(kWaitMs);
    return true;
}

bool SingleInstance::AnotherIsRunning(const QString& filePath) {
    const QByteArray request = Request(filePath);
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
                const QString path = QFile::decodeName(*name);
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
