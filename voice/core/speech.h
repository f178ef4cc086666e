#pragma once
// Speech synthesis of a phrase from a text, in a Russian voice, through
// the espeak-ng library, loaded when speech is first asked for; the voice is resampled to 8000 samples per
// second through the converting import's resampler, its silent edges cut and its loudness brought to the
// phrases' one target. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

namespace voice {

namespace text {
inline constexpr const char* kSpeechCaption = "Озвучивание текста";
inline constexpr const char* kSpeechUnavailable =
    "Синтез речи недоступен: не найден русский голос espeak-ng.";
inline constexpr const char* kSpeechEmptyText = "Введите текст для озвучивания.";
inline constexpr const char* kSpeechFailed = "Ошибка синтеза речи.";
} // namespace text

struct SpeechOptions {
    int wordsPerMinute = 150; // 80 to 450
    int pitch = 50;           // 0 to 100
};

enum class SpeechResult {
    Spoken,
    EmptyText,   // nothing but spaces
    Unavailable, // the library or its Russian voice is not there
    Failed,      // the synthesis or the resampler failed
};

struct SpokenPhrase {
    SpeechResult result = SpeechResult::Failed;
    std::vector<int16_t> pcm; // 8000 Hz, at most a whole voice memory and a sample
};

// Speaks the UTF-8 text. Safe to call from any thread (one at a time inside).
SpokenPhrase SynthesizeSpeech(const std::string& utf8, const SpeechOptions& options = {});

// Loads the named library (a file name as dlopen takes it) instead of the
// system's espeak-ng when speech is first asked for; tests use it. False,
// and nothing changes, once speech has been asked for in this process.
bool UseSpeechLibrary(const std::string& name);

// The message for a failure (empty for Spoken).
const char* SpeechMessage(SpeechResult result);

} // namespace voice
