#pragma once
// The voice programmer's settings file "vkl.cfg": the 11 characters
// "[VokaloCfg]", the port number 1 to 8 ("COM1" to "COM8") and the magic
// number 0x58F5B912 little-endian; 16 bytes. After them comes a tail with the
// full port name, so that a port without a number (a USB adapter, a
// pseudo-terminal) is kept too. A file without the tail reads as before.

#include "common/portsettings.h"

#include <string>

namespace voice {

using portsettings::kSettingsFailed;
using portsettings::kSettingsOk;

inline constexpr const char* kSettingsFileName = "vkl.cfg";
inline constexpr const char* kDefaultPortName = "COM2";

// Reads the file into portName. 0 on success, 1 on any failure. A port byte
// 1 to 8 sets portName as soon as it is read, even when the magic number then
// fails (the caller falls back to "COM2" on 1); any other port byte leaves
// portName unchanged. The tail's name is taken only when the result is 0.
int ReadSettingsFile(const std::string& path, std::string& portName);
// 0 on success, 1 on any failure; the previous file stays whole on failure.
int WriteSettingsFile(const std::string& path, const std::string& portName);

// The bytes written for a port name (port byte 2 for a port without a number).
std::string SettingsFileBytes(const std::string& portName);

} // namespace voice
