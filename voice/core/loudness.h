#pragma once
// The loudness of a phrase (EBU R128 / ITU-R BS.1770, through libebur128)
// and bringing a phrase to one loudness, so that every message sounds
// equally loud through a GSM call. No Qt here.

#include <cstdint>
#include <vector>

namespace voice {

// The loudness every phrase is brought to, in LUFS: as loud as a telephone
// prompt should be, well clear of the line's noise.
constexpr double kLoudnessTarget = -18.0;
// The true peak no levelled phrase goes beyond, in dBTP: the IMA ADPCM
// encoder overshoots on steps towards full scale, so 3 dB are left free.
constexpr double kTruePeakLimit = -3.0;

// The integrated loudness of a phrase at 8000 samples per second, in LUFS;
// a phrase shorter than one 400 ms measuring block is measured as if it
// repeated. -infinity for silence or an empty phrase.
double PhraseLoudness(const std::vector<int16_t>& pcm);

// The true peak (4 times oversampled) in dBTP; -infinity for silence.
double PhraseTruePeak(const std::vector<int16_t>& pcm);

// The phrase brought to the target loudness; where that would take it
// beyond the true-peak limit, the peaks are limited (a 5 ms look-ahead
// limiter) rather than the whole phrase made quieter. Silence stays silent.
std::vector<int16_t> LevelPhrase(const std::vector<int16_t>& pcm, double targetLufs = kLoudnessTarget,
                                 double truePeakLimitDb = kTruePeakLimit);

} // namespace voice
