#include "gui/portwatch.h"

#include <QApplication>
#include <QTimer>

#include <mutex>

namespace gui {

PortWatch::PortWatch(gktlink::Port& port, std::function<bool()> busy, QObject* parent, int intervalMs,
                     gktlink::PortLease* lease)
    : QObject(parent), port_(port), lease_(lease ? *lease : ownLease_), busy_(std::move(busy)),
      timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &PortWatch::Check);
    timer_->start(intervalMs);
}

void PortWatch::Check() {
    if ((busy_ && busy_()) || QApplication::activeModalWidget() != nullptr)
        return;
    // Someone else has the port or wants it: look again next time rather
    // than make the window wait.
    if (!lease_.TryAcquire(gktlink::PortLease::Holder::Watch))
        return;
    struct Release {
        gktlink::PortLease& lease;
        ~Release() { lease.Release(); }
    } release{lease_};
    if (lostName_.empty()) {
        // Connected() looks at an idle port too; only a port that was open
        // and went away is lost (a failed opening clears DeviceLost).
        if (port_.Connected() || !port_.DeviceLost())
            return;
        lostName_ = port_.Name();
        port_.Close();
        emit StateChanged();
    }
    if (port_.Connected()) {
        // Opened meanwhile by someone else (the port dialog).
        lostName_.clear();
        return;
    }
    if (port_.Name() != lostName_) {
        lostName_.clear(); // another port was chosen
        return;
    }
    if (port_.Open(lostName_) == gktlink::OpenError::None && port_.Connected()) {
        lostName_.clear();
        emit StateChanged();
    }
}

} // namespace gui
