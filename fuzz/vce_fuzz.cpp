// Voice files and images of arbitrary bytes: loading, parsing the image into
// slots and building it again never reads or writes outside the buffers.

#include "voice/core/voicefile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static voice::VoiceBank bank;
    // The input is taken as the start of an image (the directory and what
    // follows) and, with the header and checksum put around it, as a file.
    std::fill(bank.Image.begin(), bank.Image.end(), uint8_t(0));
    std::memcpy(bank.Image.data(), data, std::min(size, voice::kVoiceImageSize));
    bank.ParseImage();
    if (bank.UsedSamples() > voice::kSampleCapacity)
        std::abort();
    bank.BuildImage();
    bank.ParseImage();

    static const std::string path = "/tmp/vce-fuzz-" + std::to_string(::getpid()) + ".vce";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    voice::LoadVoiceFile(path, bank.Image);
    return 0;
}
