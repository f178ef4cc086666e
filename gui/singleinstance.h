#pragma once
// One running copy per program and user. The first start listens on a local
// socket named after the program and the user; a later start connects to it,
// asks the first copy to tell the user that the program is already running
// (or, when it was given a file, hands the file's path over for the first
// copy to open), and ends.
//
// Plain Unix-domain sockets: the listening socket and each connection are
// watched by the window's event loop and never block it; a later start waits
// for the running copy with a time limit.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <sys/types.h>
#include <vector>

class QSocketNotifier;

namespace gui {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // programName names the socket ("ostrel", "vokalo").
    explicit SingleInstance(const QString& programName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket lives in the user's runtime folder, else in a private folder
    // of the programs' own in the temporary folder ("gkt4100-<uid>", mode
    // 0700), and is named after the program and the user. "" when neither is
    // a folder of this user's that nobody else may enter, or when the name is
    // too long for a socket's address: the program then runs unguarded. Only
    // a peer of the same user is answered or asked.
    static QString ServerName(const QString& programName);
    QString ServerName() const { return ServerName(programName_); }

    // True when another copy is running; it has then been asked to show its
    // message, or to open filePath when one is given (an absolute path, see
    // PickFileArgument). False when this copy is the first: it now listens.
    bool AnotherIsRunning(const QString& filePath = QString());

    // Stops listening and gives the socket up (the window has closed; a
    // request arriving now must not bring anything back).
    void Stop();

  signals:
    // A later start asked this copy to tell the user.
    void AnotherStartRequested();
    // A later start handed over a file to open (its absolute path).
    void FileHandedOver(const QString& path);

  private:
    class Connection;

    bool Listen(const QByteArray& path);
    void OnNewConnection();
    void OnRequest(const QByteArray& line);

    QString programName_;
    int listenFd_ = -1;
    QSocketNotifier* listenNotifier_ = nullptr;
    // The socket file made by Listen, removed by Stop unless another copy
    // has put its own in its place since.
    QByteArray socketPath_;
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    std::vector<Connection*> connections_;
};

} // namespace gui
