#pragma once
// Port names. The settings files keep a port as a number 1 to 8 meaning
// "COM1" to "COM8"; on this system those names stand for /dev/ttyS0 to
// /dev/ttyS7. Any other port (a USB adapter, a pseudo-terminal) is kept in a
// tail after the fixed bytes of the settings file, so it is not forgotten.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace portname {

// n when the name is exactly "COM" followed by the decimal n, 1 <= n <= 8.
std::optional<int> ComNumber(std::string_view name);

// "COM" followed by n.
std::string ComName(int n);

// The device path to open: "COMn" (n = 1 to 8) becomes /dev/ttyS(n-1); any
// other name is used as it is.
std::string DevicePath(std::string_view name);

// The short name the status texts and the port panel show: "COMn" as it
// is; a device path by the kernel's name of the device behind it, so that a
// long stable name fits ("ttyUSB0" for /dev/serial/by-id/usb-..., "pts/3"
// for a link to /dev/pts/3). A path that leads nowhere is shown as given.
std::string ShortName(std::string_view name);

// Tail appended to a settings file: the marker (a NUL and "PORT"), a length
// byte and the name in UTF-8 (at most 255 bytes; a longer name gets no tail).
std::string EncodeTail(std::string_view name);

// The name held by a tail at the start of bytes, if the tail is whole.
std::optional<std::string> DecodeTail(std::string_view bytes);

} // namespace portname
