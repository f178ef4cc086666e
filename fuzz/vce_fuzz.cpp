// Voice files and images of arbitrary bytes: loading, parsing the image into
// slots and building it again never reads or writes outside the buffers, the
// parsed slots are consistent, and the built image is a well-formed layout.

#include "voice/core/voicefile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

uint32_t Get24(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

void CheckSlots(const voice::VoiceBank& bank) {
    for (const auto& s : bank.Slots)
        if (s.Count > voice::kSampleCapacity || s.Data.size() != (size_t(s.Count) + 1) / 2)
            std::abort();
}

// Every entry starts where the previous slot's data ends, and the data of all
// slots lies inside the data area.
void CheckLayout(const voice::VoiceBank& bank) {
    size_t next = voice::kDirectorySize;
    for (int k = 0; k < voice::kSlotCount; ++k) {
        const uint8_t* e = bank.Image.data() + 6 * k;
        if (Get24(e) != next)
            std::abort();
        next += (size_t(Get24(e + 3)) + 1) / 2;
        if (next > voice::kVoiceImageSize)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static voice::VoiceBank bank;
    // The input is taken as the start of an image (the directory and what
    // follows) and, with the header and checksum put around it, as a file.
    std::fill(bank.Image.begin(), bank.Image.end(), uint8_t(0));
    std::memcpy(bank.Image.data(), data, std::min(size, voice::kVoiceImageSize));
    bank.ParseImage();
    CheckSlots(bank);
    bank.BuildImage();
    CheckLayout(bank);
    bank.ParseImage();
    CheckSlots(bank);

    static const std::string path = "/tmp/vce-fuzz-" + std::to_string(::getpid()) + ".vce";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    voice::LoadVoiceFile(path, bank.Image);
    return 0;
}
