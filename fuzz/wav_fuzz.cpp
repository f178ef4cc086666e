// WAV import of arbitrary bytes: never a crash, never a read outside the
// buffers, and the phrase never longer than the free memory.

#include "voice/core/wavimport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/wav-fuzz-" + std::to_string(::getpid()) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static voice::VoiceBank bank;
    // All but 64 samples of the memory taken by another slot, so truncation
    // is reachable.
    if (bank.Slots[1].Count == 0)
        for (uint32_t i = 0; i < voice::kSampleCapacity - 64; ++i)
            bank.AddSample(1, int16_t(i));
    const uint32_t freeBefore = bank.FreeSamples() + bank.Slots[0].Count + (bank.Slots[0].Count & 1);
    const auto r = voice::ImportWav(bank, 0, path, [] {});
    if (r.result == voice::WavResult::Loaded && r.samples > freeBefore)
        std::abort();
    bank.BuildImage();
    return 0;
}
