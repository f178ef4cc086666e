/*
 * Lets the link code run against an in-process Controller model, with each call taking mutex_. A
 * write hands its bytes to the model at once and appends the model's reply to received_, and Read
 * drains that queue. Instead of waiting, the port moves a virtual clock, now_, that the model is
 * given on every write. Open and Close first take the lock from Lock() and then mutex_, always in
 * that order.
 */
#include "simulator/simulatedport.h"

namespace gktsim {

using gktlink::OpenError;

SimulatedPort::SimulatedPort(Controller& controller) : controller_(controller) {}

double SimulatedPort::NowMs() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void SimulatedPort::Unplug() {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    lost_ = true;
    // A reply still queued from before the unplug is dropped, so reads after it find nothing.
    received_.clear();
}

void SimulatedPort::Plug() {
    std::lock_guard lock(mutex_);
    unplugged_ = false;
}

OpenError SimulatedPort::LastOpenError() const {
    std::lock_guard lock(mutex_);
    return lastOpen_;
}

OpenError SimulatedPort::Open(const std::string& name) {
    std::lock_guard portLock(Lock());
    std::lock_guard lock(mutex_);
    open_ = false;
    name_ = name;
    // An unplugged device wins over a FailOpen error, so it always reports NoSuchPort.
    lastOpen_ = unplugged_ ? OpenError::NoSuchPort : failOpen_;
    if (lastOpen_ != OpenError::None)
        return lastOpen_;
    open_ = true;
    // Opening while the model is already disconnected leaves the port lost from the start.
    lost_ = controller_.Disconnected();
    received_.clear();
    return OpenError::None;
}

void SimulatedPort::Close() {
    std::lock_guard portLock(Lock());
    std::lock_guard lock(mutex_);
    open_ = false;
    received_.clear();
}

bool SimulatedPort::Connected() const {
    std::lock_guard lock(mutex_);
    return open_ && !lost_;
}

std::string SimulatedPort::Name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void SimulatedPort::ClearQueues() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool SimulatedPort::WriteAll(const uint8_t* data, size_t size) {
    std::lock_guard lock(mutex_);
    if (!open_ || lost_)
        return false;
    // The clock moves before the model sees the bytes. At 4800 baud CharMs is 10000/4800, about
    // 2.083 ms, so 12 bytes add 25 ms.
    now_ += double(size) * CharMs(baud_);
    reply_.clear();
    controller_.Receive(data, size, baud_, now_, reply_);
    received_.insert(received_.end(), reply_.begin(), reply_.end());
    if (controller_.Disconnected())
        lost_ = true;
    return true;
}

size_t SimulatedPort::Read(uint8_t* data, size_t size) {
    std::lock_guard lock(mutex_);
    if (!open_)
        return 0;
    const size_t n = std::min(size, received_.size());
    for (size_t i = 0; i < n; ++i) {
        data[i] = received_.front();
        received_.pop_front();
    }
    // A whole read costs its line time. A short read costs the full time-out, unless the port is
    // lost. A zero-size read adds nothing.
    if (n == size)
        now_ += double(n) * CharMs(baud_);
    else if (!lost_)
        now_ += ReadTimeoutMs(size);
    return n;
}

void SimulatedPort::SetBaudRate(int baud) {
    std::lock_guard lock(mutex_);
    baud_ = baud;
}

int SimulatedPort::BaudRate() const {
    std::lock_guard lock(mutex_);
    return baud_;
}

bool SimulatedPort::DeviceLost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

} // namespace gktsim
