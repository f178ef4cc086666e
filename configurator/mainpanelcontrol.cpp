#include "configurator/mainpanelcontrol.h"

#include <chrono>

namespace ostrel {

// The pass's side of the window: reads the flags when the pass takes them and
// posts what it shows to the window.
class TMainPanelControl::Sink : public config::MessageSink {
  public:
    explicit Sink(TMainPanelControl& thread) : t_(thread) {}

    bool BeforeExchange() override { return t_.Gate(); }
    void TakeRequest(config::ServiceRequest request, config::ServicesState& state) override {
        // The flag goes down before the request is sent; a press after this
        // moment is served by a later pass. The data is read after the flag
        // (the window writes it before raising the flag), so it is at least
        // as new as the press.
        PageRequests& r = t_.in_.requests;
        switch (request) {
        case config::ServiceRequest::SendPin:
            r.sendPinRequested = false;
            state.pin = r.Pin();
            break;
        case config::ServiceRequest::SetClock:
            r.setClockRequested = false;
            state.clockText = r.ClockText();
            break;
        }
    }
    void Post(config::ServiceMessage message) override {
        // The next pass must see a row taken even before the window shows it.
        if (const auto* key = std::get_if<config::KeyRowShown>(&message))
            t_.in_.keys.SetRow(key->row, key->code);
        const bool waits = std::holds_alternative<config::DuplicateKeyShown>(message);
        {
            std::lock_guard<std::mutex> hold(t_.queueLock_);
            t_.queue_.push_back(std::move(message));
        }
        emit t_.MessagesWaiting();
        if (waits)
            t_.WaitForDuplicateKeyBox();
    }

  private:
    TMainPanelControl& t_;
};

TMainPanelControl::TMainPanelControl(const ServicesInputs& inputs, QObject* parent)
    : QThread(parent), in_(inputs) {
    setObjectName(QStringLiteral("MainPanelControl"));
}

TMainPanelControl::~TMainPanelControl() {
    Stop();
}

std::vector<config::ServiceMessage> TMainPanelControl::TakeMessages() {
    std::lock_guard<std::mutex> hold(queueLock_);
    return std::exchange(queue_, {});
}

void TMainPanelControl::run() {
    Sink sink(*this);
    for (;;) {
        // Termination is looked at before each pass; a transfer holding the
        // lease holds the pass here, so the next one starts from the
        // selection then current.
        const bool leased = Gate();
        if (stop_.Cancelled())
            break;
        config::ServicesState state;
        state.pageIndex = in_.pageIndex.load();
        // Without the lease the port dialog has it.
        state.portSetupActive = !leased;
        state.sendPinRequested = in_.requests.sendPinRequested.load();
        state.setClockRequested = in_.requests.setClockRequested.load();
        state.clockEditActive = in_.requests.clockEditActive.load();
        state.keys = in_.keys.Get();
        sink.page = state.pageIndex;
        // Without a usable port a pass only rewrites a status text: it then
        // waits a little rather than spin.
        const bool idle = state.portSetupActive || !in_.port.Connected();
        config::RunServicesPass(in_.port, state, sink);
        LeavePort();
        ++passes_;
        if (idle)
            IdleWait();
    }
    LeavePort();
    // The last step under lock_, which Stop() takes after the join.
    std::lock_guard g(lock_);
}

bool TMainPanelControl::Gate() {
    if (stop_.Cancelled())
        return false;
    // Someone waits: the port is theirs between these two exchanges.
    if (holding_ && in_.lease.Wanted())
        LeavePort();
    if (!holding_)
        holding_ = in_.lease.Acquire(gktlink::PortLease::Holder::Services, stop_,
                                     gktlink::PortLease::Holder::PortSetup);
    return holding_;
}

void TMainPanelControl::LeavePort() {
    if (holding_)
        in_.lease.Release();
    holding_ = false;
}

void TMainPanelControl::IdleWait() {
    std::unique_lock g(lock_);
    changed_.wait_for(g, std::chrono::milliseconds(kIdleWaitMs), [this] { return stopRequested_; });
}

void TMainPanelControl::WaitForDuplicateKeyBox() {
    LeavePort();
    std::unique_lock g(lock_);
    changed_.wait(g, [this] { return boxClosed_ || stopRequested_; });
    boxClosed_ = false;
    // The pass ends with the box; the next pass passes the gate again.
}

void TMainPanelControl::RequestStop() {
    {
        std::lock_guard g(lock_);
        stopRequested_ = true;
        stop_.Cancel();
        changed_.notify_all();
    }
    in_.lease.Wake();
}

void TMainPanelControl::Stop() {
    RequestStop();
    wait();
    // The last thing run() does is to take lock_: taking the lock
    // after the join hands everything the thread wrote over to this thread
    // where a race detector sees it (Qt's own join is inside Qt).
    std::lock_guard g(lock_);
}

void TMainPanelControl::DuplicateKeyClosed() {
    std::lock_guard g(lock_);
    boxClosed_ = true;
    changed_.notify_all();
}

} // namespace ostrel
