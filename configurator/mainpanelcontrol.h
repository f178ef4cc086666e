#pragma once
// The controller services thread of the configuration programmer: pass after
// pass it identifies the controller (status panels 2 and 3) and serves the
// page shown (PIN, clock, key registration, input value) through the core's
// RunServicesPass.
//
// It never touches a widget: it reads the selected page and the request flags
// from the window's atomics, and everything it has shown reaches the window's
// thread as one kind of value (config::ServiceMessage) through one queue, in
// the order the pass makes them; a queued signal tells the window to take
// them. The only wait on the window, the
// duplicate-key warning, ends when the window closes.
//
// It uses the port only while it holds the port's lease, which it asks for
// before each pass and hands over between two exchanges to whoever waits
// for it (a transfer, the port watch); while the port dialog holds the lease
// a pass only says so. Stop() ends it between two exchanges (the exchange
// under way finishes, at most one read time-out).

#include "configurator/core/servicemessage.h"
#include "configurator/core/services.h"
#include "configurator/pages/pages.h"
#include "link/port.h"
#include "link/portlease.h"

#include <QMetaType>
#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// Column 1 of the key table as the window last showed it, for the thread.
// The window refreshes it when the table changes; the thread adds the keys
// it has placed at once, before their row reaches the window.
class KeyTableMirror {
  public:
    using Keys = std::array<std::string, config::kKeyTableRows>;
    KeyTableMirror() { keys_.fill(std::string(16, ' ')); }
    void Set(const Keys& keys) {
        std::lock_guard g(lock_);
        keys_ = keys;
    }
    void SetRow(int row, const std::string& code) {
        std::lock_guard g(lock_);
        if (row >= 1 && row <= config::kKeyTableRows)
            keys_[size_t(row - 1)] = code;
    }
    Keys Get() const {
        std::lock_guard g(lock_);
        return keys_;
    }

  private:
    mutable std::mutex lock_;
    Keys keys_;
};

// What the thread reads of the window, all of it safe from any thread.
struct ServicesInputs {
    gktlink::Port& port;
    std::atomic<int>& pageIndex; // the tree selection, mirrored
    gktlink::PortLease& lease;   // the right to use the port
    PageRequests& requests;      // the page buttons' flags, PIN, clockText
    KeyTableMirror& keys;
};

class TMainPanelControl : public QThread {
    Q_OBJECT
  public:
    // How long an idle pass (port closed, port dialog open) waits before the
    // next one; stopping cuts it short.
    static constexpr int kIdleWaitMs = 150;

    explicit TMainPanelControl(const ServicesInputs& inputs, QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~TMainPanelControl() override;

    // Asks the thread to end between two exchanges (and ends the duplicate-key
    // wait); Stop() then waits for it.
    void RequestStop();
    void Stop();
    // The duplicate-key warning was closed: the pass goes on.
    void DuplicateKeyClosed();

    // Passes run so far (for the tests).
    int Passes() const { return passes_.load(); }

    // Window side: the messages made since the last call, in the order made.
    // For a DuplicateKeyShown the window shows the warning, then calls
    // DuplicateKeyClosed().
    std::vector<config::ServiceMessage> TakeMessages();

  signals:
    // Sent (queued to the window) after a message was put in the queue; one
    // call of TakeMessages may take the messages of several.
    void MessagesWaiting();

  protected:
    void run() override;

  private:
    class Sink;
    friend class Sink;

    // Thread side, before a pass and before each exchange: hands the lease
    // over to whoever waits for it and takes it back behind them. False once
    // a stop was asked, or while the port dialog holds the lease.
    bool Gate();
    // Thread side: the pass is over (or waits on the window); the lease goes.
    void LeavePort();
    // Thread side: the pause between two idle passes.
    void IdleWait();
    // Thread side: until DuplicateKeyClosed or a stop.
    void WaitForDuplicateKeyBox();

    ServicesInputs in_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stopRequested_ = false;
    gktlink::CancelToken stop_; // the same request, for the lease's wait
    bool holding_ = false;      // thread side: the lease is the thread's
    bool boxClosed_ = false;
    std::atomic<int> passes_{0};
    // The messages on their way to the window. Kept here, under a lock of
    // this program's own, rather than copied into Qt's queued events.
    std::mutex queueLock_;
    std::vector<config::ServiceMessage> queue_;
};

} // namespace ostrel
