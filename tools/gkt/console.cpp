#include "tools/gkt/console.h"

#include "configurator/core/cntfile.h"

#include <algorithm>

#include <unistd.h>

namespace gkt {

ConsoleStatus::ConsoleStatus(bool printFirmware)
    : tty_(::isatty(STDOUT_FILENO) == 1), printFirmware_(printFirmware) {}

ConsoleStatus::~ConsoleStatus() { EndProgress(); }

void ConsoleStatus::SetStatus(const std::string& text, gktlink::StatusColour colour) {
    EndProgress();
    const char* on = !tty_                                   ? ""
                     : colour == gktlink::StatusColour::Red  ? "\033[31m"
                     : colour == gktlink::StatusColour::Blue ? "\033[34m"
                                                             : "";
    std::printf("%s%s%s\n", on, text.c_str(), *on ? "\033[0m" : "");
    std::fflush(stdout);
}

void ConsoleStatus::SetProgressMax(int max) {
    EndProgress();
    max_ = max;
    position_ = 0;
}

void ConsoleStatus::SetProgress(int position) {
    position_ = position;
    if (tty_ && max_ > 0) {
        const int width = 32;
        // A position outside 0..max must not make the bar's lengths negative.
        const long shown = std::clamp<long>(position, 0, max_);
        const int done = int(shown * width / max_);
        std::printf("\r  [%s%s] %d/%d", std::string(size_t(done), '#').c_str(),
                    std::string(size_t(width - done), '.').c_str(), position, max_);
        std::fflush(stdout);
        live_ = true;
    }
}

void ConsoleStatus::SetFirmwareId(const std::string& id) {
    if (printFirmware_ && !id.empty() && id != " ")
        std::printf("  firmware \"%s\"\n", id.c_str());
}

void ConsoleStatus::EndProgress() {
    if (live_)
        std::putchar('\n');
    else if (max_ > 0)
        std::printf("  %d/%d\n", position_, max_);
    live_ = false;
    max_ = 0;
}

ToolPort::~ToolPort() { port_->Close(); }

bool ToolPort::Open(const GlobalOptions& options) {
    name_ = options.port;
    if (!options.trace.empty()) {
        trace_.reset(std::fopen(options.trace.c_str(), "w"));
        if (!trace_) {
            std::fprintf(stderr, "gkt: %s: cannot write the trace file\n", options.trace.c_str());
            return false;
        }
        tracing_ = std::make_unique<gktlink::TracingPort>(serial_, trace_.get());
        port_ = tracing_.get();
    }
    const gktlink::OpenError opened = port_->Open(options.port);
    if (opened != gktlink::OpenError::None)
        std::fprintf(stderr, "gkt: %s\n", gktlink::OpenErrorText(opened, options.port).c_str());
    return true;
}

void ToolPort::Close() {
    if (port_->DeviceLost())
        std::fprintf(stderr, "gkt: %s\n", gktlink::DeviceLostText(name_).c_str());
    port_->Close();
}

bool LoadCnt(const std::string& path, config::ConfigImage& image) {
    const int r = config::LoadConfiguration(image, path);
    if (r != config::kCntOk)
        std::fprintf(stderr, "gkt: %s: %s\n", path.c_str(),
                     r == config::kCntBadCheck ? "Неизвестный формат файла" : "Невозможно открыть файл");
    return r == config::kCntOk;
}

} // namespace gkt
