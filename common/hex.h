#pragma once
// Upper-case hexadecimal digits, as the controller link and the key codes
// write bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hex {

// Nibble to character: only the low four bits count.
inline char HexDigit(unsigned nibble) {
    return "0123456789ABCDEF"[nibble & 0x0F];
}

// Character to nibble: '0'-'9', 'A'-'F'; anything else, lower case included,
// gives 0.
inline uint8_t HexValue(char c) {
    if (c >= '0' && c <= '9')
        return uint8_t(c - '0');
    if (c >= 'A' && c <= 'F')
        return uint8_t(c - 'A' + 10);
    return 0;
}

// Two upper-case digits per byte, high nibble first.
inline std::string Text(const uint8_t* bytes, size_t count) {
    std::string text;
    text.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        text += HexDigit(bytes[i] >> 4);
        text += HexDigit(bytes[i]);
    }
    return text;
}

} // namespace hex
