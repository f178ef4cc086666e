/*
 * Reads and writes the shared settings layout: header, one port byte, a little-endian magic
 * number, then the optional port-name tail. Parse checks the fields in file order. A COM port byte
 * is therefore taken before a short file or a wrong magic rejects the file, and the tail only
 * overrides it afterwards.
 */
#include "common/portsettings.h"

#include "common/portname.h"
#include "common/savefile.h"

namespace portsettings {

namespace {
size_t FixedSize(const Format& f) {
    return f.header.size() + 1 + 4;
}
} // namespace

int Parse(const Format& format, std::string_view bytes, std::string& portName) {
    const size_t h = format.header.size();
    // A wrong header or a file with no port byte fails before portName is touched.
    if (bytes.size() < h + 1 || bytes.substr(0, h) != format.header)
        return 1;
    const int port = static_cast<uint8_t>(bytes[h]);
    if (port >= 1 && port <= 8)
        portName = portname::ComName(port);
    if (bytes.size() < FixedSize(format))
        return 1;
    uint32_t magic = 0;
    for (int i = 3; i >= 0; --i)
        magic = (magic << 8) | static_cast<uint8_t>(bytes[h + 1 + size_t(i)]);
    if (magic != format.magic)
        return 1;
    if (auto name = portname::DecodeTail(bytes.substr(FixedSize(format))))
        portName = *name;
    return 0;
}

int Read(const Format& format, const std::string& path, std::string& portName) {
    std::string bytes;
    // The fixed part, the tail's marker and length byte, a name of up to 255 bytes.
    if (!savefile::ReadUpTo(path, FixedSize(format) + 6 + 255, bytes))
        return 1;
    return Parse(format, bytes, portName);
}

std::string Bytes(const Format& format, const std::string& portName) {
    std::string bytes(format.header);
    // A name other than COM1 to COM8 stores port byte 2, and its real name survives only in the
    // tail.
    bytes += char(portname::ComNumber(portName).value_or(2));
    for (int i = 0; i < 4; ++i)
        bytes += char((format.magic >> (8 * i)) & 0xFF);
    bytes += portname::EncodeTail(portName);
    return bytes;
}

int Write(const Format& format, const std::string& path, const std::string& portName) {
    return savefile::WriteWhole(path, Bytes(format, portName)) ? 0 : 1;
}

} // namespace portsettings
