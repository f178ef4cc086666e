#include "common/history.h"

#include "common/savefile.h"
#include "common/xdgdirs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace history {

namespace {

constexpr const char* kConfigurationExt = ".cnt";
constexpr const char* kVoiceExt = ".vce";
// A copy is never larger than this (a voice set is 539,671 bytes).
constexpr size_t kMaxCopy = 4u << 20;
// Encoded firmware identifiers and ports are cut here, so a name always fits.
constexpr size_t kMaxField = 80;
// How far a copy's date may lie ahead of the clock (a clock set back, time
// zones set wrong) and still be taken as written.
constexpr int64_t kFutureSlack = 24 * 60 * 60;
// Names tried for copies made in the same microsecond.
constexpr int kMaxSameName = 1000;

const char* Ext(Kind kind) {
    return kind == Kind::Voice ? kVoiceExt : kConfigurationExt;
}

bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Letters, digits, '.' and '-' stay; every other byte is %XX.
std::string Encode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() + 3 > kMaxField)
            break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned v = 0;
            if (std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2x", &v) == 1) {
                out += char(v);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string Dir(const std::string& dir) {
    return dir.empty() ? Directory() : dir;
}

bool MakeDirs(const std::string& path) {
    return xdg::MakeFolders(path);
}

// n decimal digits at text[pos]; -1 when any is not a digit.
int Digits(std::string_view text, size_t pos, size_t n) {
    if (pos + n > text.size())
        return -1;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

int64_t NowSeconds() {
    return int64_t(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// "20261212T214700.123456Z_read_QN.01.03_%2Fdev%2Fpts%2F3.cnt". Only a name
// of exactly this shape and a date that exists is a copy.
std::optional<Entry> Parse(const std::string& dir, const std::string& name) {
    Entry e;
    if (EndsWith(name, kConfigurationExt))
        e.kind = Kind::Configuration;
    else if (EndsWith(name, kVoiceExt))
        e.kind = Kind::Voice;
    else
        return std::nullopt;
    const std::string stem = name.substr(0, name.size() - 4);
    std::tm tm{};
    tm.tm_year = Digits(stem, 0, 4);
    tm.tm_mon = Digits(stem, 4, 2);
    tm.tm_mday = Digits(stem, 6, 2);
    tm.tm_hour = Digits(stem, 9, 2);
    tm.tm_min = Digits(stem, 11, 2);
    tm.tm_sec = Digits(stem, 13, 2);
    const int micros = Digits(stem, 16, 6);
    constexpr size_t used = 23; // up to and with the 'Z'
    if (stem.size() <= used || stem[8] != 'T' || stem[15] != '.' || stem[22] != 'Z' || stem[used] != '_' ||
        tm.tm_year < 1970 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 ||
        tm.tm_mday > DaysInMonth(tm.tm_year, tm.tm_mon) || tm.tm_hour < 0 || tm.tm_hour > 23 ||
        tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 59 || micros < 0)
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    e.time = int64_t(::timegm(&tm));
    e.micros = micros;
    // The rest: operation_firmware_port, and "_N" when the name was taken
    // twice in the same microsecond ('_' never occurs inside a field).
    std::vector<std::string> parts;
    size_t start = used + 1;
    for (int i = 0; i < 2; ++i) {
        const size_t sep = stem.find('_', start);
        if (sep == std::string::npos)
            return std::nullopt;
        parts.push_back(stem.substr(start, sep - start));
        start = sep + 1;
    }
    std::string port = stem.substr(start);
    if (const size_t dup = port.find('_'); dup != std::string::npos)
        port.resize(dup);
    if (parts[0] == OperationWord(Operation::Program))
        e.operation = Operation::Program;
    else if (parts[0] == OperationWord(Operation::Read))
        e.operation = Operation::Read;
    else if (parts[0] == OperationWord(Operation::Compare))
        e.operation = Operation::Compare;
    else if (parts[0] == OperationWord(Operation::BeforeProgram))
        e.operation = Operation::BeforeProgram;
    else
        return std::nullopt;
    e.firmware = Decode(parts[1]);
    e.port = Decode(port);
    e.path = dir + "/" + name;
    struct stat st {};
    if (::stat(e.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    e.size = uint64_t(st.st_size);
    // A name dated later than tomorrow was not given by a clock that runs
    // now: such a copy is placed by when it was written, so that it can
    // neither hide the copies made after it nor escape pruning.
    if (e.time > NowSeconds() + kFutureSlack) {
        e.time = int64_t(st.st_mtim.tv_sec);
        e.micros = int(st.st_mtim.tv_nsec / 1000);
    }
    return e;
}

bool Newer(const Entry& a, const Entry& b) {
    if (a.time != b.time)
        return a.time > b.time;
    if (a.micros != b.micros)
        return a.micros > b.micros;
    return a.path > b.path;
}

} // namespace

std::string Directory() {
    const std::string base = xdg::DataHome();
    return base.empty() ? std::string() : base + "/gkt4100/history";
}

std::vector<Entry> List(std::optional<Kind> kind, const std::string& dirIn) {
    std::vector<Entry> out;
    const std::string dir = Dir(dirIn);
    if (dir.empty())
        return out;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return out;
    while (const dirent* ent = ::readdir(d)) {
        const std::string name = ent->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        if (auto e = Parse(dir, name); e && (!kind || e->kind == *kind))
            out.push_back(std::move(*e));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), Newer);
    return out;
}

bool Load(const Entry& entry, std::string& bytes) {
    return savefile::ReadUpTo(entry.path, kMaxCopy, bytes);
}

uint64_t TotalSize(Kind kind, const std::string& dir) {
    uint64_t total = 0;
    for (const Entry& e : List(kind, dir))
        total += e.size;
    return total;
}

void Prune(Kind kind, const Limits& limits, const std::string& dir) {
    const std::vector<Entry> entries = List(kind, dir);
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        total += entries[i].size;
        const bool keep = i == 0 || (kind == Kind::Configuration ? i < limits.configurationCount
                                                                 : total <= limits.voiceBytes);
        if (!keep)
            ::unlink(entries[i].path.c_str());
    }
}

bool Record(Kind kind, Operation operation, std::string_view firmware, std::string_view port,
            std::string_view bytes, const Limits& limits, std::string* error, const std::string& dirIn) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    const std::string dir = Dir(dirIn);
    if (dir.empty())
        return fail("нет домашней папки для истории");
    if (!MakeDirs(dir))
        return fail(dir + ": " + std::strerror(errno));

    // The same bytes as the newest copy of the kind: nothing new to keep. A
    // copy asked for before programming is kept all the same, so the user
    // finds it under its own name.
    const std::vector<Entry> existing = List(kind, dir);
    if (operation != Operation::BeforeProgram && !existing.empty() && existing.front().size == bytes.size()) {
        std::string previous;
        if (Load(existing.front(), previous) && previous == bytes)
            return true;
    }

    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t seconds = std::time_t(micros / 1000000);
    // A copy is never older than the newest one (the clock went back).
    int64_t us = micros % 1000000;
    if (!existing.empty() && (existing.front().time > seconds ||
                              (existing.front().time == seconds && existing.front().micros >= us))) {
        seconds = std::time_t(existing.front().time);
        us = existing.front().micros + 1;
        if (us >= 1000000) {
            ++seconds;
            us = 0;
        }
    }
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02d.%06dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(us));
    const std::string base = dir + "/" + stamp + "_" + std::string(OperationWord(operation)) + "_" +
                             Encode(firmware) + "_" + Encode(port);
    // Another program may have taken the name in the same microsecond; a name
    // taken is never written over.
    std::string path = base + Ext(kind);
    for (int n = 2;; ++n) {
        errno = 0;
        if (savefile::WriteNew(path, bytes, 0444))
            break;
        if (errno != EEXIST || n > kMaxSameName)
            return fail(path + ": невозможно записать");
        path = base + "_" + std::to_string(n) + Ext(kind);
    }
    Prune(kind, limits, dir);
    return true;
}

bool InDirectory(const std::string& path, const std::string& dirIn) {
    const std::string dir = Dir(dirIn);
    if (dir.empty() || path.empty())
        return false;
    auto real = [](const std::string& p) {
        std::string out;
        if (char* r = ::realpath(p.c_str(), nullptr)) {
            out = r;
            std::free(r);
        }
        return out;
    };
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string a = real(folder), b = real(dir);
    return !a.empty() && a == b;
}

std::string_view OperationText(Operation operation) {
    switch (operation) {
    case Operation::Program:
        return "Программирование";
    case Operation::Read:
        return "Чтение";
    case Operation::Compare:
        return "Сравнение";
    case Operation::BeforeProgram:
        return "Перед программированием";
    }
    return {};
}

std::string_view OperationWord(Operation operation) {
    switch (operation) {
    case Operation::Program:
        return "program";
    case Operation::Read:
        return "read";
    case Operation::Compare:
        return "compare";
    case Operation::BeforeProgram:
        return "before-program";
    }
    return {};
}

std::string Printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080..U+009F: 0xC2 0x80..0x9F in UTF-8.
        const bool c1 =
            c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || c1) {
            char buf[16];
            if (c1)
                std::snprintf(buf, sizeof buf, "\\x%02X\\x%02X", c, static_cast<unsigned char>(text[++i]));
            else
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string TimeText(const Entry& entry) {
    const std::time_t t = std::time_t(entry.time);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace history
