// The converting import of arbitrary bytes, as any format libsndfile reads
// (WAV of any kind, AIFF, AU, FLAC, Ogg, MP3, ...): never a crash, never a
// read outside the buffers, never more kept than a voice memory and a
// sample, the phrase exactly as long as it says; then trimmed and levelled,
// which must keep it within its length and the true-peak limit.

#include "voice/core/convert.h"
#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/convert-fuzz-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    int told = 0;
    const voice::ConvertedPhrase p = voice::ConvertSoundFile(path, [&told](double share) {
        if (!(share >= 0 && share <= 1))
            std::abort();
        return ++told < 1000;
    });
    if (p.result != voice::ConvertResult::Converted) {
        if (!p.pcm.empty())
            std::abort();
        return 0;
    }
    if (p.pcm.size() > voice::kSampleCapacity + 1 ||
        p.pcm.size() != std::min<uint64_t>(p.fullLength, voice::kSampleCapacity + 1) || p.sourceRate <= 0 ||
        p.sourceRate > voice::kMaxSourceRate)
        std::abort();
    const voice::PhraseSpan span = voice::SoundSpan(p.pcm);
    if (span.to > p.pcm.size() || span.from > span.to)
        std::abort();
    // Levelling costs a few passes over the phrase: only short ones here.
    if (p.pcm.size() <= 80000) {
        const std::vector<int16_t> level = voice::LevelPhrase(voice::KeepSpan(p.pcm, span));
        if (level.size() != span.Length())
            std::abort();
        const double peak = voice::PhraseTruePeak(level);
        if (std::isfinite(peak) && peak > voice::kTruePeakLimit + 0.1)
            std::abort();
    }
    return 0;
}
