// gkt: the command-line tool over the same core as the two window programs.

#include "tools/gkt/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const kUsage =
    "Usage: gkt [--port PORT] [--trace FILE] [--no-history] COMMAND [ARGS]\n"
    "       gkt COMMAND --help\n"
    "\n"
    "Configuration files (.cnt):\n"
    "  cnt new FILE                  write the factory configuration (1063 bytes)\n"
    "  cnt dump FILE                 print every field, 'block.field = value'\n"
    "  cnt diff A B                  print the fields that differ, 'block.field = A | B'\n"
    "  cnt export-csv [--keys] FILE OUT.csv\n"
    "                                the telephone numbers (or the key table) as CSV\n"
    "  cnt import-csv [--keys] FILE IN.csv\n"
    "                                put a CSV file's rows into FILE, all or nothing\n"
    "  cnt report (--html OUT | --pdf OUT) FILE\n"
    "                                the configuration as a readable document\n"
    "\n"
    "Voice files (.vce):\n"
    "  vce new FILE                  write an empty voice file (539671 bytes)\n"
    "  vce info FILE                 each event's phrase; the used and free time\n"
    "  vce import FILE EVENT WAV     put a WAV file into an event's slot\n"
    "  vce delete FILE EVENT         empty an event's slot\n"
    "  vce export FILE EVENT OUT     decode an event's phrase to a WAV file\n"
    "\n"
    "Serial ports:\n"
    "  ports                         the serial ports: the name for --port, the\n"
    "                                kernel's name, the driver, the adapter\n"
    "\n"
    "The controller's configuration (needs --port):\n"
    "  identify [--voice]            its firmware identifier and state code\n"
    "  program [--backup] FILE       write FILE, read it back and verify it; --backup\n"
    "                                keeps the controller's configuration first\n"
    "  read FILE                     read the configuration into FILE\n"
    "  compare FILE                  compare the configuration with FILE\n"
    "\n"
    "The controller's voice memory (needs --port):\n"
    "  voice-program FILE [--no-verify]  write FILE, then read it back and compare\n"
    "  voice-read FILE               read the voice memory into FILE\n"
    "  voice-compare FILE            compare the voice memory with FILE\n"
    "\n"
    "Options (before COMMAND):\n"
    "  --port PORT, --port=PORT      the serial port: a device path (/dev/ttyUSB0,\n"
    "                                /dev/pts/3), a USB adapter's stable name\n"
    "                                (/dev/serial/by-id/..., see 'gkt ports') or COM1 to\n"
    "                                COM8 (/dev/ttyS0 to /dev/ttyS7)\n"
    "  --trace FILE, --trace=FILE    write every character sent and received,\n"
    "                                time-stamped, in hexadecimal\n"
    "  -h, --help                    print this help\n"
    "\n"
    "History:\n"
    "  gkt history [cnt|vce]      the copies successful transfers kept, newest first;\n"
    "                            --no-history keeps none of this run\n"
    "\n"
    "Ctrl-C or SIGTERM stops a controller transfer between two exchanges; a second\n"
    "one ends gkt at once. A file is changed only when the whole command succeeded.\n"
    "\n"
    "Exit status: 0 success or equal, 1 failure or different (or no free voice\n"
    "memory), 2 usage or file error (also when the output or the trace could not be\n"
    "written), 130 (Ctrl-C) or 143 (SIGTERM) transfer stopped by the signal.\n"
    "\n"
    "Run 'gkt cnt --help', 'gkt vce --help', 'gkt identify --help',\n"
    "'gkt voice-program --help' or 'gkt ports --help' for the details; see also gkt(1).\n";

bool IsHelp(const std::string& s) {
    return s == "--help" || s == "-h";
}

// A standard descriptor that was closed at start gets /dev/null, read only:
// writing to it still fails (and is told), but no file or port gkt opens can
// take its number and receive what was meant for the terminal.
void HoldClosedStandardDescriptors() {
    // Only descriptors 0 to 2 are checked, in order, so a closed one takes /dev/null before later
    // numbers are examined.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only an EBADF failure of F_GETFD means the descriptor is closed; an open descriptor or
        // any other error is left alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", O_RDONLY);
        // open returns the lowest free number, which is normally the closed descriptor itself, and
        // is then kept as is. The dup2 path runs only when a different number comes back.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// What a command printed must have reached its standard output: a full disk
// or a closed output is an error, not a success with the output lost.
int CheckOutput(int exitCode) {
    // errno is cleared so an older error is not reported as the cause.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout))
        return exitCode;
    // The cause is printed only when fflush itself failed and set errno. An error left by an
    // earlier write (ferror) gets the plain message.
    if (!flushed && errno != 0)
        std::fprintf(stderr, "gkt: невозможно записать вывод: %s\n", std::strerror(errno));
    else
        std::fprintf(stderr, "gkt: невозможно записать вывод\n");
    // Exit 0 or 1 becomes 2; codes 2, 130 and 143 are kept.
    return exitCode < 2 ? 2 : exitCode;
}

int Run(int argc, char** argv) {
    gkt::GlobalOptions options;
    gkt::Args args(argv + 1, argv + argc);
    size_t i = 0;
    // Global options are read only before the command and only while the argument starts with
    // "--". Example: "gkt --port /dev/ttyUSB0 read x.cnt" sets the port, stops at i = 2, and the
    // command is "read".
    while (i < args.size() && args[i].rfind("--", 0) == 0 && !IsHelp(args[i])) {
        const std::string opt = args[i];
        // The separate form always takes the next argument as the value, even when it starts with
        // "--".
        if ((opt == "--port" || opt == "--trace") && i + 1 < args.size()) {
            (opt == "--port" ? options.port : options.trace) = args[i + 1];
            i += 2;
        } else if (opt.rfind("--port=", 0) == 0) {
            // 7 is the length of "--port=", so "--port=COM1" gives "COM1".
            options.port = opt.substr(7);
            ++i;
        } else if (opt.rfind("--trace=", 0) == 0) {
            // 8 is the length of "--trace=".
            options.trace = opt.substr(8);
            ++i;
        } else if (opt == "--no-history") {
            options.noHistory = true;
            ++i;
        } else if (opt == "--port" || opt == "--trace") {
            std::fprintf(stderr, "gkt: у параметра %s нет значения\n\n%s", opt.c_str(), kUsage);
            return 2;
        } else {
            std::fprintf(stderr, "gkt: неизвестный параметр %s\n\n%s", opt.c_str(), kUsage);
            return 2;
        }
    }
    // No command prints usage on standard error with exit 2; an explicit help prints it on
    // standard output with exit 0.
    if (i >= args.size() || IsHelp(args[i])) {
        std::fputs(kUsage, i >= args.size() ? stderr : stdout);
        return i >= args.size() ? 2 : 0;
    }
    const std::string command = args[i];
    // The arguments after the command go to the group unchanged; the group does its own checking.
    const gkt::Args rest(args.begin() + long(i) + 1, args.end());
    // The file, history and ports groups are not given the options, so --port, --trace and
    // --no-history have no effect on them.
    if (command == "cnt")
        return gkt::CntCommand(rest);
    if (command == "vce")
        return gkt::VceCommand(rest);
    if (command == "history")
        return gkt::HistoryCommand(rest);
    if (command == "ports")
        return gkt::PortsCommand(rest);
    if (gkt::IsLinkCommand(command))
        return gkt::LinkCommand(options, command, rest);
    if (gkt::IsVoiceLinkCommand(command))
        return gkt::VoiceLinkCommand(options, command, rest);
    // Unknown commands print the usage on standard error and exit 2.
    std::fprintf(stderr, "gkt: неизвестная команда '%s'\n\n%s", command.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Runs before anything is opened, so no file or port can land on descriptor 0, 1 or 2.
    HoldClosedStandardDescriptors();
    // Every command's exit code passes through the output check.
    return CheckOutput(Run(argc, argv));
}
