#pragma once
// One running copy per program and user. The first start listens on a local
// socket named after the program and the user; a later start connects to it,
// asks the first copy to tell the user that the program is already running,
// and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace gui {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // programName names the socket ("ostrel", "vokalo").
    explicit SingleInstance(const QString& programName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket lives in the user's runtime folder (the temporary folder when
    // there is none) and is named after the program and the user.
    static QString ServerName(const QString& programName);
    QString ServerName() const { return ServerName(programName_); }

    // True when another copy is running; it has then been asked to show its
    // message. False when this copy is the first: it now listens.
    bool AnotherIsRunning();

    // Stops listening and gives the socket up (the window has closed; a
    // request arriving now must not bring anything back).
    void Stop();

  signals:
    // A later start asked this copy to tell the user.
    void AnotherStartRequested();

  private:
    void OnNewConnection();
    bool AskRunning();

    QString programName_;
    QLocalServer* server_ = nullptr;
};

} // namespace gui
