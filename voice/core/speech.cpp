#include "voice/core/speech.h"

#include "common/runtimelibrary.h"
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

// The library is loaded when speech is first asked for, not with the
// program: it and the sound output libraries it pulls in cost every start
// of Vokalo and gkt, and most starts never speak. The header still gives
// the types and constants; the name is the library's ABI.
common::RuntimeLibrary library("libespeak-ng.so.1");

// The functions speech calls, found in the loaded library.
struct Library {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetParameter) setParameter = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
};

// Loads the library and finds its functions; false when either is missing.
bool Load(Library& lib) {
    return library.Load([&lib](common::RuntimeLibrary& l) {
        return l.Find("espeak_Initialize", lib.initialize) &&
               l.Find("espeak_SetVoiceByName", lib.setVoiceByName) &&
               l.Find("espeak_SetParameter", lib.setParameter) &&
               l.Find("espeak_SetSynthCallback", lib.setSynthCallback) && l.Find("espeak_Synth", lib.synth);
    });
}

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

struct Synth {
    Library lib;
    int rate = 0; // the sample rate of its voices, or 0 when it cannot speak Russian
};

// The library is loaded and set up once per process and stays: ending it
// (espeak_Terminate) waits forever for a thread the synchronous mode never
// runs, so it is never unloaded either. Called under synthesiser.
const Synth& Synthesiser() {
    static const Synth synth = [] {
        Synth s;
        if (!Load(s.lib))
            return s;
        const int r = s.lib.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
        s.rate = r > 0 && s.lib.setVoiceByName("ru") == EE_OK ? r : 0;
        return s;
    }();
    return synth;
}

} // namespace

SpokenPhrase SynthesizeSpeech(const std::string& utf8, const SpeechOptions& options) {
    SpokenPhrase out;
    if (utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
        out.result = SpeechResult::EmptyText;
        return out;
    }
    std::lock_guard lock(synthesiser);
    const Synth& synth = Synthesiser();
    if (synth.rate == 0) {
        out.result = SpeechResult::Unavailable;
        return out;
    }
    const Library& lib = synth.lib;
    lib.setParameter(espeakRATE, std::clamp(options.wordsPerMinute, 80, 450), 0);
    lib.setParameter(espeakPITCH, std::clamp(options.pitch, 0, 100), 0);
    PhraseResampler resampler(synth.rate, 1, uint64_t(kSampleCapacity) + 1);
    Collected collected{&resampler, {}};
    lib.setSynthCallback(Collect);
    const espeak_ERROR err =
        lib.synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &collected);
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

bool UseSpeechLibrary(const std::string& name) {
    return library.UseName(name);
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
