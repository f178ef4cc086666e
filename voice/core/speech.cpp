#include "voice/core/speech.h"

#include "voice/core/convert.h"
#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"
#include "voice/core/voicebank.h"

#include <algorithm>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace voice {
namespace {

// The library keeps one synthesiser per process.
std::mutex synthesiser;

struct Collected {
    PhraseResampler* resampler;
    std::vector<float> block;
    bool failed = false;
};

int Collect(short* wav, int count, espeak_EVENT* events) {
    auto* c = static_cast<Collected*>(events != nullptr ? events->user_data : nullptr);
    if (c == nullptr || wav == nullptr || count <= 0)
        return 0;
    c->block.resize(size_t(count));
    std::transform(wav, wav + count, c->block.begin(), [](short v) { return float(v) / 32768.0f; });
    if (!c->resampler->Feed(c->block.data(), c->block.size()))
        c->failed = true;
    // Once a whole voice memory is spoken the rest is not needed.
    return c->failed || c->resampler->Full() ? 1 : 0;
}

// The library is set up once per process and stays: ending it
// (espeak_Terminate) waits forever for a thread the synchronous mode never
// runs. The sample rate of its voices, or 0 when it cannot speak Russian.
int Synthesiser() {
    static const int rate = [] {
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
        return r > 0 && espeak_SetVoiceByName("ru") == EE_OK ? r : 0;
    }();
    return rate;
}

} // namespace

SpokenPhrase SynthesizeSpeech(const std::string& utf8, const SpeechOptions& options) {
    SpokenPhrase out;
    if (utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
        out.result = SpeechResult::EmptyText;
        return out;
    }
    std::lock_guard lock(synthesiser);
    const int rate = Synthesiser();
    if (rate == 0) {
        out.result = SpeechResult::Unavailable;
        return out;
    }
    espeak_SetParameter(espeakRATE, std::clamp(options.wordsPerMinute, 80, 450), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(options.pitch, 0, 100), 0);
    PhraseResampler resampler(rate, 1, uint64_t(kSampleCapacity) + 1);
    Collected collected{&resampler, {}};
    espeak_SetSynthCallback(Collect);
    const espeak_ERROR err = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8, nullptr, &collected);
    if (err != EE_OK || collected.failed || !resampler.Finish()) {
        out.result = SpeechResult::Failed;
        return out;
    }
    // The voice's own pauses before and after the words cost memory.
    std::vector<int16_t> pcm = resampler.TakePcm(resampler.Size());
    pcm = KeepSpan(pcm, SoundSpan(pcm));
    out.pcm = LevelPhrase(pcm);
    out.result = out.pcm.empty() ? SpeechResult::Failed : SpeechResult::Spoken;
    return out;
}

const char* SpeechMessage(SpeechResult result) {
    switch (result) {
    case SpeechResult::Spoken:
        return "";
    case SpeechResult::EmptyText:
        return text::kSpeechEmptyText;
    case SpeechResult::Unavailable:
        return text::kSpeechUnavailable;
    case SpeechResult::Failed:
        return text::kSpeechFailed;
    }
    return "";
}

} // namespace voice
