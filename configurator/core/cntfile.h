#pragma once
// The configuration file (.cnt): the 35-byte header text, then the settings,
// connections, keys and names blocks, each followed by its check byte;
// 1063 bytes in all.

#include "configurator/core/block.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace config {

constexpr std::string_view kCntHeader = "[GSMControllerConfiguration_v01.00]";
constexpr size_t kCntFileSize = 1063;

// Result codes of the two file operations.
enum CntResult : int { kCntOk = 0, kCntFailed = 1, kCntBadCheck = 2 };

// Two's complement of the XOR of the bytes: the bytes' XOR plus the check
// byte is 0 modulo 256. The same rule as the link checksum.
uint8_t CheckByte(const uint8_t* data, size_t size);

// The whole file as bytes.
std::string CntFileBytes(const ConfigImage& image);
// Parses a file's bytes into image. The image is replaced only when the
// result is kCntOk; a file shorter than 1063 bytes is kCntFailed, bytes after
// offset 1062 are ignored.
int ParseCntFile(std::string_view bytes, ConfigImage& image);

// 0 saved; 1 the file cannot be written. The file is written beside the
// target and renamed over it, so a failure leaves the previous file whole.
int SaveConfiguration(const ConfigImage& image, const std::string& path);
// 0 loaded; 1 the file cannot be opened or read, is short, or its header is
// wrong; 2 a check byte does not match. The file is opened for reading only.
int LoadConfiguration(ConfigImage& image, const std::string& path);

} // namespace config
