#pragma once
// The converting import: any sound file libsndfile reads (WAV of any rate,
// width and channel count, FLAC, Ogg Vorbis, ...) or MPEG audio (MP3,
// through libmpg123, quietly) turned into a phrase
// the controller plays: mixed to mono, resampled to 8000 samples per second,
// its peak brought to 0.9 of full scale. The phrase is then stored through
// the very WAV import the "Открыть" button uses, so the slot, the free memory
// and the truncation warning behave exactly as there.
//
// Converting costs what is kept: the file is read a block at a time through a
// streaming resampler and reading stops once a whole voice memory (and a
// sample) is converted, whatever the file's length, rate and channel count.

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
// The highest sample rate a sound file may have; a header naming more is
// damaged (no recording equipment goes beyond this).
constexpr int kMaxSourceRate = 768000;

enum class ConvertResult {
    Converted,
    CannotOpen, // no such file, no permission, not a plain file, or no library to read it
    Unreadable, // libsndfile does not know the format, or the file is damaged
    Empty,      // the file holds no sound
    Failed,     // the resampler or the temporary store failed
    Cancelled,  // the caller's progress function asked to stop
};

struct ConvertedPhrase {
    ConvertResult result = ConvertResult::CannotOpen;
    std::string detail;        // the decoder's own reason for a refusal, if any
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

// Told the share of the reading done (0 to 1) now and then; returning
// false stops the conversion (ConvertResult::Cancelled). Called on the
// converting thread.
using ConvertProgress = std::function<bool(double done)>;

// Mixes interleaved frames of any rate and channel count to mono and
// resamples them to 8000 samples per second as they come, keeping at most
// `keep` samples: the converting import's one path, also for synthesised
// speech and recordings.
class PhraseResampler {
  public:
    PhraseResampler(int rate, int channels, uint64_t keep);
    ~PhraseResampler();
    PhraseResampler(const PhraseResampler&) = delete;
    PhraseResampler& operator=(const PhraseResampler&) = delete;

    // False when the resampler could not be made (Error() says why).
    // Frames given once Full() are ignored.
    bool Feed(const float* frames, size_t count);
    // The end of the input: what the resampler still holds comes out.
    bool Finish();
    bool Full() const { return size_ >= keep_; }
    const std::string& Error() const { return error_; }
    // The samples at 8000 per second so far, at most `keep`.
    uint64_t Size() const { return size_; }
    // The samples as 16-bit ones, `length` of them (cut, or lengthened with
    // silence), the peak brought to `peak` of full scale (silence stays
    // silent). The resampler is empty afterwards.
    std::vector<int16_t> TakePcm(uint64_t length, double peak = kConvertPeak);

  private:
    // Makes the output samples whose filter has all its input (at the end,
    // with silence after the last input sample).
    void Produce(bool last);

    int rate_;
    uint64_t keep_;
    int channels_;
    // The low-pass filter: phases_ rows of taps_ coefficients, one row for
    // each fraction of an input sample an output sample may fall at.
    int taps_ = 0;
    int phases_ = 1;
    std::vector<float> coeffs_;
    std::vector<float> in_; // mono input; in_[0] is input sample base_
    int64_t base_ = 0;
    uint64_t fed_ = 0;  // input samples received
    uint64_t next_ = 0; // the next output sample
    void Put(float v);
    void Flush();

    std::vector<float> mono_;
    // The output, in blocks of kBlock samples kept as 16-bit values with a
    // scale each: as precise as floats for the phrase, at half the memory.
    static constexpr size_t kBlock = 256;
    std::vector<int16_t> values_;
    std::vector<float> scales_;
    std::vector<float> pending_;
    uint64_t size_ = 0;
    std::string error_;
};

// Reads, mixes, resamples and normalises the file (peak at kConvertPeak).
// Nothing is stored.
ConvertedPhrase ConvertSoundFile(const std::string& path, const ConvertProgress& progress = {});

// Load the named library (a file name as dlopen takes it) instead of the
// system's libsndfile, or libmpg123 for MPEG audio, when a file first needs
// it; tests use them. False, and nothing changes, once a file needed it in
// this process. A library that cannot be loaded, or lacks a function, makes
// the import refuse the file with CannotOpen, the reason in its detail.
bool UseSoundFileLibrary(const std::string& name);
bool UseMpegLibrary(const std::string& name);

// The message for a refusal (empty for Converted and Cancelled) and its caption.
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
