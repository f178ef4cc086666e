// gkt identify, program, read, compare: the configuration transfer of the
// configuration programmer, run from the command line.

#include "configurator/core/cntfile.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/readdata.h"
#include "link/exchange.h"
#include "link/serialport.h"
#include "link/texts.h"
#include "link/tracingport.h"
#include "tools/gkt/commands.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace gkt {

const char* const kLinkHelp =
    "Usage:\n"
    "  gkt --port PORT [--trace FILE] identify [--voice]\n"
    "        identify the controller: its firmware identifier and state code;\n"
    "        --voice accepts the voice programmer's identifiers\n"
    "  gkt --port PORT [--trace FILE] program FILE\n"
    "        write the configuration FILE (.cnt) into the controller, read it back\n"
    "        and verify it (connection types are cleared first, as the\n"
    "        configuration programmer does)\n"
    "  gkt --port PORT [--trace FILE] read FILE\n"
    "        read the controller's configuration into FILE (written only when\n"
    "        all four blocks were read)\n"
    "  gkt --port PORT [--trace FILE] compare FILE\n"
    "        compare the controller's configuration with FILE\n"
    "\n"
    "Each status text is printed as the progress dialog shows it, with the\n"
    "progress of each block. --trace FILE writes every character sent and\n"
    "received, time-stamped, in hexadecimal.\n"
    "Exit status: 0 success or equal, 1 failure or different, 2 usage or file error.\n";

namespace {

// Prints the status texts one a line and the progress under them: live on a
// terminal, as "  position/maximum" lines otherwise.
class ConsoleStatus : public gktlink::TransferStatus {
  public:
    ConsoleStatus() : tty_(::isatty(STDOUT_FILENO) == 1) {}

    void SetStatus(const std::string& text, gktlink::StatusColour colour) override {
        EndProgress();
        const char* on = "";
        if (tty_ && colour == gktlink::StatusColour::Red)
            on = "\033[31m";
        else if (tty_ && colour == gktlink::StatusColour::Blue)
            on = "\033[34m";
        std::printf("%s%s%s\n", on, text.c_str(), *on ? "\033[0m" : "");
        std::fflush(stdout);
    }
    void SetProgressMax(int max) override {
        EndProgress();
        max_ = max;
        position_ = 0;
    }
    void SetProgress(int position) override {
        position_ = position;
        if (tty_ && max_ > 0) {
            const int width = 32;
            const int done = int(long(position) * width / max_);
            std::printf("\r  [%s%s] %d/%d", std::string(size_t(done), '#').c_str(),
                        std::string(size_t(width - done), '.').c_str(), position, max_);
            std::fflush(stdout);
            live_ = true;
        }
    }
    void SetFirmwareId(const std::string& id) override { firmwareId_ = id; }

    // Closes the progress of the last operation.
    void EndProgress() {
        if (live_)
            std::putchar('\n');
        else if (max_ > 0)
            std::printf("  %d/%d\n", position_, max_);
        live_ = false;
        max_ = 0;
    }

  private:
    bool tty_;
    bool live_ = false;
    int max_ = 0;
    int position_ = 0;
    std::string firmwareId_;
};

bool Load(const std::string& path, config::ConfigImage& image) {
    const int r = config::LoadConfiguration(image, path);
    if (r != config::kCntOk)
        std::fprintf(stderr, "gkt: %s: %s\n", path.c_str(),
                     r == config::kCntBadCheck ? "Неизвестный формат файла" : "Невозможно открыть файл");
    return r == config::kCntOk;
}

} // namespace

bool IsLinkCommand(const std::string& command) {
    return command == "identify" || command == "program" || command == "read" || command == "compare";
}

int LinkCommand(const GlobalOptions& options, const std::string& command, const Args& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kLinkHelp, stdout);
            return 0;
        }
    const bool identify = command == "identify";
    const bool voiceList = identify && args.size() == 1 && args[0] == "--voice";
    if ((identify && !args.empty() && !voiceList) || (!identify && args.size() != 1)) {
        std::fprintf(stderr, "gkt %s: wrong arguments\n\n%s", command.c_str(), kLinkHelp);
        return 2;
    }
    if (options.port.empty()) {
        std::fprintf(stderr, "gkt %s: --port PORT is needed\n\n%s", command.c_str(), kLinkHelp);
        return 2;
    }

    config::ConfigImage image;
    config::ClearAll(image);
    if ((command == "program" || command == "compare") && !Load(args[0], image))
        return 2;

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
    if (!options.trace.empty()) {
        trace.reset(std::fopen(options.trace.c_str(), "w"));
        if (!trace) {
            std::fprintf(stderr, "gkt: %s: cannot write the trace file\n", options.trace.c_str());
            return 2;
        }
    }
    gktlink::SerialPort serial;
    std::unique_ptr<gktlink::TracingPort> tracing;
    gktlink::Port* port = &serial;
    if (trace) {
        tracing = std::make_unique<gktlink::TracingPort>(serial, trace.get());
        port = tracing.get();
    }
    const gktlink::OpenError opened = port->Open(options.port);
    if (opened != gktlink::OpenError::None)
        std::fprintf(stderr, "gkt: %s\n", gktlink::OpenErrorText(opened, options.port).c_str());

    ConsoleStatus status;
    int exitCode = 1;
    if (identify) {
        if (!port->Connected()) {
            status.SetStatus(std::string(gktlink::text::kPortNotFound), gktlink::StatusColour::Red);
        } else {
            status.SetStatus(std::string(gktlink::text::kIdentifying), gktlink::StatusColour::Normal);
            gktlink::ControllerIdentity identity;
            const std::span<const std::string_view> list =
                voiceList ? std::span<const std::string_view>(gktlink::kVoiceFirmware)
                          : std::span<const std::string_view>(gktlink::kConfiguratorFirmware);
            const int r = gktlink::IdentifyController(*port, list, status, &identity);
            if (!identity.firmwareId.empty())
                std::printf("firmware \"%s\", state %d\n", identity.firmwareId.c_str(), identity.state);
            exitCode = r == gktlink::kLinkOk ? 0 : 1;
        }
    } else {
        config::TransferMode mode = config::TransferMode::Read;
        if (command == "program") {
            mode = config::TransferMode::Program;
            Modemeeprom::ClearConnectionTypes(image.connections);
        } else if (command == "compare") {
            mode = config::TransferMode::Compare;
        }
        const config::TransferOutcome outcome = config::RunConfigurationTransfer(mode, image, *port, status);
        status.EndProgress();
        exitCode = outcome == config::TransferOutcome::Success ? 0 : 1;
        if (outcome == config::TransferOutcome::Success && mode == config::TransferMode::Read &&
            config::SaveConfiguration(image, args[0]) != config::kCntOk) {
            std::fprintf(stderr, "gkt: %s: Невозможно сохранить файл\n", args[0].c_str());
            exitCode = 2;
        }
    }
    if (port->DeviceLost())
        std::fprintf(stderr, "gkt: %s\n", gktlink::DeviceLostText(options.port).c_str());
    port->Close();
    return exitCode;
}

} // namespace gkt
