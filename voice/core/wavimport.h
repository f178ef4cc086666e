#pragma once
// Loading a phrase from a WAV file (PCM, 8000 samples per second, 16 bit,
// mono) into a slot of a bank, and writing a phrase back out as such a file.

#include "voice/core/voicebank.h"

#include <functional>
#include <string>

namespace voice {

enum class WavResult {
    Loaded,
    CannotOpen, // the file cannot be opened
    OpenError,  // fewer than 16 bytes
    BadFormat,  // not a RIFF/WAVE file with the format chunk first, or cut short
    NotPcm,     // not PCM 8000 Hz 16 bit mono
    MemoryFull, // no free voice memory (the slot has been emptied)
};

struct WavImport {
    WavResult result = WavResult::CannotOpen;
    bool truncated = false; // the phrase was cut to the free memory
    uint32_t samples = 0;   // samples stored in the slot
};

// Imports the file into the slot. Until the file's header has been checked,
// the bank is untouched. When the phrase is longer than the free memory,
// announceTruncation runs (the caller tells the user and returns) and the
// phrase is cut to fit. The file is opened for reading only and read in one
// pass; nothing past the end of its RIFF body is read.
WavImport ImportWav(VoiceBank& bank, uint8_t slot, const std::string& path,
                    const std::function<void()>& announceTruncation);

// The message box text and caption of a refusal (empty for Loaded).
const char* WavMessage(WavResult result);
const char* WavCaption(WavResult result);

// A 44-byte-header WAV file (PCM, 8000 Hz, 16 bit, mono) holding the samples.
std::string WavFileBytes(const std::vector<int16_t>& samples);

} // namespace voice
