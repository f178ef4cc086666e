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
//
// A port that goes away within seconds of opening or of coming back is what
// brltty does to the adapters it claims: when brltty is installed the watch
// keeps a hint saying so (probed once, at that loss), which the window shows
// with the port's panel until the port stays open again.

#include "common/porttexts.h"
#include "link/port.h"
#include "link/portlease.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <string>

class QTimer;

namespace gui {

class PortWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kIntervalMs = 1000;
    // A port lost this soon after it was seen opening went away by itself.
    static constexpr std::chrono::milliseconds kShortLived{5000};
    using Clock = std::chrono::steady_clock;

    // lease is the window's lease on the port; without one the watch has its
    // own, which nobody else takes.
    PortWatch(gktlink::Port& port, std::function<bool()> busy, QObject* parent, int intervalMs = kIntervalMs,
              gktlink::PortLease* lease = nullptr);

    // One look now (the timer's work).
    void Check();
    // The name of a lost port waiting to be opened again, empty otherwise.
    const std::string& LostName() const { return lostName_; }
    // The hint after a port went away within seconds, empty otherwise.
    const std::string& Hint() const { return hint_; }

    // What the hint looks at, and the time (the real ones unless set).
    void SetProbe(std::function<porttexts::Environment(const std::string&)> probe) {
        probe_ = std::move(probe);
    }
    void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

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
    std::function<porttexts::Environment(const std::string&)> probe_;
    std::function<Clock::time_point()> clock_;
    std::string openName_; // the port seen open at openedAt_; empty when not open
    Clock::time_point openedAt_{};
    std::string hint_;

    void SeenOpening(const std::string& name);
};

} // namespace gui
