// The converting import's cost against sox on the same job: a 30-minute
// 44.1 kHz stereo WAV file (318 MB) of which a whole voice memory (134.9 s)
// is kept, as 8000 Hz mono. Each run is a process of its own, so its time
// and peak resident size are the job's alone; the best of three is shown.
// Also a damaged header's worst case: a 2 GB sparse WAV file at the highest
// rate taken (768 kHz), 8 channels. Fails when the converting import takes
// more than twice sox's time or memory.
//   convert_bench [folder for the test files, default /tmp]

#include "voice/core/convert.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Cost {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs job in a child process; its wall time and peak resident size.
template <class Job> Cost Measure(Job job) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(job() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return {};
    Cost c;
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.peakKb = usage.ru_maxrss;
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return c;
}

template <class Job> Cost Best(Job job) {
    Cost best;
    for (int i = 0; i < 3; ++i) {
        const Cost c = Measure(job);
        if (!c.ok)
            return c;
        if (!best.ok || c.seconds < best.seconds)
            best.seconds = c.seconds;
        if (!best.ok || c.peakKb < best.peakKb)
            best.peakKb = c.peakKb;
        best.ok = true;
    }
    return best;
}

bool WriteLong(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_size == 317520044)
        return true;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    std::vector<short> block(44100 * 2);
    bool ok = true;
    for (int s = 0; s < 1800 && ok; ++s) {
        for (int i = 0; i < 44100; ++i) {
            const double t = s + i / 44100.0;
            const auto v =
                short(12000 * std::sin(2 * M_PI * 440 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 0.3 * t)));
            block[size_t(i) * 2] = v;
            block[size_t(i) * 2 + 1] = short(-v);
        }
        ok = sf_writef_short(f, block.data(), 44100) == 44100;
    }
    return sf_close(f) == 0 && ok;
}

// A WAV header at 768 kHz, 8 channels, 16 bit, and 2 GB of sparse silence.
bool WriteSparse(const std::string& path) {
    const uint32_t size = 2u * 1024 * 1024 * 1024 - 64;
    const uint32_t data = size - 44;
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                           'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   8,   0};
    auto put = [&h](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            h[at + i] = uint8_t(v >> (8 * i));
    };
    put(4, data + 36, 4);
    put(24, 768000, 4);
    put(28, 768000 * 16, 4);
    put(32, 16, 2);
    put(34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    put(40, data, 4);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, h, sizeof h) == ssize_t(sizeof h) && ::ftruncate(fd, off_t(size)) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string longWav = folder + "/gkt-bench-long.wav";
    const std::string sparse = folder + "/gkt-bench-sparse.wav";
    const std::string soxOut = folder + "/gkt-bench-sox.wav";
    if (!WriteLong(longWav) || !WriteSparse(sparse)) {
        std::fprintf(stderr, "convert_bench: cannot write the test files in %s\n", folder.c_str());
        return 1;
    }
    auto convert = [](const std::string& path) {
        return [path] {
            const voice::ConvertedPhrase p = voice::ConvertSoundFile(path);
            return p.result == voice::ConvertResult::Converted && p.pcm.size() == voice::kSampleCapacity + 1;
        };
    };
    // The process's own cost before it converts anything.
    const Cost idle = Best([] { return true; });
    const Cost ours = Best(convert(longWav));
    std::printf("empty process: %.3f s, %ld KB\n", idle.seconds, idle.peakKb);
    std::printf("convert 30 min 44.1 kHz stereo, keep 134.9 s: %.3f s, %ld KB%s\n", ours.seconds, ours.peakKb,
                ours.ok ? "" : " FAILED");
    const Cost high = Best(convert(sparse));
    std::printf("convert 2 GB sparse 768 kHz 8 channels, keep 134.9 s: %.3f s, %ld KB%s\n", high.seconds,
                high.peakKb, high.ok ? "" : " FAILED");
    int status = ours.ok && high.ok ? 0 : 1;

    const std::string sox = "sox";
    const Cost theirs = Best([&] {
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::execlp(sox.c_str(), "sox", longWav.c_str(), "-r", "8000", "-c", "1", soxOut.c_str(), "trim", "0",
                 "134.85", static_cast<char*>(nullptr));
        return false;
    });
    ::unlink(soxOut.c_str());
    if (!theirs.ok) {
        std::printf("sox: not installed, no comparison\n");
        return status;
    }
    const double time = ours.seconds / theirs.seconds;
    const double memory = double(ours.peakKb) / double(theirs.peakKb);
    std::printf("sox, same job: %.3f s, %ld KB\n", theirs.seconds, theirs.peakKb);
    std::printf("converting import / sox: time %.2f, memory %.2f (at most 2 each)\n", time, memory);
    if (time > 2 || memory > 2)
        status = 1;
    return status;
}
