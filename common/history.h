#pragma once
// The history of the controller transfers: every successful program, read
// and compare keeps a time-stamped copy of what was written or read (a .cnt
// or .vce file) in $XDG_DATA_HOME/gkt4100/history/ (~/.local/share when the
// variable is not set). The operation, the firmware identifier and the port
// are kept in the copy's name, so a copy is an ordinary file that opens as
// any other:
//
//   20261212T214700.123456Z_read_QN.01.03_%2Fdev%2Fpts%2F3.cnt
//
// Only names of exactly this shape with a date that exists are copies; a
// copy dated more than a day ahead of the clock is placed by the time it was
// written instead. Copies are written read-only and a name taken is never
// written over: a copy is a record of what went to or came from a controller.
//
// A copy identical to the newest one of its kind is not stored again; the
// newest copies are kept within the limits (a count for the small
// configurations, a size for the large voice sets). Writing the history is
// never essential: the functions report a failure and change nothing else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace history {

enum class Kind { Configuration, Voice };
// BeforeProgram: the controller's configuration read just before a program
// run overwrote it, when the user asked for that copy.
enum class Operation { Program, Read, Compare, BeforeProgram };

struct Entry {
    std::string path; // the copy
    Kind kind = Kind::Configuration;
    Operation operation = Operation::Read;
    std::string firmware;
    std::string port;
    int64_t time = 0;  // seconds since 1970, UTC
    int micros = 0;    // and microseconds
    uint64_t size = 0; // bytes
};

struct Limits {
    size_t configurationCount = 1000;          // newest configuration copies kept
    uint64_t voiceBytes = 50ull * 1000 * 1000; // newest voice copies kept within this size
};

// $XDG_DATA_HOME/gkt4100/history, or $HOME/.local/share/gkt4100/history; ""
// when neither can be found.
std::string Directory();

// Keeps a copy of bytes. False when it could not be written (error says
// why); true also when the copy equals the newest one of its kind and was
// therefore not stored again (a BeforeProgram copy is always stored). Prunes the kind to the limits
// afterwards. dir "" is Directory().
bool Record(Kind kind, Operation operation, std::string_view firmware, std::string_view port,
            std::string_view bytes, const Limits& limits = {}, std::string* error = nullptr,
            const std::string& dir = {});

// The copies, newest first; only those of a kind when it is given.
std::vector<Entry> List(std::optional<Kind> kind = std::nullopt, const std::string& dir = {});

// The bytes of a copy. False when it cannot be read.
bool Load(const Entry& entry, std::string& bytes);

// Removes the oldest copies of a kind beyond the limits; the newest copy
// always stays.
void Prune(Kind kind, const Limits& limits, const std::string& dir = {});

// Total size of the copies of a kind.
uint64_t TotalSize(Kind kind, const std::string& dir = {});

// True when path names a file in the history folder (through any symbolic
// links): the programs never save there.
bool InDirectory(const std::string& path, const std::string& dir = {});

// "Программирование", "Чтение", "Сравнение", "Перед программированием".
std::string_view OperationText(Operation operation);
// The word in the copy's name: "program", "read", "compare", "before-program".
std::string_view OperationWord(Operation operation);
// text with control characters (C0, DEL, C1) shown as \xNN and '\' doubled,
// so a name cannot forge lines or terminal escapes where it is printed.
std::string Printable(std::string_view text);
// "2026-12-12 21:47:00", local time.
std::string TimeText(const Entry& entry);

} // namespace history
