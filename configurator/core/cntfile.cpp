#include "configurator/core/cntfile.h"

#include "common/savefile.h"
#include "common/checksum.h"

#include <cstring>

namespace config {

namespace {

// File order of the blocks: settings, connections, keys, names.
template <typename Image, typename Fn> void ForEachInFileOrder(Image& image, Fn fn) {
    fn(image.settings.bytes);
    fn(image.connections.bytes);
    fn(image.keys.bytes);
    fn(image.names.bytes);
}

} // namespace

uint8_t CheckByte(const uint8_t* data, size_t size) { return checksum::XorComplement(data, size); }

std::string CntFileBytes(const ConfigImage& image) {
    std::string out(kCntHeader);
    out.reserve(kCntFileSize);
    ForEachInFileOrder(image, [&](const auto& block) {
        out.append(reinterpret_cast<const char*>(block.data()), block.size());
        out += char(CheckByte(block.data(), block.size()));
    });
    return out;
}

int ParseCntFile(std::string_view bytes, ConfigImage& image) {
    if (bytes.size() < kCntHeader.size() || bytes.substr(0, kCntHeader.size()) != kCntHeader)
        return kCntFailed;
    if (bytes.size() < kCntFileSize)
        return kCntFailed;
    ConfigImage scratch;
    size_t at = kCntHeader.size();
    int result = kCntOk;
    ForEachInFileOrder(scratch, [&](auto& block) {
        if (result != kCntOk)
            return;
        std::memcpy(block.data(), bytes.data() + at, block.size());
        at += block.size();
        if (CheckByte(block.data(), block.size()) != uint8_t(bytes[at]))
            result = kCntBadCheck;
        ++at;
    });
    if (result == kCntOk)
        image = scratch;
    return result;
}

int SaveConfiguration(const ConfigImage& image, const std::string& path) {
    return savefile::WriteWhole(path, CntFileBytes(image)) ? kCntOk : kCntFailed;
}

int LoadConfiguration(ConfigImage& image, const std::string& path) {
    std::string bytes;
    if (!savefile::ReadUpTo(path, kCntFileSize, bytes))
        return kCntFailed;
    return ParseCntFile(bytes, image);
}

} // namespace config
