#pragma once
// The configuration programmer's settings file "DORIzuv.cfg": the 12
// characters "[DORIzuvCfg]", the port number 1 to 8 ("COM1" to "COM8") and
// the magic number 0x20B84285 little-endian; 17 bytes. After them comes a tail
// with the full port name, so that a port without a number (a USB adapter, a
// pseudo-terminal) is kept too. A file without the tail reads as before.

#include "common/portsettings.h"

#include <string>
#include <string_view>

namespace config {

using portsettings::kSettingsFailed;
using portsettings::kSettingsOk;

constexpr const char* kSettingsFileName = "DORIzuv.cfg";
constexpr const char* kDefaultPortName = "COM2";

// Reads the file into portName. 0 on success, 1 on any failure. A port byte
// 1 to 8 sets portName as soon as it is read, even when the magic number then
// fails; any other port byte leaves portName unchanged. The tail's name is
// taken only when the result is 0.
int ReadSettingsFile(const std::string& path, std::string& portName);
// The same from the file's bytes.
int ParseSettingsFile(std::string_view bytes, std::string& portName);
// 0 on success, 1 on any failure; the previous file stays whole on failure.
int WriteSettingsFile(const std::string& path, const std::string& portName);

// The bytes written for a port name.
std::string SettingsFileBytes(const std::string& portName);

} // namespace config
