// Configuration files and settings files of any content: never a crash, and a
// file that loads saves back to the same first 1063 bytes.

#include "configurator/core/cntfile.h"
#include "configurator/core/fieldtext.h"
#include "configurator/core/settingsfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    config::ConfigImage image;
    config::ClearAll(image);
    if (config::ParseCntFile(bytes, image) == config::kCntOk) {
        if (config::CntFileBytes(image) != bytes.substr(0, config::kCntFileSize))
            std::abort();
        (void)config::DumpImage(image);
    }
    std::string port = "COM2";
    (void)config::ParseSettingsFile(bytes, port);
    return 0;
}
