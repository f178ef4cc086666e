#include "gui/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr char kRequest[] = "show\n";
constexpr int kWaitMs = 2000;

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

bool SingleInstance::AskRunning() {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kRequest);
    socket.waitForBytesWritten(kWaitMs);
    // The first copy closes the connection once it has the request.
    socket.waitForDisconnected(kWaitMs);
    return true;
}

bool SingleInstance::AnotherIsRunning() {
    if (AskRunning())
        return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(ServerName())) {
        // Another copy may have started listening since it was asked: then it
        // is running and its socket must stay.
        if (AskRunning()) {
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
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            socket->disconnectFromServer();
            if (line == kRequest && server_ != nullptr)
                emit AnotherStartRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        // The request may have arrived with the connection.
        readRequest();
    }
}

} // namespace gui
