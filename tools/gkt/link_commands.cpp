// gkt identify, program, read, compare and the voice transfers. Not built yet.

#include "tools/gkt/commands.h"

#include <cstdio>

namespace gkt {

const char* const kLinkHelp = "gkt: the controller commands are not available in this build.\n";

bool IsLinkCommand(const std::string& command) {
    return command == "identify" || command == "program" || command == "read" || command == "compare";
}

int LinkCommand(const GlobalOptions&, const std::string&, const Args&) {
    std::fputs(kLinkHelp, stderr);
    return 2;
}

} // namespace gkt
