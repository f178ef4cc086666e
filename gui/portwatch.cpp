#include "gui/portwatch.h"

#include <QApplication>
#include <QTimer>

#include <mutex>

namespace gui {

PortWatch::PortWatch(gktlink::Port& port, std::function<bool()> busy, QObject* parent, int intervalMs,
                     gktlink::PortLease* lease)
    : QObject(parent), port_(port), lease_(lease ? *lease : ownLease_), busy_(std::move(busy)),
      timer_(new QTimer(this)), probe_([](const std::string& name) { return porttexts::Probe(name); }),
      clock_([] { return Clock::now(); }) {
    if (port_.Connected())
        SeenOpening(port_.Name());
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
        if (port_.Connected()) {
            if (port_.Name() != openName_) {
                SeenOpening(port_.Name()); // opened since the last look
            } else if (!hint_.empty() && clock_() - openedAt_ > kShortLived) {
                hint_.clear(); // it stays now
                emit StateChanged();
            }
            return;
        }
        if (!port_.DeviceLost()) {
            openName_.clear(); // closed by the user
            return;
        }
        lostName_ = port_.Name();
        // Not seen open under this name: opened and lost since the last look.
        const bool shortLived = openName_ != lostName_ || clock_() - openedAt_ <= kShortLived;
        openName_.clear();
        if (shortLived && hint_.empty())
            hint_ = porttexts::ShortLivedText(lostName_, probe_(lostName_));
        port_.Close();
        emit StateChanged();
    }
    if (port_.Connected()) {
        // Opened meanwhile by someone else (the port dialog).
        lostName_.clear();
        SeenOpening(port_.Name());
        return;
    }
    if (port_.Name() != lostName_) {
        lostName_.clear(); // another port was chosen
        return;
    }
    if (port_.Open(lostName_) == gktlink::OpenError::None && port_.Connected()) {
        SeenOpening(lostName_);
        lostName_.clear();
        emit StateChanged();
    }
}

void PortWatch::SeenOpening(const std::string& name) {
    openName_ = name;
    openedAt_ = clock_();
}

} // namespace gui
