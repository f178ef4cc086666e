/*
 * Wraps another port: each call is passed on unchanged and then described as one time-stamped
 * line, sent to a file or to an in-memory log. Time-outs are copied to the inner port before each
 * open, read and write, because callers set them on this wrapper. Open and Close take this
 * wrapper's own lock; the exchange calls leave locking to the caller, as Port requires.
 */
#include "link/tracingport.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace gktlink {

TracingPort::TracingPort(Port& inner, std::FILE* trace)
    : inner_(inner), trace_(trace), start_(std::chrono::steady_clock::now()) {}

TracingPort::TracingPort(Port& inner, ExchangeLog& log)
    : inner_(inner), log_(&log), start_(std::chrono::steady_clock::now()) {}

// The callers set the time-outs on this port; the inner one must use them.
void TracingPort::SyncTimeouts() {
    // Recovers base and per-character values from this port's formulas: with the defaults,
    // ReadTimeoutMs(0) is 250 and ReadTimeoutMs(1) - ReadTimeoutMs(0) is 5.
    inner_.SetTimeouts(ReadTimeoutMs(0), ReadTimeoutMs(1) - ReadTimeoutMs(0), WriteTimeoutMs(0),
                       WriteTimeoutMs(1) - WriteTimeoutMs(0));
}

std::string TracingPort::Stamp() const {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    char stamp[48];
    // Seconds and microseconds since construction, so 52411 us prints as "0.052411 ".
    std::snprintf(stamp, sizeof stamp, "%lld.%06lld ", static_cast<long long>(us / 1000000),
                  static_cast<long long>(us % 1000000));
    return stamp;
}

std::string TracingPort::Bytes(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size * 3);
    // Each byte becomes a space and two upper-case hex digits, so 0x0D gives " 0D"; size 0 gives
    // an empty string.
    for (size_t i = 0; i < size; ++i) {
        text += ' ';
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// Each line goes to the file at once: a trace is read most when the program
// did not end well.
void TracingPort::Emit(std::string line) {
    if (trace_ != nullptr) {
        // errno is cleared so that a failure that sets none is recorded as EIO; only the first
        // error is kept.
        errno = 0;
        std::fputs(line.c_str(), trace_);
        std::fputc('\n', trace_);
        if ((std::fflush(trace_) != 0 || std::ferror(trace_)) && traceError_ == 0)
            traceError_ = errno != 0 ? errno : EIO;
    }
    if (log_ != nullptr)
        log_->Append(std::move(line));
}

OpenError TracingPort::Open(const std::string& name) {
    std::lock_guard lock(Lock());
    SyncTimeouts();
    const OpenError e = inner_.Open(name);
    Emit(Stamp() + "open " + name + (e == OpenError::None ? "" : " failed"));
    open_ = e == OpenError::None;
    return e;
}

void TracingPort::Close() {
    std::lock_guard lock(Lock());
    inner_.Close();
    // The inner port is closed every time, but a close line is traced only after a successful
    // Open, so repeated closes log once.
    if (!open_)
        return;
    open_ = false;
    Emit(Stamp() + "close");
}

bool TracingPort::Connected() const {
    return inner_.Connected();
}
std::string TracingPort::Name() const {
    return inner_.Name();
}
int TracingPort::BaudRate() const {
    return inner_.BaudRate();
}
bool TracingPort::DeviceLost() const {
    return inner_.DeviceLost();
}
OpenError TracingPort::LastOpenError() const {
    return inner_.LastOpenError();
}

void TracingPort::ClearQueues() {
    inner_.ClearQueues();
    Emit(Stamp() + "clear");
}

bool TracingPort::WriteAll(const uint8_t* data, size_t size) {
    SyncTimeouts();
    const bool ok = inner_.WriteAll(data, size);
    Emit(Stamp() + ">" + Bytes(data, size) + (ok ? "" : " (write failed)"));
    return ok;
}

size_t TracingPort::Read(uint8_t* data, size_t size) {
    SyncTimeouts();
    const size_t got = inner_.Read(data, size);
    // Only the bytes actually received are shown; a short read is put down to a lost device when
    // the inner port reports one, else to the time-out.
    Emit(Stamp() + "<" + Bytes(data, got) + " (" + std::to_string(got) + " of " + std::to_string(size) +
         (got == size ? "" : (inner_.DeviceLost() ? ", device lost" : ", time-out")) + ")");
    return got;
}

void TracingPort::SetBaudRate(int baud) {
    inner_.SetBaudRate(baud);
    Emit(Stamp() + "rate " + std::to_string(baud));
}

} // namespace gktlink
