#include "configurator/mainpanelcontrol.h"

#include <chrono>

namespace ostrel {

// The pass's side of the window: reads the flags when the pass takes them and
// turns what it shows into signals.
class TMainPanelControl::Sink : public config::ServicesSink {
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
    void SetStatePanel(const std::string& text) override { emit t_.StatePanel(QString::fromStdString(text)); }
    void SetFirmwarePanel(const std::string& text) override {
        emit t_.FirmwarePanel(QString::fromStdString(text));
    }
    void SetComputerClock(const std::tm& now) override {
        emit t_.ComputerClock(QDateTime(QDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday),
                                        QTime(now.tm_hour, now.tm_min, now.tm_sec)));
    }
    void SetControllerClock(const gktlink::ClockFields& c) override {
        emit t_.ControllerClock(c.day, c.month, c.year, c.hour, c.minute);
    }
    void SetInputValue(int value) override { emit t_.InputValue(page, value); }
    void SetKeyRow(int row, const std::string& code, const std::string& name) override {
        // The next pass must see the row taken even before the window shows it.
        t_.in_.keys.SetRow(row, code);
        emit t_.KeyRow(row, QString::fromStdString(code), QString::fromStdString(name));
    }
    void WarnDuplicateKey(const std::string& text, const std::string& caption) override {
        emit t_.DuplicateKey(QString::fromStdString(text), QString::fromStdString(caption));
        t_.WaitForDuplicateKeyBox();
    }

    int page = -1;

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
