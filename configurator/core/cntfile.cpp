/*
 * Builds and parses the .cnt configuration file and saves or loads it on disk. CntFileBytes writes
 * the header and then each block in BlocksInFileOrder with its check byte, and ParseCntFile walks
 * that same order, so the two must agree. Save and Load only add the file access around them.
 */
#include "configurator/core/cntfile.h"

#include "common/checksum.h"
#include "common/savefile.h"

#include <cstring>

namespace config {

uint8_t CheckByte(const uint8_t* data, size_t size) {
    return checksum::XorComplement(data, size);
}

std::string CntFileBytes(const ConfigImage& image) {
    std::string out(kCntHeader);
    out.reserve(kCntFileSize);
    // Each block adds kBlockSize bytes and one check byte after the header, in the order
    // ParseCntFile reads them back.
    for (const BlockInfo* info : BlocksInFileOrder()) {
        const uint8_t* block = BlockBytes(image, info->kind);
        out.append(reinterpret_cast<const char*>(block), kBlockSize);
        out += char(CheckByte(block, kBlockSize));
    }
    return out;
}

int ParseCntFile(std::string_view bytes, ConfigImage& image) {
    if (bytes.size() < kCntHeader.size() || bytes.substr(0, kCntHeader.size()) != kCntHeader)
        return kCntFailed;
    if (bytes.size() < kCntFileSize)
        return kCntFailed;
    // Blocks go into a scratch image, so a check byte that fails part way leaves the caller's
    // image untouched.
    ConfigImage scratch;
    size_t at = kCntHeader.size();
    for (const BlockInfo* info : BlocksInFileOrder()) {
        uint8_t* block = BlockBytes(scratch, info->kind);
        std::memcpy(block, bytes.data() + at, kBlockSize);
        at += kBlockSize;
        if (CheckByte(block, kBlockSize) != uint8_t(bytes[at]))
            return kCntBadCheck;
        ++at;
    }
    image = scratch;
    return kCntOk;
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
