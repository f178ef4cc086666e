#pragma once
// One running copy per user and session. The first start listens on a local
// socket named after the program and the user; a later start connects to it,
// asks the first copy to tell the user that the program is already running,
// and ends.

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket lives in the user's runtime folder (the temporary folder when
    // there is none) and is named after the program and the user.
    static QString ServerName();

    // True when another copy is running; it has then been asked to show its
    // message. False when this copy is the first: it now listens.
    bool AnotherIsRunning();

  signals:
    // A later start asked this copy to tell the user.
    void AnotherStartRequested();

  private:
    void OnNewConnection();
    bool AskRunning();

    QLocalServer* server_ = nullptr;
};
