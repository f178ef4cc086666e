#pragma once
// The right to use a window's port for more than one exchange: a services
// pass, a transfer, the COM port dialog, a look of the port watch. One holder
// at a time; those who wait are served in the order they asked. A holder that
// sees someone waiting (Wanted) hands the port over between two of its
// exchanges by releasing and asking again behind them.
//
// The port's own lock (Port::Lock) still guards each exchange; the lease
// decides whose exchanges they are.

#include "link/transfer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace gktlink {

class PortLease {
  public:
    enum class Holder : uint8_t { None, Services, Transfer, PortSetup, Watch };

    // Waits until the lease is free and every earlier asker has had it, or
    // until cancel is set (looked at whenever Wake is called or the lease
    // changes hands); false when cancelled. With giveWayTo, the wait also
    // ends, with false, while that holder has the lease (the services thread
    // does not wait for the port dialog: it says that the dialog is open).
    bool Acquire(Holder who, const CancelToken& cancel = NeverCancelled(), Holder giveWayTo = Holder::None);
    // Only when the lease is free and nobody waits; never blocks.
    bool TryAcquire(Holder who);
    // Gives the lease back; the first waiter gets it.
    void Release();
    // Who holds it now (None when free).
    Holder HeldBy() const;
    // Someone waits for the lease; how many do.
    bool Wanted() const { return Waiting() > 0; }
    size_t Waiting() const;
    // Waiters look at their cancel tokens again.
    void Wake();

  private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    Holder holder_ = Holder::None;
    std::deque<uint64_t> queue_; // tickets of those who wait, in order
    uint64_t nextTicket_ = 0;
};

// Holds the lease for a scope.
class LeaseGuard {
  public:
    LeaseGuard(PortLease& lease, PortLease::Holder who, const CancelToken& cancel = NeverCancelled())
        : lease_(lease), held_(lease.Acquire(who, cancel)) {}
    ~LeaseGuard() {
        if (held_)
            lease_.Release();
    }
    LeaseGuard(const LeaseGuard&) = delete;
    LeaseGuard& operator=(const LeaseGuard&) = delete;
    bool Held() const { return held_; }

  private:
    PortLease& lease_;
    bool held_;
};

} // namespace gktlink
