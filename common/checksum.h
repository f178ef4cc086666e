#pragma once
// The check byte used on the controller link and in the program files: the
// two's complement of the XOR of the bytes.

#include <cstddef>
#include <cstdint>

namespace checksum {

// (256 - (b0 XOR b1 XOR ... XOR bn-1)) mod 256; 0 for no bytes.
inline uint8_t XorComplement(const uint8_t* bytes, size_t count) {
    uint8_t x = 0;
    for (size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return uint8_t(0x100 - x);
}

} // namespace checksum
