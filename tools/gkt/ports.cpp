// gkt ports: the serial ports of this computer, named as a user recognises
// them, with the name to give --port.

#include "common/serialports.h"
#include "tools/gkt/commands.h"

#include <cstdio>

namespace gkt {

const char* const kPortsHelp =
    "Usage: gkt ports\n"
    "        list the serial ports, one a line, tab-separated: the name to give\n"
    "        --port (a USB adapter's stable /dev/serial/by-id/ name, which stays the\n"
    "        same after a replug), the kernel's name, the driver, and a description\n"
    "        with the adapter's maker, model and serial number. An adapter whose\n"
    "        latency timer is above 1 ms is told, with what to do.\n"
    "Exit status: 0 (also when there is no port: said on standard error), 2 usage.\n";

int PortsCommand(const Args& args) {
    // --help anywhere among the arguments prints the help, even with other arguments.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kPortsHelp, stdout);
            return 0;
        }
    if (!args.empty()) {
        std::fprintf(stderr, "gkt ports: неверные аргументы\n\n%s", kPortsHelp);
        return 2;
    }
    const auto ports = serialports::ListPorts();
    // No ports is still exit 0; the notice goes to standard error, so standard output stays empty.
    if (ports.empty())
        std::fputs("gkt: последовательных портов нет\n", stderr);
    // Four tab-separated columns per port. An empty driver is printed as "-" so a line never has
    // an empty field.
    for (const auto& port : ports)
        std::printf("%s\t%s\t%s\t%s\n", serialports::PathToKeep(port).c_str(), port.kernelName.c_str(),
                    port.driver.empty() ? "-" : port.driver.c_str(), serialports::Label(port).c_str());
    return 0;
}

} // namespace gkt
