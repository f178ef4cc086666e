/*
 * Finds where a phrase's sound begins and ends from the levels of 10 ms windows, cuts a phrase to
 * a span, and reads or replaces a slot's phrase. SoundSpan's result is meant to be fed to
 * KeepSpan. ReplacePhrase hands non-empty samples to StoreConverted.
 */
#include "voice/core/phraseedit.h"

#include "voice/core/convert.h"

#include <algorithm>
#include <cmath>

namespace voice {
namespace {

constexpr size_t kWindow = kSampleRate / 100; // 10 ms
// Below this a window holds nothing but the last bits' rounding.
constexpr double kDigitalSilence = -90.0;

} // namespace

PhraseSpan SoundSpan(const std::vector<int16_t>& pcm, const SilenceTrim& trim) {
    // Rounds up, so a short last window still counts: 85 samples in 80-sample windows give 2
    // windows, the second holding 5.
    const size_t windows = (pcm.size() + kWindow - 1) / kWindow;
    if (windows == 0)
        return {};
    // The level of each window (its mean square, in dB of full scale).
    std::vector<double> level(windows);
    for (size_t w = 0; w < windows; ++w) {
        const size_t from = w * kWindow;
        const size_t to = std::min(pcm.size(), from + kWindow);
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(pcm[i]) * pcm[i];
        const double ms = sum / double(to - from) / (32768.0 * 32768.0);
        // A window of all zeros gets -200 dB, well under kDigitalSilence, so it is never taken for
        // noise or sound.
        level[w] = ms > 0 ? 10 * std::log10(ms) : -200.0;
    }
    const double peak = *std::max_element(level.begin(), level.end());
    if (peak <= kDigitalSilence)
        return {};
    // The room noise: the quietest tenth of the windows that are not
    // digital silence (which would hide the noise beside it).
    std::vector<double> sorted;
    for (double l : level)
        if (l > kDigitalSilence)
            sorted.push_back(l);
    // Only the element at the tenth position is put in place. With 25 non-silent windows that is
    // index 2, the third quietest.
    std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 10), sorted.end());
    const double noise = sorted[sorted.size() / 10];
    // With the defaults, noise at -70 dB and peak at -10 dB give -58 dB, clamped into [-55, -30],
    // so -55.
    const double threshold =
        std::clamp(noise + trim.noiseMarginDb, peak - trim.floorBelowPeakDb, peak - trim.ceilingBelowPeakDb);
    size_t first = 0;
    // Both scans stop at the loudest window at the latest, because the threshold sits at least
    // ceilingBelowPeakDb under it.
    while (level[first] <= threshold)
        ++first;
    size_t last = windows - 1;
    while (level[last] <= threshold)
        --last;
    // A negative margin counts as 0. The default 40 ms gives 320 samples at 8000 per second.
    const size_t margin = size_t(std::max(0, trim.marginMs)) * kSampleRate / 1000;
    PhraseSpan span;
    span.from = first * kWindow > margin ? first * kWindow - margin : 0;
    span.to = std::min(pcm.size(), (last + 1) * kWindow + margin);
    return span;
}

std::vector<int16_t> KeepSpan(const std::vector<int16_t>& pcm, PhraseSpan span) {
    const size_t to = std::min(span.to, pcm.size());
    const size_t from = std::min(span.from, to);
    return std::vector<int16_t>(pcm.begin() + ptrdiff_t(from), pcm.begin() + ptrdiff_t(to));
}

std::vector<int16_t> SlotPcm(const VoiceSlot& slot) {
    return DecodePhrase(slot.Data.data(), slot.Count);
}

WavImport ReplacePhrase(VoiceBank& bank, uint8_t slot, const std::vector<int16_t>& pcm,
                        const std::function<void()>& announceTruncation) {
    // Counts as a load without truncation, and the slot is freed rather than encoded.
    if (pcm.empty()) {
        bank.ClearSlot(slot);
        return WavImport{WavResult::Loaded, false, 0};
    }
    return StoreConverted(bank, slot, pcm, announceTruncation);
}

} // namespace voice
