// gkt vce: voice files. Not built yet.

#include "tools/gkt/commands.h"

#include <cstdio>

namespace gkt {

const char* const kVceHelp = "gkt vce: the voice file commands are not available in this build.\n";

int VceCommand(const Args&) {
    std::fputs(kVceHelp, stderr);
    return 2;
}

bool IsVoiceLinkCommand(const std::string& command) {
    return command == "voice-program" || command == "voice-read" || command == "voice-compare";
}

int VoiceLinkCommand(const GlobalOptions&, const std::string&, const Args&) {
    std::fputs(kVceHelp, stderr);
    return 2;
}

} // namespace gkt
