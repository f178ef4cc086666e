#include "voice/core/settingsfile.h"

#include "common/portname.h"
#include "common/savefile.h"

#include <cstdint>
#include <string_view>

namespace voice {

namespace {
constexpr std::string_view kHeader = "[VokaloCfg]";
constexpr uint32_t kMagic = 0x58F5B912;
constexpr size_t kFixedSize = 16;
constexpr size_t kMaxSize = kFixedSize + 6 + 255;
} // namespace

int ReadSettingsFile(const std::string& path, std::string& portName) {
    std::string bytes;
    if (!savefile::ReadUpTo(path, kMaxSize, bytes))
        return 1;
    if (bytes.size() < kHeader.size() + 1 || bytes.compare(0, kHeader.size(), kHeader) != 0)
        return 1;
    const int port = static_cast<uint8_t>(bytes[kHeader.size()]);
    if (port >= 1 && port <= 8)
        portName = portname::ComName(port);
    if (bytes.size() < kFixedSize)
        return 1;
    uint32_t magic = 0;
    for (int i = 3; i >= 0; --i)
        magic = (magic << 8) | static_cast<uint8_t>(bytes[kHeader.size() + 1 + size_t(i)]);
    if (magic != kMagic)
        return 1;
    if (auto name = portname::DecodeTail(std::string_view(bytes).substr(kFixedSize)))
        portName = *name;
    return 0;
}

std::string SettingsFileBytes(const std::string& portName) {
    std::string bytes(kHeader);
    bytes += char(portname::ComNumber(portName).value_or(2));
    for (int i = 0; i < 4; ++i)
        bytes += char((kMagic >> (8 * i)) & 0xFF);
    bytes += portname::EncodeTail(portName);
    return bytes;
}

int WriteSettingsFile(const std::string& path, const std::string& portName) {
    return savefile::WriteWhole(path, SettingsFileBytes(portName)) ? 0 : 1;
}

} // namespace voice
