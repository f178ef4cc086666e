// Speed of the voice core on a full memory: WAV import of a phrase that fills
// the whole voice memory, BuildImage and ParseImage of a full bank, saving
// and loading a voice file. Prints the median time of several runs.

#include "voice/core/voicebank.h"
#include "voice/core/voicefile.h"
#include "voice/core/wavimport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

double MedianMs(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

std::vector<int16_t> Speech(size_t n) {
    // A mix of tones with a changing envelope: the encoder's step size moves
    // as it does on speech.
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / 8000.0;
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 1.3 * t);
        s[i] = int16_t(env * (9000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 1250 * t)));
    }
    return s;
}

} // namespace

int main() {
    using namespace voice;
    const auto dir = std::filesystem::temp_directory_path() / ("voice-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string wavPath = (dir / "full.wav").string();
    const std::string vcePath = (dir / "full.vce").string();
    { std::ofstream(wavPath, std::ios::binary) << WavFileBytes(Speech(kSampleCapacity)); }
    const int runs = 7;

    VoiceBank bank;
    WavImport result;
    const double importMs = MedianMs(runs, [&] { result = ImportWav(bank, 0, wavPath, {}); });
    std::printf("WAV import, %u samples (%.1f s, %zu-byte file): %.1f ms (%.0f samples/ms)\n", result.samples,
                result.samples / 8000.0, size_t(std::filesystem::file_size(wavPath)), importMs,
                result.samples / importMs);

    // A full memory spread over all 35 events.
    VoiceBank full;
    const auto speech = Speech(kSampleCapacity);
    size_t at = 0;
    for (int k = 0; k < kEventCount; ++k) {
        full.ClearSlot(uint8_t(k));
        const size_t n = k + 1 < kEventCount ? kSampleCapacity / kEventCount / 2 * 2 : full.FreeSamples();
        for (size_t i = 0; i < n; ++i)
            full.AddSample(uint8_t(k), speech[at++ % speech.size()]);
    }
    std::printf("full bank: %u samples used, %u free\n", full.UsedSamples(), full.FreeSamples());
    const double buildMs = MedianMs(runs, [&] { full.BuildImage(); });
    const double parseMs = MedianMs(runs, [&] { full.ParseImage(); });
    VoiceBank other;
    const double copyMs = MedianMs(runs, [&] { other.CopyImageFrom(full); });
    bool same = false;
    const double sameMs = MedianMs(runs, [&] { same = other.SameImage(full); });
    std::printf("BuildImage, full memory: %.2f ms\n", buildMs);
    std::printf("ParseImage, full memory: %.2f ms\n", parseMs);
    std::printf("CopyImageFrom: %.2f ms, SameImage: %.2f ms (%s)\n", copyMs, sameMs,
                same ? "equal" : "different");
    const double saveMs = MedianMs(runs, [&] { SaveVoiceFile(vcePath, full.Image); });
    int loaded = -1;
    const double loadMs = MedianMs(runs, [&] { loaded = LoadVoiceFile(vcePath, other.Image); });
    std::printf("SaveVoiceFile: %.2f ms, LoadVoiceFile: %.2f ms (result %d)\n", saveMs, loadMs, loaded);
    std::filesystem::remove_all(dir);
    return loaded == 0 && same ? 0 : 1;
}
