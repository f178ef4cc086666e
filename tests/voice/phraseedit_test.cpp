// Editing phrases in the core: the silent edges found on speech-like
// sounds with room noise, the loudness brought to the target within the
// true-peak limit, and Russian speech synthesised at 8000 Hz.

#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"
#include "voice/core/speech.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kSecond = 8000;

// A sine of the given peak (share of full scale) and length.
std::vector<int16_t> Tone(size_t samples, double amplitude, double frequency = 440) {
    std::vector<int16_t> v(samples);
    for (size_t i = 0; i < samples; ++i)
        v[i] = int16_t(std::lrint(32767 * amplitude * std::sin(2 * kPi * frequency * double(i) / kSecond)));
    return v;
}

// White noise at the given level in dB of full scale (its RMS).
std::vector<int16_t> Noise(size_t samples, double dbfs, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 32768 * std::pow(10.0, dbfs / 20));
    std::vector<int16_t> v(samples);
    for (auto& s : v)
        s = int16_t(std::clamp<long>(std::lrint(normal(random)), -32768, 32767));
    return v;
}

std::vector<int16_t> Join(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

int Peak(const std::vector<int16_t>& pcm) {
    int peak = 0;
    for (int16_t v : pcm)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

// The tone comes out whole, with the margins and no more (within 20 ms), whatever
// surrounds it: digital silence, room noise, both, at several levels.
TEST(SoundSpan, KeepsTheToneAndTheMarginsOnly) {
    const size_t toneLength = 12000; // 1.5 s
    const size_t tolerance = kSecond / 50;
    struct Case {
        const char* name;
        std::vector<int16_t> before;
        double amplitude;
        std::vector<int16_t> after;
    } cases[] = {
        {"silence, then room noise", std::vector<int16_t>(kSecond), 0.5, Noise(kSecond, -50)},
        {"loud room noise around", Noise(kSecond, -40, 1), 0.7, Noise(kSecond, -40, 2)},
        {"quiet tone, quiet noise", Noise(kSecond, -60, 3), 0.05, Noise(kSecond, -60, 4)},
        {"quiet tone, then silence", Noise(kSecond, -55, 5), 0.1, std::vector<int16_t>(kSecond)},
    };
    const voice::SilenceTrim trim;
    const size_t margin = size_t(trim.marginMs) * kSecond / 1000;
    for (const Case& c : cases) {
        const std::vector<int16_t> pcm = Join({c.before, Tone(toneLength, c.amplitude), c.after});
        const voice::PhraseSpan span = voice::SoundSpan(pcm, trim);
        const size_t start = c.before.size();
        EXPECT_LE(span.from, start) << c.name;
        EXPECT_GE(span.to, start + toneLength) << c.name;
        EXPECT_NEAR(double(span.Length()), double(toneLength + 2 * margin), double(tolerance)) << c.name;
        EXPECT_EQ(voice::KeepSpan(pcm, span).size(), span.Length());
    }
}

TEST(SoundSpan, SilenceIsEmptyAndSoundIsWhole) {
    EXPECT_EQ(voice::SoundSpan({}), voice::PhraseSpan{});
    EXPECT_EQ(voice::SoundSpan(std::vector<int16_t>(kSecond)).Length(), 0u);
    const std::vector<int16_t> tone = Tone(kSecond, 0.3);
    EXPECT_EQ(voice::SoundSpan(tone), (voice::PhraseSpan{0, kSecond}));
    // A span beyond the phrase is clipped to it.
    EXPECT_EQ(voice::KeepSpan(tone, {7990, 9000}).size(), 10u);
    EXPECT_TRUE(voice::KeepSpan(tone, {9000, 9500}).empty());
}

// Two recordings 20 dB apart come out equally loud, at the target, and no
// sample goes beyond the true-peak limit; silence stays silent.
TEST(LevelPhrase, BringsPhrasesToTheTargetWithinThePeakLimit) {
    const int limit = int(32768 * std::pow(10.0, voice::kTruePeakLimit / 20));
    struct Case {
        const char* name;
        std::vector<int16_t> pcm;
    } cases[] = {
        {"loud sine", Tone(2 * kSecond, 0.5, 1000)},
        {"sine 20 dB quieter", Tone(2 * kSecond, 0.05, 1000)},
        {"short quiet sine", Tone(kSecond / 5, 0.02, 700)},
        {"speech-like bursts in noise",
         Join({Noise(kSecond / 2, -60), Tone(kSecond / 4, 0.9, 300), Noise(kSecond / 2, -60),
               Tone(kSecond / 3, 0.1, 900), Noise(kSecond / 4, -60)})},
        // Clicks far above the phrase's loudness: the limiter holds them down.
        {"quiet sine with loud clicks",
         [] {
             std::vector<int16_t> v = Tone(2 * kSecond, 0.01, 500);
             for (size_t i = 400; i < v.size(); i += 800)
                 v[i] = 16000;
             return v;
         }()},
    };
    std::vector<double> levels;
    for (const Case& c : cases) {
        const std::vector<int16_t> out = voice::LevelPhrase(c.pcm);
        ASSERT_EQ(out.size(), c.pcm.size()) << c.name;
        const double lufs = voice::PhraseLoudness(out);
        EXPECT_NEAR(lufs, voice::kLoudnessTarget, 0.5) << c.name;
        EXPECT_LE(Peak(out), limit) << c.name;
        EXPECT_LE(voice::PhraseTruePeak(out), voice::kTruePeakLimit + 0.05) << c.name;
        levels.push_back(lufs);
    }
    EXPECT_NEAR(levels[0], levels[1], 0.5);
    // A 1 kHz sine reads its RMS level (BS.1770's calibration): half of full
    // scale is about -9 LUFS.
    EXPECT_NEAR(voice::PhraseLoudness(Tone(2 * kSecond, 0.5, 1000)), -9.0, 0.5);

    const std::vector<int16_t> silence(kSecond);
    EXPECT_EQ(voice::LevelPhrase(silence), silence);
    EXPECT_TRUE(std::isinf(voice::PhraseLoudness(silence)));
    EXPECT_TRUE(voice::LevelPhrase({}).empty());
}

TEST(SynthesizeSpeech, SpeaksAnEventNameInRussian) {
    const std::string name = "Тревога по входу 1";
    const voice::SpokenPhrase spoken = voice::SynthesizeSpeech(name);
    ASSERT_EQ(spoken.result, voice::SpeechResult::Spoken) << voice::SpeechMessage(spoken.result);
    EXPECT_GE(spoken.pcm.size(), kSecond / 2);
    EXPECT_LE(spoken.pcm.size(), 4 * kSecond);
    EXPECT_NEAR(voice::PhraseLoudness(spoken.pcm), voice::kLoudnessTarget, 1.0);
    // Faster speech is shorter; the pitch changes the sound, not the length much.
    const voice::SpokenPhrase fast = voice::SynthesizeSpeech(name, {300, 50});
    ASSERT_EQ(fast.result, voice::SpeechResult::Spoken);
    EXPECT_LT(fast.pcm.size(), spoken.pcm.size() * 3 / 4);
    const voice::SpokenPhrase high = voice::SynthesizeSpeech(name, {150, 90});
    ASSERT_EQ(high.result, voice::SpeechResult::Spoken);
    EXPECT_NE(high.pcm, spoken.pcm);

    EXPECT_EQ(voice::SynthesizeSpeech(" \n\t").result, voice::SpeechResult::EmptyText);
    EXPECT_STRNE(voice::SpeechMessage(voice::SpeechResult::EmptyText), "");
}

} // namespace
