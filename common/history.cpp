#include "common/history.h"

#include "common/savefile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <pwd.h>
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
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "20261212T214700.123456Z_read_QN.01.03_%2Fdev%2Fpts%2F3.cnt"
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
    int micros = 0;
    char z = 0;
    int used = 0;
    if (std::sscanf(stem.c_str(), "%4d%2d%2dT%2d%2d%2d.%6d%c%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &micros, &z, &used) != 8 ||
        z != 'Z' || size_t(used) >= stem.size() || stem[size_t(used)] != '_')
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    e.time = int64_t(::timegm(&tm));
    e.micros = micros;
    // The rest: operation_firmware_port, and "_N" when the name was taken
    // twice in the same microsecond ('_' never occurs inside a field).
    std::vector<std::string> parts;
    size_t start = size_t(used) + 1;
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
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw != nullptr ? pw->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/gkt4100/history";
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
        return fail("no home folder for the history");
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
    std::string path = base + Ext(kind);
    // Another program may have taken the name in the same microsecond.
    for (int n = 2; ::access(path.c_str(), F_OK) == 0 && n < 100; ++n)
        path = base + "_" + std::to_string(n) + Ext(kind);
    if (!savefile::WriteWhole(path, bytes))
        return fail(path + ": cannot be written");
    Prune(kind, limits, dir);
    return true;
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

std::string TimeText(const Entry& entry) {
    const std::time_t t = std::time_t(entry.time);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace history
