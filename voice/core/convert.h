#pragma once
// The converting import: any sound file libsndfile reads (WAV of any rate,
// width and channel count, FLAC, Ogg Vorbis, MP3, ...) turned into a phrase
// the controller plays: mixed to mono, resampled to 8000 samples per second,
// its peak brought to 0.9 of full scale. The phrase is then stored through
// the very WAV import the "Открыть" button uses, so the slot, the free memory
// and the truncation warning behave exactly as there.

#include "voice/core/voicebank.h"
#include "voice/core/wavimport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace voice {

namespace text {
inline constexpr const char* kConvertCaption = "Импорт с преобразованием";
inline constexpr const char* kConvertUnreadable =
    "Не удалось прочитать звуковой файл.\nПоддерживаются файлы WAV, FLAC, Ogg и MP3.";
inline constexpr const char* kConvertEmpty = "Звуковой файл не содержит ни одного отсчёта.";
inline constexpr const char* kConvertFailed = "Ошибка преобразования звукового фрагмента.";
} // namespace text

// The peak of a converted phrase, as a share of full scale.
constexpr double kConvertPeak = 0.9;

enum class ConvertResult {
    Converted,
    CannotOpen, // no such file, no permission, or not a plain file
    Unreadable, // libsndfile does not know the format, or the file is damaged
    Empty,      // the file holds no sound
    Failed,     // the resampler or the temporary store failed
};

struct ConvertedPhrase {
    ConvertResult result = ConvertResult::CannotOpen;
    std::string detail;        // libsndfile's own reason for a refusal, if any
    int sourceRate = 0;        // samples per second of the file
    int sourceChannels = 0;    // channels of the file
    uint64_t sourceFrames = 0; // frames of the file
    uint64_t fullLength = 0;   // samples at 8000 per second of the whole file
    std::vector<int16_t> pcm;  // the phrase, at most kSampleCapacity + 1 samples
};

// The length in samples at 8000 per second of `frames` frames at `rate`:
// frames * 8000 / rate rounded to the nearest sample, halves up. A converted
// phrase has exactly this length (cut, when longer than a whole voice memory,
// to one sample more than the memory holds, so that storing it still warns).
uint64_t ConvertedLength(uint64_t frames, int rate);

// Reads, mixes, resamples and normalises the file. Nothing is stored.
ConvertedPhrase ConvertSoundFile(const std::string& path);

// The message for a refusal (empty for Converted) and its caption.
const char* ConvertMessage(ConvertResult result);

// Stores a converted phrase into the slot through ImportWav (from an
// in-memory WAV file): the same refusals, truncation and warning.
WavImport StoreConverted(VoiceBank& bank, uint8_t slot, const std::vector<int16_t>& pcm,
                         const std::function<void()>& announceTruncation);

// The samples free for a phrase in the slot: the free memory with the slot's
// own phrase counted as free, since the new one replaces it.
uint32_t FreeForSlot(const VoiceBank& bank, uint8_t slot);

// Writes the slot's phrase, decoded as the controller plays it, as a WAV file
// (PCM 8000 Hz, 16 bit, mono); the previous file stays whole on failure.
bool ExportPhraseWav(const VoiceSlot& slot, const std::string& path);

} // namespace voice
