#pragma once
// Watches a window's serial port for a device that goes away (a USB adapter
// pulled out, the other end of a pseudo-terminal closed) and opens the port
// again by the same name when a device is back there.
//
// Every interval on the window's thread: a port that was open and is lost is
// closed (a dead descriptor would keep the device's name taken, so a
// replugged adapter would come back under another one) and StateChanged
// tells the window to show it as not open; then each look tries to open it
// by the same name until it opens, and StateChanged tells again. A port that
// was never open, or that the user closed or renamed, is left alone. A look
// takes the port's lease only when nobody holds it or waits for it (a
// services pass, a transfer, the port dialog), and otherwise waits for the
// next one; nothing is looked at while the window says it is busy (closed)
// or a modal dialog is up.

#include "link/port.h"
#include "link/portlease.h"

#include <QObject>

#include <functional>
#include <string>

class QTimer;

namespace gui {

class PortWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kIntervalMs = 1000;

    // lease is the window's lease on the port; without one the watch has its
    // own, which nobody else takes.
    PortWatch(gktlink::Port& port, std::function<bool()> busy, QObject* parent, int intervalMs = kIntervalMs,
              gktlink::PortLease* lease = nullptr);

    // One look now (the timer's work).
    void Check();
    // The name of a lost port waiting to be opened again, empty otherwise.
    const std::string& LostName() const { return lostName_; }

  signals:
    // The port was lost, or opened again: the window updates its port panel.
    void StateChanged();

  private:
    gktlink::Port& port_;
    gktlink::PortLease ownLease_;
    gktlink::PortLease& lease_;
    std::function<bool()> busy_;
    QTimer* timer_ = nullptr;
    std::string lostName_;
};

} // namespace gui
