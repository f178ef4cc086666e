// gkt identify, program, read, compare: the configuration transfer of the
// configuration programmer, run from the command line.

#include "common/history.h"
#include "common/linktexts.h"
#include "common/porttexts.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/configtransfer.h"
#include "configurator/core/firmware.h"
#include "configurator/core/modemeeprom.h"
#include "link/exchange.h"
#include "tools/gkt/console.h"
#include "tools/gkt/interrupt.h"
#include "voice/core/voicetransfer.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace gkt {

const char* const kLinkHelp =
    "Usage:\n"
    "  gkt --port PORT [--trace FILE] identify [--voice]\n"
    "        identify the controller: its firmware identifier and state code;\n"
    "        --voice accepts the voice programmer's identifiers\n"
    "  gkt --port PORT [--trace FILE] program [--backup] FILE\n"
    "        write the configuration FILE (.cnt) into the controller, read it back\n"
    "        and verify it (connection types are cleared first, as the\n"
    "        configuration programmer does); --backup first reads the\n"
    "        controller's configuration and keeps it in the history as\n"
    "        'before-program' (a copy that cannot be read or kept stops the run\n"
    "        before anything is written)\n"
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
    // --help anywhere in the arguments wins before they are checked.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kLinkHelp, stdout);
            return 0;
        }
    const bool identify = command == "identify";
    const bool voiceList = identify && args.size() == 1 && args[0] == "--voice";
    const bool backup = command == "program" && args.size() == 2 && args[0] == "--backup";
    // Accepted forms: identify with no arguments or exactly "--voice"; read and compare with one
    // file; program with one file or "--backup FILE". "program FILE --backup" has two arguments
    // without the flag first, so it is a usage error.
    if ((identify && !args.empty() && !voiceList) || (!identify && args.size() != (backup ? 2u : 1u))) {
        std::fprintf(stderr, "gkt %s: wrong arguments\n\n%s", command.c_str(), kLinkHelp);
        return 2;
    }
    // --backup records into the history, which --no-history forbids, so the pair is rejected
    // before any port is touched.
    if (backup && options.noHistory) {
        std::fprintf(stderr,
                     "gkt program: --backup сохраняет копию в истории и не сочетается с --no-history\n");
        return 2;
    }
    // The file is always the last argument, which also covers "--backup FILE".
    const std::string file = args.empty() ? std::string() : args.back();
    if (options.port.empty()) {
        std::fprintf(stderr, "gkt %s: --port PORT is needed\n\n%s", command.c_str(), kLinkHelp);
        return 2;
    }

    config::ConfigImage image;
    config::ClearAll(image);
    // The file is loaded before the port is opened, so a bad file exits 2 without talking to the
    // controller.
    if ((command == "program" || command == "compare") && !LoadCnt(file, image))
        return 2;

    gktlink::CancelToken cancel;
    // Signals are caught from here until return, covering the port's opening and every exchange.
    TransferInterrupt interrupt(cancel);
    ToolPort toolPort;
    if (!toolPort.Open(options))
        return 2;
    // The refusal message is already printed; the exit is 1 unless the trace also failed, which
    // makes it 2.
    if (toolPort.Refused())
        return toolPort.Close() ? 1 : 2;
    gktlink::Port* port = &toolPort.Port();

    ConsoleStatus status;
    int exitCode = 1;
    if (identify) {
        // exitCode stays 1; the red status says why.
        if (!port->Connected()) {
            status.SetStatus(porttexts::PortNotOpenText(*port), gktlink::StatusColour::Red);
        } else {
            status.SetStatus(std::string(linktexts::kIdentifying), gktlink::StatusColour::Normal);
            gktlink::ControllerIdentity identity;
            // Chooses which firmware identifiers count as a match: the voice programmer's with
            // --voice, otherwise the configuration programmer's.
            const std::span<const std::string_view> list =
                voiceList ? std::span<const std::string_view>(voice::kVoiceFirmware)
                          : std::span<const std::string_view>(config::kConfiguratorFirmware);
            const gktlink::LinkResult r = gktlink::IdentifyController(*port, list, status, &identity);
            // Printed whenever an identifier came back, even when identification did not succeed.
            if (!identity.firmwareId.empty())
                std::printf("прошивка \"%s\", состояние %d\n", identity.firmwareId.c_str(), identity.state);
            exitCode = r == gktlink::LinkResult::Ok ? 0 : 1;
            exitCode = interrupt.Finish(status, false, exitCode);
        }
    } else {
        gktlink::TransferMode mode = gktlink::TransferMode::Read;
        if (command == "program") {
            mode = gktlink::TransferMode::Program;
            // Connection types are cleared in the loaded image itself, so the image written,
            // verified and kept in the history is the cleared one.
            Modemeeprom::ClearConnectionTypes(image.connections);
        } else if (command == "compare") {
            mode = gktlink::TransferMode::Compare;
        }
        config::ControllerImage read;
        config::ProgramBackup before;
        // Records the configuration read before programming, as BeforeProgram. It returns false,
        // after printing the error, when the copy is not recorded.
        before.keep = [&](const config::ControllerImage& copy, const std::string& firmware) {
            std::string error;
            if (history::Record(history::Kind::Configuration, history::Operation::BeforeProgram, firmware,
                                options.port, config::CntFileBytes(copy.image), {}, &error))
                return true;
            std::fprintf(stderr, "gkt: копия перед программированием не сохранена: %s\n", error.c_str());
            return false;
        };
        const gktlink::TransferOutcome outcome = config::RunConfigurationTransfer(
            mode, image, *port, status, cancel, &read, backup ? &before : nullptr);
        // Closes the progress line, so the messages below start on a fresh line.
        status.EndProgress();
        exitCode = outcome == gktlink::TransferOutcome::Success ? 0 : 1;
        exitCode = interrupt.Finish(status, false, exitCode);
        // The file is written only after a successful read; a save failure turns exit 0 into 2.
        if (outcome == gktlink::TransferOutcome::Success && mode == gktlink::TransferMode::Read &&
            config::SaveConfiguration(image, file) != config::kCntOk) {
            std::fprintf(stderr, "gkt: %s: Невозможно сохранить файл\n", file.c_str());
            exitCode = 2;
        }
        // A program keeps the image it wrote; read and compare keep what was read from the
        // controller.
        if (outcome == gktlink::TransferOutcome::Success)
            KeepInHistory(options, false, command, status.FirmwareId(),
                          config::CntFileBytes(mode == gktlink::TransferMode::Program ? image : read.image));
    }
    // A trace failure raises 0 or 1 to 2, but keeps 130 and 143.
    if (!toolPort.Close() && exitCode < 2)
        exitCode = 2;
    return exitCode;
}

} // namespace gkt
