/*
 * Converts between the voice memory image and the voice file. VoiceFileBytes lays out the header,
 * the image and the checksum byte, and SaveVoiceFile hands that whole string to the save helper.
 * LoadVoiceFile checks the header, then the length, then the checksum before copying the image
 * out, so the caller's buffer changes only on success. WorkDir reads the current directory once
 * per process.
 */
#include "voice/core/voicefile.h"

#include "common/checksum.h"
#include "common/savefile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace voice {

// The same rule as the link checksum: the image's XOR plus the checksum is 0
// modulo 256.
uint8_t ImageChecksum(std::span<const uint8_t> image) {
    return checksum::XorComplement(image.data(), image.size());
}

std::string VoiceFileBytes(std::span<const uint8_t> image) {
    std::string bytes;
    bytes.reserve(kVoiceFileHeader.size() + image.size() + 1);
    bytes += kVoiceFileHeader;
    bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
    bytes += char(ImageChecksum(image));
    return bytes;
}

int LoadVoiceFile(const std::string& path, std::span<uint8_t> image) {
    if (image.size() != kVoiceImageSize)
        return kVoiceFailed;
    std::string bytes;
    if (!savefile::ReadUpTo(path, kVoiceFileSize, bytes))
        return kVoiceFailed;
    if (bytes.size() < kVoiceFileHeader.size() ||
        bytes.compare(0, kVoiceFileHeader.size(), kVoiceFileHeader) != 0)
        return kVoiceFailed;
    // A file with the right header but a short body is still result 1, not a checksum error.
    if (bytes.size() < kVoiceFileSize)
        return kVoiceFailed;
    const auto* body = reinterpret_cast<const uint8_t*>(bytes.data()) + kVoiceFileHeader.size();
    // The checksum byte is the file's last: 22 header bytes plus 539,648 image bytes put it at
    // index 539,670.
    if (ImageChecksum({body, kVoiceImageSize}) != uint8_t(bytes[kVoiceFileSize - 1]))
        return kVoiceBadChecksum;
    std::memcpy(image.data(), body, kVoiceImageSize);
    return kVoiceOk;
}

int SaveVoiceFile(const std::string& path, std::span<const uint8_t> image) {
    if (image.size() != kVoiceImageSize)
        return kVoiceFailed;
    return savefile::WriteWhole(path, VoiceFileBytes(image)) ? kVoiceOk : kVoiceFailed;
}

const std::string& WorkDir() {
    // Computed by the first call's initializer; later calls return that same string even if the
    // process changes directory.
    static const std::string dir = [] {
        std::string cwd(4096, '\0');
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            // Only a too-small buffer is retried, doubling from 4096 bytes; the last try uses 2
            // MiB. Any other error gives "".
            if (errno != ERANGE || cwd.size() > (1u << 20))
                return std::string();
            cwd.resize(cwd.size() * 2);
        }
        // getcwd wrote a NUL-terminated path into a larger buffer, so the string is cut at the
        // NUL.
        cwd.resize(std::strlen(cwd.c_str()));
        if (cwd.empty() || cwd.back() != '/')
            cwd += '/';
        return cwd;
    }();
    return dir;
}

} // namespace voice
