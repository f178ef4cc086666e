#pragma once
// Configuration images the window tests start from: the factory one, and one
// that differs from it in every block and is easy to tell apart.

#include "configurator/core/block.h"
#include "configurator/core/modemeeprom.h"

namespace testsupport {

inline config::ConfigImage FactoryImage() {
    config::ConfigImage image;
    config::ClearAll(image);
    config::SetDefaultsAll(image);
    return image;
}

// Differs from the factory image in every block; connection 1 has a
// telephone number its page shows.
inline config::ConfigImage OddImage() {
    config::ConfigImage image = FactoryImage();
    for (size_t i = 0; i < config::kBlockSize; i += 7) {
        image.settings[i] ^= 0x5A;
        image.names[i] ^= 0x21;
        image.connections[i] ^= 0x33;
        image.keys[i] ^= 0x44;
    }
    Modemeeprom::SetPhone(image.connections, 0, "+79161234567");
    return image;
}

} // namespace testsupport
