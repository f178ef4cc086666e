#include "voice/core/loudness.h"

#include "voice/core/voicebank.h"

#include <algorithm>
#include <cmath>
#include <ebur128.h>
#include <limits>
#include <memory>

namespace voice {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
// One measuring block of BS.1770.
constexpr size_t kBlock = kSampleRate * 4 / 10;
// Look-ahead of the limiter, in samples.
constexpr size_t kLookAhead = kSampleRate / 200;

struct Meter {
    ebur128_state* state;
    explicit Meter(int mode) : state(ebur128_init(1, kSampleRate, mode)) {}
    ~Meter() {
        if (state != nullptr)
            ebur128_destroy(&state);
    }
};

bool Silent(const std::vector<float>& x) {
    return std::all_of(x.begin(), x.end(), [](float v) { return v == 0.0f; });
}

double Loudness(const std::vector<float>& x) {
    if (x.empty() || Silent(x))
        return kMinusInfinity;
    Meter meter(EBUR128_MODE_I);
    if (meter.state == nullptr)
        return kMinusInfinity;
    // A short phrase is repeated up to a whole block, so that it has one.
    size_t fed = 0;
    do {
        if (ebur128_add_frames_float(meter.state, x.data(), x.size()) != EBUR128_SUCCESS)
            return kMinusInfinity;
        fed += x.size();
    } while (fed < kBlock);
    double lufs = kMinusInfinity;
    if (ebur128_loudness_global(meter.state, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return kMinusInfinity;
    return lufs;
}

double TruePeak(const std::vector<float>& x) {
    if (x.empty() || Silent(x))
        return kMinusInfinity;
    Meter meter(EBUR128_MODE_TRUE_PEAK);
    double peak = 0;
    if (meter.state == nullptr ||
        ebur128_add_frames_float(meter.state, x.data(), x.size()) != EBUR128_SUCCESS ||
        ebur128_true_peak(meter.state, 0, &peak) != EBUR128_SUCCESS || !(peak > 0))
        return kMinusInfinity;
    return 20 * std::log10(peak);
}

std::vector<float> ToFloat(const std::vector<int16_t>& pcm) {
    std::vector<float> x(pcm.size());
    std::transform(pcm.begin(), pcm.end(), x.begin(), [](int16_t v) { return float(v) / 32768.0f; });
    return x;
}

std::vector<int16_t> ToPcm(const std::vector<float>& x) {
    std::vector<int16_t> pcm(x.size());
    std::transform(x.begin(), x.end(), pcm.begin(), [](float v) {
        return int16_t(std::clamp<long>(std::lrint(double(v) * 32768.0), -32768, 32767));
    });
    return pcm;
}

void Scale(std::vector<float>& x, double db) {
    const auto gain = float(std::pow(10.0, db / 20));
    for (float& v : x)
        v *= gain;
}

// Brings every sample within the ceiling: the gain each sample needs is
// spread back over the look-ahead before it and after it (the least over
// twice the look-ahead, then averaged over the look-ahead), so that the gain
// never jumps and is at most what each sample needs.
void Limit(std::vector<float>& x, float ceiling) {
    const size_t n = x.size();
    std::vector<float> need(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const float a = std::fabs(x[i]);
        need[i] = a > ceiling ? ceiling / a : 1.0f;
        any = any || a > ceiling;
    }
    if (!any)
        return;
    std::vector<float> least(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t from = i > kLookAhead ? i - kLookAhead : 0;
        const size_t to = std::min(n, i + kLookAhead + 1);
        least[i] = *std::min_element(need.begin() + ptrdiff_t(from), need.begin() + ptrdiff_t(to));
    }
    const size_t half = kLookAhead / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t from = i > half ? i - half : 0;
        const size_t to = std::min(n, i + half + 1);
        double sum = 0;
        for (size_t j = from; j < to; ++j)
            sum += least[j];
        // The average of values each at most need[i] is at most need[i].
        x[i] *= std::min(need[i], float(sum / double(to - from)));
    }
}

} // namespace

double PhraseLoudness(const std::vector<int16_t>& pcm) {
    return Loudness(ToFloat(pcm));
}

double PhraseTruePeak(const std::vector<int16_t>& pcm) {
    return TruePeak(ToFloat(pcm));
}

std::vector<int16_t> LevelPhrase(const std::vector<int16_t>& pcm, double targetLufs, double truePeakLimitDb) {
    std::vector<float> x = ToFloat(pcm);
    const double limit = std::pow(10.0, truePeakLimitDb / 20);
    // The samples are limited a little below the true-peak limit, since the
    // peaks between samples may be higher.
    const auto ceiling = float(limit * std::pow(10.0, -0.5 / 20));
    // Limiting lowers the loudness (much, when the peaks carried it): the
    // gain is found again until the loudness stays.
    for (int pass = 0; pass < 6; ++pass) {
        const double lufs = Loudness(x);
        if (!std::isfinite(lufs))
            return pcm;
        if (pass > 0 && std::fabs(targetLufs - lufs) < 0.05)
            break;
        Scale(x, targetLufs - lufs);
        Limit(x, ceiling);
    }
    // What the limiter let through between the samples is taken off the whole.
    const double peak = TruePeak(x);
    if (std::isfinite(peak) && peak > truePeakLimitDb)
        Scale(x, truePeakLimitDb - peak - 0.01);
    return ToPcm(x);
}

} // namespace voice
