#include "link/tracingport.h"

#include <cerrno>
#include <mutex>

namespace gktlink {

TracingPort::TracingPort(Port& inner, std::FILE* trace)
    : inner_(inner), trace_(trace), start_(std::chrono::steady_clock::now()) {}

// The callers set the time-outs on this port; the inner one must use them.
void TracingPort::SyncTimeouts() {
    inner_.SetTimeouts(ReadTimeoutMs(0), ReadTimeoutMs(1) - ReadTimeoutMs(0), WriteTimeoutMs(0),
                       WriteTimeoutMs(1) - WriteTimeoutMs(0));
}

void TracingPort::Stamp() {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    std::fprintf(trace_, "%lld.%06lld ", static_cast<long long>(us / 1000000),
                 static_cast<long long>(us % 1000000));
}

// Each line goes to the file at once: a trace is read most when the program
// did not end well.
void TracingPort::EndLine() {
    errno = 0;
    if ((std::fflush(trace_) != 0 || std::ferror(trace_)) && traceError_ == 0)
        traceError_ = errno != 0 ? errno : EIO;
}

void TracingPort::Bytes(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        std::fprintf(trace_, " %02X", data[i]);
}

OpenError TracingPort::Open(const std::string& name) {
    std::lock_guard lock(Lock());
    SyncTimeouts();
    const OpenError e = inner_.Open(name);
    Stamp();
    std::fprintf(trace_, "open %s%s\n", name.c_str(), e == OpenError::None ? "" : " failed");
    EndLine();
    open_ = e == OpenError::None;
    return e;
}

void TracingPort::Close() {
    std::lock_guard lock(Lock());
    inner_.Close();
    if (!open_)
        return;
    open_ = false;
    Stamp();
    std::fputs("close\n", trace_);
    EndLine();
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

void TracingPort::ClearQueues() {
    inner_.ClearQueues();
    Stamp();
    std::fputs("clear\n", trace_);
    EndLine();
}

bool TracingPort::WriteAll(const uint8_t* data, size_t size) {
    SyncTimeouts();
    const bool ok = inner_.WriteAll(data, size);
    Stamp();
    std::fputs(">", trace_);
    Bytes(data, size);
    std::fputs(ok ? "\n" : " (write failed)\n", trace_);
    EndLine();
    return ok;
}

size_t TracingPort::Read(uint8_t* data, size_t size) {
    SyncTimeouts();
    const size_t got = inner_.Read(data, size);
    Stamp();
    std::fputs("<", trace_);
    Bytes(data, got);
    std::fprintf(trace_, " (%zu of %zu%s)\n", got, size,
                 got == size ? "" : (inner_.DeviceLost() ? ", device lost" : ", time-out"));
    EndLine();
    return got;
}

void TracingPort::SetBaudRate(int baud) {
    inner_.SetBaudRate(baud);
    Stamp();
    std::fprintf(trace_, "rate %d\n", baud);
    EndLine();
}

} // namespace gktlink
