#pragma once
// Editing a phrase at 8000 samples per second: the silence at its edges
// found and cut, and a part of it kept. No Qt here.

#include "voice/core/voicebank.h"
#include "voice/core/wavimport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace voice {

// How the silence at a phrase's edges is told from the sound. The levels
// are of 10 ms windows, in dB below full scale. A window is sound when it is
// louder than the room noise (the quietest tenth of the windows) by
// noiseMarginDb, but never does the threshold sit more than floorBelowPeakDb
// or less than ceilingBelowPeakDb below the loudest window. margin keeps a
// little of the silence on each side, so that soft beginnings and endings of
// words stay whole.
struct SilenceTrim {
    double noiseMarginDb = 12.0;
    double floorBelowPeakDb = 45.0;
    double ceilingBelowPeakDb = 20.0;
    int marginMs = 40;
};

// A part of a phrase: samples [from, to).
struct PhraseSpan {
    size_t from = 0;
    size_t to = 0;
    size_t Length() const { return to - from; }
    bool operator==(const PhraseSpan&) const = default;
};

// The part of the phrase that is sound, with the margins; an empty span for
// a phrase that is all silence (or empty).
PhraseSpan SoundSpan(const std::vector<int16_t>& pcm, const SilenceTrim& trim = {});

// The samples of the span (clipped to the phrase).
std::vector<int16_t> KeepSpan(const std::vector<int16_t>& pcm, PhraseSpan span);

// The slot's phrase as the controller plays it.
std::vector<int16_t> SlotPcm(const VoiceSlot& slot);

// Replaces the slot's phrase by the given samples (encoded as a WAV import
// encodes them, cut to the free memory with announceTruncation); an empty
// phrase empties the slot.
WavImport ReplacePhrase(VoiceBank& bank, uint8_t slot, const std::vector<int16_t>& pcm,
                        const std::function<void()>& announceTruncation = nullptr);

} // namespace voice
