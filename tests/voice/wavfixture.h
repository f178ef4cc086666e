#pragma once
// WAV files for the tests, built byte by byte so that every header field can
// be made wrong on purpose.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace wavfixture {

struct Wav {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint32_t byteRate = 16000;
    uint16_t align = 2;
    uint16_t bits = 16;
    uint32_t fmtSize = 16; // 18 adds the extra-size field
    std::string between;   // chunks between "fmt " and "data"
    std::vector<int16_t> samples;
    int64_t dataSize = -1; // declared L; -1: the true size
    int64_t riffSize = -1; // declared R; -1: the true size
    std::string after;     // bytes after the data (outside R when riffSize is left alone)
};

inline void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
inline void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

inline std::string Bytes(const Wav& w) {
    std::string body = "WAVEfmt ";
    Put32(body, w.fmtSize);
    std::string fmt;
    Put16(fmt, w.format);
    Put16(fmt, w.channels);
    Put32(fmt, w.rate);
    Put32(fmt, w.byteRate);
    Put16(fmt, w.align);
    Put16(fmt, w.bits);
    fmt.resize(w.fmtSize, '\0');
    body += fmt + w.between + "data";
    Put32(body, w.dataSize < 0 ? uint32_t(w.samples.size() * 2) : uint32_t(w.dataSize));
    for (int16_t s : w.samples)
        Put16(body, uint16_t(s));
    std::string file = "RIFF";
    Put32(file, w.riffSize < 0 ? uint32_t(body.size()) : uint32_t(w.riffSize));
    return file + body + w.after;
}

// A sine of the given frequency and amplitude, n samples at 8000 per second.
inline std::vector<int16_t> Tone(size_t n, double hz = 440, double amplitude = 12000) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 8000.0)));
    return s;
}

// A private temporary folder, removed with everything in it.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string p = (path / name).string();
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        return p;
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace wavfixture
