// gkt history: the copies successful transfers kept; and keeping one.

#include "common/history.h"
#include "tools/gkt/console.h"

#include <cinttypes>
#include <cstdio>

namespace gkt {

const char* const kHistoryHelp =
    "Usage:\n"
    "  gkt history [cnt|vce]\n"
    "        list the copies that successful program, read and compare runs of\n"
    "        the configuration and voice programmers and of gkt kept, newest\n"
    "        first: date and time, operation, firmware, port, size, file\n"
    "\n"
    "The copies are kept in $XDG_DATA_HOME/gkt4100/history (~/.local/share when\n"
    "XDG_DATA_HOME is not set): the newest 1000 configurations and the newest\n"
    "voice sets within 50 MB; a copy equal to the one before is not kept again.\n"
    "gkt --no-history ... runs a transfer without keeping a copy.\n"
    "Exit status: 0, 2 usage error.\n";

namespace {

// text padded with spaces to width characters (not bytes: Russian letters
// take two bytes each).
std::string Padded(std::string_view text, size_t width) {
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). Example: a 6-letter
    // Russian word is 12 bytes, counts as 6, and at width 16 gets 10 spaces.
    size_t chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    std::string out(text);
    // Text already at or over width is returned whole, never cut.
    if (chars < width)
        out.append(width - chars, ' ');
    return out;
}

} // namespace

int HistoryCommand(const Args& args) {
    std::optional<history::Kind> kind;
    // Help is recognised only as the sole argument; "cnt --help" is a usage error.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHistoryHelp, stdout);
        return 0;
    }
    // With no argument kind stays empty, and that is what List is given.
    if (args.size() == 1 && args[0] == "cnt")
        kind = history::Kind::Configuration;
    else if (args.size() == 1 && args[0] == "vce")
        kind = history::Kind::Voice;
    else if (!args.empty()) {
        // Anything else (two arguments, or an unknown word) prints the help on standard error and
        // exits 2.
        std::fprintf(stderr, "gkt history: неверные аргументы\n\n%s", kHistoryHelp);
        return 2;
    }
    // Names come from a folder anyone with the user's rights can write in:
    // what they hold is printed with its control characters escaped.
    for (const history::Entry& e : history::List(kind)) {
        // Empty fields are printed as "-" so the columns stay aligned.
        const std::string firmware = e.firmware.empty() ? "-" : history::Printable(e.firmware);
        const std::string port = e.port.empty() ? "-" : history::Printable(e.port);
        // Columns are padded by character count, so Russian operation names line up like Latin
        // ones.
        std::printf("%s  %s  %s  %s  %8" PRIu64 "  %s\n", history::TimeText(e).c_str(),
                    Padded(history::OperationText(e.operation), 16).c_str(), Padded(firmware, 10).c_str(),
                    Padded(port, 14).c_str(), e.size, history::Printable(e.path).c_str());
    }
    return 0;
}

void KeepInHistory(const GlobalOptions& options, bool voice, const std::string& command,
                   const std::string& firmware, const std::string& bytes) {
    // --no-history turns every copy off, whatever the command.
    if (options.noHistory)
        return;
    // Every command that is neither a program nor a compare, such as "read" or "voice-read", is
    // recorded as a read.
    history::Operation operation = history::Operation::Read;
    if (command == "program" || command == "voice-program")
        operation = history::Operation::Program;
    else if (command == "compare" || command == "voice-compare")
        operation = history::Operation::Compare;
    std::string error;
    // A failed record only prints its error; the caller's exit code is unchanged.
    if (!history::Record(voice ? history::Kind::Voice : history::Kind::Configuration, operation, firmware,
                         options.port, bytes, {}, &error))
        std::fprintf(stderr, "gkt: копия в истории не сохранена: %s\n", error.c_str());
}

} // namespace gkt
