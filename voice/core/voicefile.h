#pragma once
// The voice file (.vce): the 22 characters "[VoiceMessage v.01.00]", the
// 539,648-byte voice memory image and a checksum byte (the XOR of the image
// bytes plus the checksum is 0 modulo 256); 539,671 bytes. The working set
// is kept between runs in "default.vce" in the working directory.

#include "voice/core/voicebank.h"

#include <span>
#include <string>
#include <string_view>

namespace voice {

inline constexpr std::string_view kVoiceFileHeader = "[VoiceMessage v.01.00]";
inline constexpr size_t kVoiceFileSize = 22 + kVoiceImageSize + 1;
inline constexpr const char* kWorkingVoiceFile = "default.vce";

enum VoiceFileResult : int { kVoiceOk = 0, kVoiceFailed = 1, kVoiceBadChecksum = 2 };

// The checksum byte of an image.
uint8_t ImageChecksum(std::span<const uint8_t> image);

// The whole file for an image.
std::string VoiceFileBytes(std::span<const uint8_t> image);

// Reads a voice file into image (kVoiceImageSize bytes). 0 loaded; 1 the file
// cannot be opened or read, is short or has another header; 2 the checksum
// does not match. The image changes only when the result is 0; the file is
// opened for reading only.
int LoadVoiceFile(const std::string& path, std::span<uint8_t> image);

// Writes a voice file. 0 saved, 1 failed; the file goes to a temporary file
// beside the target and is renamed over it, so a failure leaves the previous
// file whole.
int SaveVoiceFile(const std::string& path, std::span<const uint8_t> image);

// The working directory, read once: the process's current directory followed
// by "/", or "" when it cannot be obtained (the bare file names are then
// used).
const std::string& WorkDir();

} // namespace voice
