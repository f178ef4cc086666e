// gkt4100-sim: the controller model on a pseudo-terminal. Prints the slave
// path as the first line of standard output and serves until SIGTERM or
// SIGINT (or until its disconnect fault fires), then saves the memory files.

#include "common/savefile.h"
#include "simulator/controller.h"
#include "simulator/ptyfront.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Printed on its own to standard output for --help, and after the message of every usage error to
// standard error. The --memory1 and --memory2 lines share one description: each file is loaded if
// present and saved at exit.
const char* const kHelp =
    "Usage: gkt4100-sim [OPTIONS]\n"
    "A GKT4100 controller on a pseudo-terminal. The first line of output is the\n"
    "port path to give the programs (or gkt --port); it serves until stopped\n"
    "with SIGTERM or SIGINT and then saves the memory files. After \"FPRG\" it\n"
    "talks raw frames at 115200 baud until the line is quiet for 2 s or a\n"
    "program talks at 4800 baud again.\n"
    "\n"
    "  --link PATH          also make PATH a symbolic link to the port\n"
    "  --firmware ID        firmware identifier (default \"QN.01.03\", accepted by\n"
    "                       both programs; \" E.02.03\" only by the voice programmer);\n"
    "                       \\xHH stands for the byte HH (\"QN.01.0\\x00\" ends in a NUL)\n"
    "  --state N            controller state code (default 4, registered;\n"
    "                       3 becomes 4 on a registration request)\n"
    "  --memory1 FILE       memory 1 (65,536 bytes): loaded at start if present,\n"
    "  --memory2 FILE       memory 2 (540,672 bytes): saved at exit\n"
    "  --pace               answer at the line rate (4800 baud, 115200 in the\n"
    "                       fast mode) as a real controller does\n"
    "  --any-rate           accept characters whatever rate the client set\n"
    "  --reply-latency MS   hold each reply MS milliseconds (0-1000) before sending\n"
    "                       it, as a USB adapter's latency timer does\n"
    "  --log FILE           write one line per request seen\n"
    "  --input N=V          input N (1-8) reads V (0-255)\n"
    "  --key HEX            present this 16-digit key once\n"
    "Faults:\n"
    "  --no-reply           answer nothing\n"
    "  --short-reply [N]    the next N replies (default: all) lose their last character\n"
    "  --bad-checksum       replies carry a wrong checksum\n"
    "  --wrong-echo         replies echo a wrong code or address\n"
    "  --refuse-write S     writes are answered with status S and not stored\n"
    "  --refuse-memory M    ... only writes to memory M (1 or 2)\n"
    "  --corrupt-data       read replies carry a flipped bit\n"
    "  --fail-chunk N       the N-th memory request gets no reply\n"
    "  --disconnect-after N the port vanishes after N requests\n"
    "  --only-command HEX   the reply faults hit only this command (e.g. 12)\n"
    "  --help               this text\n";

// Set only by OnSignal. Run tests it on each pass of its loop, and each pass waits at most about
// 100 ms.
std::atomic<bool> stopRequested{false};

// Only stores the flag. The signal also interrupts the wait in Run, so the loop ends soon after
// it.
void OnSignal(int) {
    stopRequested.store(true);
}

// An empty path or a missing file leaves the memory as it is (0xFF) and counts as success, so the
// first run with a new file works and the file is created at exit. A short file fills only the
// start of the memory.
bool LoadMemory(const std::string& path, std::vector<uint8_t>& memory) {
    if (path.empty() || ::access(path.c_str(), F_OK) != 0)
        return true;
    std::string bytes;
    if (!savefile::ReadUpTo(path, memory.size(), bytes))
        return false;
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    return true;
}

// An empty path means no file was asked for. A failure is reported here, and main still goes on to
// save the other memory.
bool SaveMemory(const std::string& path, const std::vector<uint8_t>& memory) {
    if (path.empty())
        return true;
    if (savefile::WriteWhole(path,
                             std::string_view(reinterpret_cast<const char*>(memory.data()), memory.size())))
        return true;
    std::fprintf(stderr, "gkt4100-sim: cannot save %s\n", path.c_str());
    return false;
}

// The whole string must be a number with no overflow and lie within lo..hi. "12x" fails on the
// 'x', and "" fails although strtol gives 0 for it. With base 16, "12" gives 18.
bool ParseInt(const std::string& s, int base, int lo, int hi, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, base);
    if (s.empty() || *end || errno || v < lo || v > hi)
        return false;
    value = int(v);
    return true;
}

// Returns exit status 2, so each check in main can end the program with return Usage(...).
int Usage(const std::string& what) {
    std::fprintf(stderr, "gkt4100-sim: %s\n\n%s", what.c_str(), kHelp);
    return 2;
}

// "\xHH" (two hexadecimal digits) stands for that byte, so that identifiers
// with control characters or a NUL can be given on the command line.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be present, so a trailing "\x4" stays as it is. The digits are cast
        // to uint8_t so that isxdigit never gets a negative char.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(uint8_t(text[i + 2])) && std::isxdigit(uint8_t(text[i + 3]))) {
            out += char(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            // Together with the loop's ++i, this skips all four characters of the escape.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    gktsim::Controller controller;
    controller.keepLog = false; // only the log file, if any, keeps the requests
    std::string link, memory1, memory2, logPath;
    bool pace = false, anyRate = false;
    int replyLatencyMs = 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // treat it as an option. Returns false when no argument is left.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        auto number = [&](int base, int lo, int hi, int& out) {
            std::string s;
            return value(s) && ParseInt(s, base, lo, hi, out);
        };
        int n = 0;
        std::string s;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--link") {
            if (!value(link))
                return Usage("--link needs a path");
        } else if (a == "--firmware") {
            if (!value(s))
                return Usage("--firmware needs an identifier");
            controller.firmwareId = Unescaped(s);
        } else if (a == "--state") {
            if (!number(10, 0, 255, n))
                return Usage("--state needs a number 0 to 255");
            controller.state = uint8_t(n);
        } else if (a == "--memory1" || a == "--memory2") {
            // One branch serves both options and picks the path to fill by the option's name.
            if (!value(a == "--memory1" ? memory1 : memory2))
                return Usage(a + " needs a file");
        } else if (a == "--log") {
            if (!value(logPath))
                return Usage("--log needs a file");
        } else if (a == "--pace") {
            pace = true;
        } else if (a == "--any-rate") {
            anyRate = true;
        } else if (a == "--reply-latency") {
            if (!number(10, 0, 1000, replyLatencyMs))
                return Usage("--reply-latency needs milliseconds 0 to 1000");
        } else if (a == "--input") {
            int v = 0;
            // The form is exactly one digit, '=' and a value: "3=200" sets inputs[2] to 200.
            // "10=5" fails because s[1] is not '='.
            if (!value(s) || s.size() < 3 || s[1] != '=' || !ParseInt(s.substr(0, 1), 10, 1, 8, n) ||
                !ParseInt(s.substr(2), 10, 0, 255, v))
                return Usage("--input needs N=V (N 1 to 8, V 0 to 255)");
            controller.inputs[size_t(n - 1)] = uint8_t(v);
        } else if (a == "--key") {
            // The 16 digits are taken in pairs: "00112233AABBCCDD" gives key[0]=0x00, key[1]=0x11
            // and so on up to key[7]=0xDD.
            if (!value(s) || s.size() != 16 ||
                s.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
                return Usage("--key needs 16 hexadecimal digits");
            std::array<uint8_t, 8> key{};
            for (size_t k = 0; k < 8; ++k)
                key[k] = uint8_t(std::strtoul(s.substr(2 * k, 2).c_str(), nullptr, 16));
            controller.PresentKey(key);
        } else if (a == "--no-reply") {
            controller.faults.noReply = true;
        } else if (a == "--short-reply") {
            // The count is optional. The next argument is taken only if it parses as 1 to 1000000,
            // so with "--short-reply --no-reply" every reply is shortened and --no-reply is still
            // read as an option.
            controller.faults.shortReplies = -1;
            if (i + 1 < args.size() && ParseInt(args[i + 1], 10, 1, 1000000, n)) {
                controller.faults.shortReplies = n;
                ++i;
            }
        } else if (a == "--bad-checksum") {
            controller.faults.badChecksum = true;
        } else if (a == "--wrong-echo") {
            controller.faults.wrongEcho = true;
        } else if (a == "--refuse-write") {
            // The range starts at 1 because a refuseStatus of 0 means writes are not refused.
            if (!number(10, 1, 255, controller.faults.refuseStatus))
                return Usage("--refuse-write needs a status 1 to 255");
        } else if (a == "--refuse-memory") {
            if (!number(10, 1, 2, controller.faults.refuseMemory))
                return Usage("--refuse-memory needs 1 or 2");
        } else if (a == "--corrupt-data") {
            controller.faults.corruptData = true;
        } else if (a == "--fail-chunk") {
            if (!number(10, 1, 1000000, controller.faults.failChunk))
                return Usage("--fail-chunk needs a number from 1");
        } else if (a == "--disconnect-after") {
            if (!number(10, 1, 1000000, controller.faults.disconnectAfter))
                return Usage("--disconnect-after needs a number from 1");
        } else if (a == "--only-command") {
            // Read as hexadecimal, so "12" selects command 0x12.
            if (!number(16, 0, 255, controller.faults.onlyCommand))
                return Usage("--only-command needs a hexadecimal code");
        } else {
            return Usage("unknown option " + a);
        }
    }

    // The files are read only after every option has been parsed, so the order of the options does
    // not matter. Only an existing file that cannot be read is an error.
    if (!LoadMemory(memory1, controller.memory1) || !LoadMemory(memory2, controller.memory2)) {
        std::fprintf(stderr, "gkt4100-sim: cannot read the memory files\n");
        return 2;
    }
    std::FILE* log = nullptr;
    if (!logPath.empty()) {
        // Opening with "w" empties a log left by an earlier run.
        log = std::fopen(logPath.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "gkt4100-sim: cannot write %s: %s\n", logPath.c_str(), std::strerror(errno));
            return 2;
        }
        controller.SetLogFile(log);
    }

    // sa_flags stays zero. A signal therefore interrupts ppoll, which returns EINTR.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // The front holds a reference to controller, which is declared before it and so lives longer.
    gktsim::PtyFront front(controller, pace, anyRate);
    front.SetReplyLatency(replyLatencyMs);
    std::string error;
    if (!front.Open(error)) {
        std::fprintf(stderr, "gkt4100-sim: %s\n", error.c_str());
        return 1;
    }
    // Printed and flushed before serving, so a parent process reading the first line of output
    // gets the path at once.
    std::printf("%s\n", front.SlavePath().c_str());
    std::fflush(stdout);
    if (!link.empty()) {
        ::unlink(link.c_str()); // a stale link of an earlier run
        if (::symlink(front.SlavePath().c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "gkt4100-sim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
            return 1;
        }
    }

    // Returns on a stop signal or once the disconnect fault has closed the line. Close can be
    // called again because it resets the descriptors to -1.
    front.Run(stopRequested);
    front.Close();

    if (!link.empty()) {
        char target[512];
        // readlink does not add a NUL, so the target is built from its length k. The link is
        // removed only while it still points to this run's slave.
        const ssize_t k = ::readlink(link.c_str(), target, sizeof target - 1);
        if (k > 0 && std::string(target, size_t(k)) == front.SlavePath())
            ::unlink(link.c_str());
    }
    // The second save runs even if the first one failed, because the call comes before && saved.
    bool saved = SaveMemory(memory1, controller.memory1);
    saved = SaveMemory(memory2, controller.memory2) && saved;
    if (log)
        std::fclose(log);
    return saved ? 0 : 1;
}
