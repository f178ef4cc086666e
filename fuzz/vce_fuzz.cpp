// Voice files and images of arbitrary bytes: loading, parsing the image into
// slots and building it again never reads or writes outside the buffers, the
// parsed slots are consistent, the built image is a well-formed layout, and a
// file loads exactly when its header, length and checksum are right.
//
// A whole file is 539,671 bytes, far more than a fuzzer input, so the first
// input byte chooses how the file is made:
//   bit 0x80 clear: the rest of the input is the file as it is (short files:
//                   the header and length checks);
//   bit 0x80 set:   the rest is the start of the image (the directory and the
//                   first samples); byte 1 fills the rest of the image, and
//                   the file is built around it with the header and the
//                   right checksum. Then bit 0x01 spoils one header byte,
//                   0x02 the checksum, 0x04 cuts the last byte off or else 0x08
//                   appends bytes after the checksum (which are not read).

#include "voice/core/voicefile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

uint32_t Get24(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

void Require(bool ok) {
    if (!ok)
        std::abort();
}

void CheckSlots(const voice::VoiceBank& bank) {
    for (const auto& s : bank.Slots)
        Require(s.Count <= voice::kSampleCapacity && s.Data.size() == (size_t(s.Count) + 1) / 2);
}

// Every entry starts where the previous slot's data ends, and the data of all
// slots lies inside the data area.
void CheckLayout(const voice::VoiceBank& bank) {
    size_t next = voice::kDirectorySize;
    for (int k = 0; k < voice::kSlotCount; ++k) {
        const uint8_t* e = bank.Image.data() + 6 * k;
        Require(Get24(e) == next);
        next += (size_t(Get24(e + 3)) + 1) / 2;
        Require(next <= voice::kVoiceImageSize);
    }
}

// Parse, build, parse again: the slots survive the round. Slots that
// overlap in the image can add up to more than the data area; the build then
// cuts the slot that does not fit (and empties those after it), so a slot
// comes back whole or as the start of itself, never longer or altered.
void CheckImage(voice::VoiceBank& bank) {
    bank.ParseImage();
    CheckSlots(bank);
    const auto slots = bank.Slots;
    size_t total = 0;
    for (const auto& s : slots)
        total += s.Data.size();
    bank.BuildImage();
    CheckLayout(bank);
    bank.ParseImage();
    CheckSlots(bank);
    for (int k = 0; k < voice::kSlotCount; ++k) {
        const auto& before = slots[k];
        const auto& after = bank.Slots[k];
        if (total <= voice::kDataAreaSize)
            Require(after.Count == before.Count && after.Data == before.Data);
        Require(after.Count <= before.Count && after.Data.size() <= before.Data.size() &&
                std::equal(after.Data.begin(), after.Data.end(), before.Data.begin()));
    }
}

const std::string& FilePath() {
    static const std::string path = [] {
        const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/vce-fuzz-" + std::to_string(::getpid()) + ".vce";
    }();
    return path;
}

bool WriteFile(const std::string& bytes) {
    std::FILE* f = std::fopen(FilePath().c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static voice::VoiceBank bank;
    static std::vector<uint8_t> loaded(voice::kVoiceImageSize);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;

    if (!(mode & 0x80)) {
        // The file as it is, and the same bytes as the start of an image.
        if (!WriteFile(std::string(reinterpret_cast<const char*>(data), size)))
            return 0;
        const int r = voice::LoadVoiceFile(FilePath(), loaded);
        Require(r == voice::kVoiceFailed || size >= voice::kVoiceFileSize);
        std::memset(bank.Image.data(), 0, bank.Image.size());
        std::memcpy(bank.Image.data(), data, std::min(size, voice::kVoiceImageSize));
        CheckImage(bank);
        return 0;
    }

    if (size == 0)
        return 0;
    const uint8_t fill = data[0];
    ++data;
    --size;
    std::memset(bank.Image.data(), fill, bank.Image.size());
    std::memcpy(bank.Image.data(), data, std::min(size, voice::kVoiceImageSize));

    std::string file = voice::VoiceFileBytes(bank.Image);
    Require(file.size() == voice::kVoiceFileSize);
    const bool badHeader = mode & 0x01, badChecksum = mode & 0x02, cut = mode & 0x04;
    const bool tail = !cut && (mode & 0x08);
    if (badHeader)
        file[fill % voice::kVoiceFileHeader.size()] ^= 0x20;
    if (badChecksum)
        file.back() ^= char(1 + (fill >> 1));
    if (cut)
        file.pop_back();
    if (tail)
        file.append("trailing");
    if (!WriteFile(file))
        return 0;

    static const std::vector<uint8_t> untouched(voice::kVoiceImageSize, uint8_t(0xA5));
    std::memcpy(loaded.data(), untouched.data(), loaded.size());
    const int r = voice::LoadVoiceFile(FilePath(), loaded);
    if (badHeader || cut) {
        Require(r == voice::kVoiceFailed);
    } else if (badChecksum) {
        Require(r == voice::kVoiceBadChecksum);
    } else {
        Require(r == voice::kVoiceOk);
        Require(std::memcmp(loaded.data(), bank.Image.data(), loaded.size()) == 0);
    }
    // The image changes only when the file loads.
    if (r != voice::kVoiceOk)
        Require(std::memcmp(loaded.data(), untouched.data(), loaded.size()) == 0);
    CheckImage(bank);
    return 0;
}
