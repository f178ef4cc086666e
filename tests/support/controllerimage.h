#pragma once
// The configuration in the controller model's memories, where programming
// puts it, and images compared block by block.

#include "configurator/core/eeprom.h"
#include "simulator/controller.h"

#include <cstring>

namespace testsupport {

// The controller's memories holding an image, as programming leaves them.
inline void Load(gktsim::Controller& c, const config::ConfigImage& image) {
    std::memcpy(c.memory1.data(), image.settings.data(), config::kBlockSize);
    std::memcpy(c.memory1.data() + 256, image.names.data(), config::kBlockSize);
    std::memcpy(c.memory1.data() + 512, image.connections.data(), config::kBlockSize);
    std::memcpy(c.memory2.data() + 512, image.keys.data(), config::kBlockSize);
}

inline config::ConfigImage Stored(const gktsim::Controller& c) {
    config::ConfigImage image;
    std::memcpy(image.settings.data(), c.memory1.data(), config::kBlockSize);
    std::memcpy(image.names.data(), c.memory1.data() + 256, config::kBlockSize);
    std::memcpy(image.connections.data(), c.memory1.data() + 512, config::kBlockSize);
    std::memcpy(image.keys.data(), c.memory2.data() + 512, config::kBlockSize);
    return image;
}

inline bool SameImage(const config::ConfigImage& a, const config::ConfigImage& b) {
    return config::Equals(a.settings, b.settings) && config::Equals(a.names, b.names) &&
           config::Equals(a.connections, b.connections) && config::Equals(a.keys, b.keys);
}

} // namespace testsupport
