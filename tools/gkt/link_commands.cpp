// gkt identify, program, read, compare: the configuration transfer of the
// configuration programmer, run from the command line.

#include "configurator/core/cntfile.h"
#include "configurator/core/configtransfer.h"
#include "configurator/core/modemeeprom.h"
#include "link/exchange.h"
#include "link/texts.h"
#include "tools/gkt/console.h"
#include "tools/gkt/interrupt.h"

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
    "Ctrl-C or SIGTERM stops a transfer between two exchanges; a second one ends\n"
    "gkt at once.\n"
    "Exit status: 0 success or equal, 1 failure or different, 2 usage or file error,\n"
    "130 (Ctrl-C) or 143 (SIGTERM) transfer stopped by the signal.\n";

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
    if ((command == "program" || command == "compare") && !LoadCnt(args[0], image))
        return 2;

    gktlink::CancelToken cancel;
    TransferInterrupt interrupt(cancel);
    ToolPort toolPort;
    if (!toolPort.Open(options))
        return 2;
    gktlink::Port* port = &toolPort.Port();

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
            const gktlink::LinkResult r = gktlink::IdentifyController(*port, list, status, &identity);
            if (!identity.firmwareId.empty())
                std::printf("прошивка \"%s\", состояние %d\n", identity.firmwareId.c_str(), identity.state);
            exitCode = r == gktlink::LinkResult::Ok ? 0 : 1;
            exitCode = interrupt.Finish(status, false, exitCode);
        }
    } else {
        gktlink::TransferMode mode = gktlink::TransferMode::Read;
        if (command == "program") {
            mode = gktlink::TransferMode::Program;
            Modemeeprom::ClearConnectionTypes(image.connections);
        } else if (command == "compare") {
            mode = gktlink::TransferMode::Compare;
        }
        config::ControllerImage read;
        const gktlink::TransferOutcome outcome =
            config::RunConfigurationTransfer(mode, image, *port, status, cancel, &read);
        status.EndProgress();
        exitCode = outcome == gktlink::TransferOutcome::Success ? 0 : 1;
        exitCode = interrupt.Finish(status, false, exitCode);
        if (outcome == gktlink::TransferOutcome::Success && mode == gktlink::TransferMode::Read &&
            config::SaveConfiguration(image, args[0]) != config::kCntOk) {
            std::fprintf(stderr, "gkt: %s: Невозможно сохранить файл\n", args[0].c_str());
            exitCode = 2;
        }
        if (outcome == gktlink::TransferOutcome::Success)
            KeepInHistory(options, false, command, status.FirmwareId(),
                          config::CntFileBytes(mode == gktlink::TransferMode::Program ? image : read.image));
    }
    if (!toolPort.Close() && exitCode < 2)
        exitCode = 2;
    return exitCode;
}

} // namespace gkt
