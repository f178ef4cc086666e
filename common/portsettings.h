#pragma once
// The settings files of both programs share one shape: a header text, the
// port number 1 to 8 ("COM1" to "COM8"), a 32-bit magic number little-endian,
// then a tail with the full port name (portname.h). Each program has its own
// header and magic number.

#include <cstdint>
#include <string>
#include <string_view>

namespace portsettings {

// What reading or writing a settings file gives.
enum SettingsResult : int { kSettingsOk = 0, kSettingsFailed = 1 };

struct Format {
    std::string_view header;
    uint32_t magic;
};

// 0 on success, 1 on any failure. A port byte 1 to 8 sets portName as soon as
// it is read, even when the magic number then fails; any other port byte
// leaves portName unchanged. The tail's name is taken only when the result is 0.
int Parse(const Format& format, std::string_view bytes, std::string& portName);
int Read(const Format& format, const std::string& path, std::string& portName);

// The bytes for a port name: its number when it is "COM1" to "COM8", else 2;
// then the tail.
std::string Bytes(const Format& format, const std::string& portName);
// 0 on success, 1 on any failure; the previous file stays whole on failure.
int Write(const Format& format, const std::string& path, const std::string& portName);

} // namespace portsettings
