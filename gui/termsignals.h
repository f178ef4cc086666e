#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in the terminal)
// close the main window as its close box does, so the working files are
// written. The signal handler only writes a byte into a pipe; the window's
// thread reads it and does the closing.

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace gui {

class TermSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; window is closed when a signal arrives.
    explicit TermSignals(QWidget* window);
    ~TermSignals() override;

  private:
    void OnSignal();

    QWidget* window_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace gui
