/*
 * Reports a controller transfer on the console, opens the port the transfer talks through, and
 * loads configuration files with error messages. ConsoleStatus receives the transfer's status
 * texts, progress and firmware identifier, and writes them to standard output. On a terminal
 * progress is a live bar; otherwise it is one final "position/max" line. ToolPort starts with
 * port_ pointing at its own serial port; when a trace is opened, port_ is moved to a tracing port
 * that wraps it, so every later call goes through the trace. Callers use Open, then Port(), then
 * Close, which checks that the trace was written. Without Close, the destructor still closes the
 * port but reports nothing.
 */
#include "tools/gkt/console.h"

#include "common/porttexts.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace gkt {

ConsoleStatus::ConsoleStatus(bool printFirmware)
    : tty_(::isatty(STDOUT_FILENO) == 1), printFirmware_(printFirmware) {}

ConsoleStatus::~ConsoleStatus() {
    EndProgress();
}

// Any live progress line is ended first, so the status starts at the beginning of a line.
void ConsoleStatus::SetStatus(const std::string& text, gktlink::StatusColour colour) {
    EndProgress();
    // Escape codes are written only on a terminal, and Normal gets none; the reset code at the end
    // is added only when a colour code was written.
    const char* on = !tty_                                   ? ""
                     : colour == gktlink::StatusColour::Red  ? "\033[31m"
                     : colour == gktlink::StatusColour::Blue ? "\033[34m"
                                                             : "";
    // A status told again with a line after it (why it failed) prints only
    // that line: its own text is on the terminal already.
    const bool extended = !lastText_.empty() && text.size() > lastText_.size() + 1 &&
                          text.compare(0, lastText_.size(), lastText_) == 0 && text[lastText_.size()] == '\n';
    // Example: after "No reply", the text "No reply\nport closed" prints only "port closed". The
    // size check requires at least one character after the newline.
    const std::string shown = extended ? text.substr(lastText_.size() + 1) : text;
    // The full text is remembered, so a later extension is compared with everything already shown.
    lastText_ = text;
    std::printf("%s%s%s\n", on, shown.c_str(), *on ? "\033[0m" : "");
    std::fflush(stdout);
}

// Ends the previous operation's progress before starting a new one from position 0.
void ConsoleStatus::SetProgressMax(int max) {
    EndProgress();
    max_ = max;
    position_ = 0;
}

void ConsoleStatus::SetProgress(int position) {
    // The position is stored even when nothing is drawn, so that EndProgress can print it off a
    // terminal.
    position_ = position;
    if (tty_ && max_ > 0) {
        const int width = 32;
        // A position outside 0..max must not make the bar's lengths negative.
        const long shown = std::clamp<long>(position, 0, max_);
        // The multiplication is done in long. Example: max 100, position 50 gives 50*32/100 = 16
        // '#' and 16 '.'. A position of 120 is clamped to a full bar, but the text still shows
        // "120/100".
        const int done = int(shown * width / max_);
        std::printf("\r  [%s%s] %d/%d", std::string(size_t(done), '#').c_str(),
                    std::string(size_t(width - done), '.').c_str(), position, max_);
        std::fflush(stdout);
        // Marks that a bar is on screen without a newline, so that EndProgress or the next status
        // closes it.
        live_ = true;
    }
}

void ConsoleStatus::SetFirmwareId(const std::string& id) {
    // A single space never replaces the stored identifier. An empty id does clear it, but an empty
    // id is never printed.
    if (id != " ")
        firmwareId_ = id;
    if (printFirmware_ && !id.empty() && id != " ")
        std::printf("  прошивка \"%s\"\n", id.c_str());
}

void ConsoleStatus::EndProgress() {
    // Idempotent: it resets max_, so a second call (from SetStatus or the destructor) prints
    // nothing.
    if (live_)
        std::putchar('\n');
    else if (max_ > 0)
        std::printf("  %d/%d\n", position_, max_);
    live_ = false;
    max_ = 0;
}

ToolPort::~ToolPort() {
    if (!closed_)
        port_->Close();
}

// Opened without waiting: a FIFO that nobody reads would otherwise hold gkt
// before the port is even opened.
bool ToolPort::OpenTrace(const std::string& path) {
    // Stored before opening, so that every later trace error names the file.
    tracePath_ = path;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO opened write-only and non-blocking with no reader fails with ENXIO; that case
        // gets its own message.
        if (errno == ENXIO)
            std::fprintf(stderr,
                         "gkt: %s: невозможно записать файл трассировки: этот канал никто не читает\n",
                         path.c_str());
        else
            std::fprintf(stderr, "gkt: %s: невозможно записать файл трассировки: %s\n", path.c_str(),
                         std::strerror(errno));
        return false;
    }
    // The trace's lines are written as they come, waiting for a slow reader.
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored after opening, so trace writes wait for a slow FIFO reader instead
    // of failing.
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    trace_.reset(::fdopen(fd, "w"));
    // fdopen failed, so no FILE owns fd, and it has to be closed here.
    if (!trace_) {
        ::close(fd);
        std::fprintf(stderr, "gkt: %s: невозможно записать файл трассировки\n", path.c_str());
        return false;
    }
    // The tracing port wraps serial_, and port_ is redirected so that Open and every transfer call
    // pass through it.
    tracing_ = std::make_unique<gktlink::TracingPort>(serial_, trace_.get());
    port_ = tracing_.get();
    return true;
}

// Tells whether every line reached the trace file, and says so when not.
bool ToolPort::TraceWritten() {
    if (!tracing_ || tracing_->TraceError() == 0)
        return true;
    std::fprintf(stderr, "gkt: %s: невозможно записать файл трассировки: %s\n", tracePath_.c_str(),
                 std::strerror(tracing_->TraceError()));
    return false;
}

bool ToolPort::Open(const GlobalOptions& options) {
    name_ = options.port;
    if (!options.trace.empty() && !OpenTrace(options.trace))
        return false;
    // The result is kept for Refused(). A failed port open still returns true, because the caller
    // decides what to do with it.
    opened_ = port_->Open(options.port);
    // No transfer whose trace is lost from its first line.
    if (!TraceWritten())
        return false;
    // Printed only after the trace check, so a trace failure (exit 2) is not mixed with a port
    // message.
    if (opened_ != gktlink::OpenError::None)
        std::fprintf(stderr, "gkt: %s\n", porttexts::OpenErrorText(opened_, options.port).c_str());
    return true;
}

bool ToolPort::Close() {
    // Asked before closing, while the port still knows the device vanished.
    if (port_->DeviceLost())
        std::fprintf(stderr, "gkt: %s\n", porttexts::DeviceLostText(name_).c_str());
    port_->Close();
    // Stops the destructor from closing the port a second time.
    closed_ = true;
    bool written = TraceWritten();
    // release() hands the FILE to fclose, so the deleter does not close it again; fclose also
    // reports buffered writes that fail now. When a write error was already found, trace_ stays
    // owned and the deleter closes it.
    if (trace_ && written && std::fclose(trace_.release()) != 0) {
        std::fprintf(stderr, "gkt: %s: невозможно записать файл трассировки: %s\n", tracePath_.c_str(),
                     std::strerror(errno));
        written = false;
    }
    return written;
}

bool LoadCnt(const std::string& path, config::ConfigImage& image) {
    // Returns true only for kCntOk; any other code is printed with its message.
    const int r = config::LoadConfiguration(image, path);
    if (r != config::kCntOk)
        std::fprintf(stderr, "gkt: %s: %s\n", path.c_str(), config::text::CntLoadFailure(r));
    return r == config::kCntOk;
}

} // namespace gkt
