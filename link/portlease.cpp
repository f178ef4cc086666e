/*
 * Serves the lease first come, first served. Each Acquire takes a ticket, joins the queue and
 * sleeps on one condition variable until the lease is free and its ticket is at the front, or
 * until it is cancelled or must give way. Release, Wake and a leaving waiter all wake every
 * sleeper, because only the one whose ticket is first may take the lease.
 */
#include "link/portlease.h"

#include <algorithm>

namespace gktlink {

bool PortLease::Acquire(Holder who, const CancelToken& cancel, Holder giveWayTo) {
    std::unique_lock g(lock_);
    const uint64_t ticket = nextTicket_++;
    queue_.push_back(ticket);
    auto givesWay = [&] { return giveWayTo != Holder::None && holder_ == giveWayTo; };
    changed_.wait(g, [&] {
        return cancel.Cancelled() || givesWay() || (holder_ == Holder::None && queue_.front() == ticket);
    });
    if (holder_ == Holder::None && queue_.front() == ticket && !cancel.Cancelled()) {
        queue_.pop_front();
        holder_ = who;
        return true;
    }
    // A waiter that leaves must drop its ticket, or its place at the front would block everyone
    // behind it.
    queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
    // The next in line may be the one now at the front.
    changed_.notify_all();
    return false;
}

bool PortLease::TryAcquire(Holder who) {
    std::lock_guard g(lock_);
    // Refusing while anyone queues keeps TryAcquire from jumping the line.
    if (holder_ != Holder::None || !queue_.empty())
        return false;
    holder_ = who;
    return true;
}

void PortLease::Release() {
    {
        std::lock_guard g(lock_);
        holder_ = Holder::None;
    }
    changed_.notify_all();
}

PortLease::Holder PortLease::HeldBy() const {
    std::lock_guard g(lock_);
    return holder_;
}

size_t PortLease::Waiting() const {
    std::lock_guard g(lock_);
    return queue_.size();
}

void PortLease::Wake() {
    { std::lock_guard g(lock_); }
    changed_.notify_all();
}

} // namespace gktlink
