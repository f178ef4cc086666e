#pragma once
// The command groups of gkt. Each returns the process exit code:
// 0 success (or equal), 1 failure (or different), 2 usage or file error.

#include <string>
#include <vector>

namespace gkt {

using Args = std::vector<std::string>;

// Options that come before the command.
struct GlobalOptions {
    std::string port;       // --port
    std::string trace;      // --trace FILE
    bool noHistory = false; // --no-history: transfers leave no copy in the history
};

int CntCommand(const Args& args);     // gkt cnt ...
int ReportCommand(const Args& args);  // gkt cnt report ... (report.cpp)
int HistoryCommand(const Args& args); // gkt history (history.cpp)
int VceCommand(const Args& args);     // gkt vce ...
int PortsCommand(const Args& args);   // gkt ports (ports.cpp)
// identify, program, read, compare (link_commands.cpp)
int LinkCommand(const GlobalOptions& options, const std::string& command, const Args& args);
bool IsLinkCommand(const std::string& command);
// voice-program, voice-read, voice-compare (vce_commands.cpp)
int VoiceLinkCommand(const GlobalOptions& options, const std::string& command, const Args& args);
bool IsVoiceLinkCommand(const std::string& command);

// Help texts of the groups, printed by --help.
extern const char* const kCntHelp;
extern const char* const kVceHelp;
extern const char* const kLinkHelp;
extern const char* const kHistoryHelp;
extern const char* const kPortsHelp;

} // namespace gkt
