/*
 * Implements the whole-image operations on top of the per-block templates, and the two shared
 * field encodings: packed digit nibbles and 8-byte cp1251 text. ClearAll, SetDefaultsAll and
 * operator== apply the per-block operations to all four blocks. The digit and text pairs convert
 * between UTF-8 strings and raw field bytes.
 */
#include "configurator/core/block.h"

#include "common/cp1251.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/exteeprom.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"

#include <algorithm>

namespace config {

void ClearAll(ConfigImage& image) {
    Clear(image.settings);
    Clear(image.names);
    Clear(image.connections);
    Clear(image.keys);
}

void SetDefaultsAll(ConfigImage& image) {
    Eeprom::SetDefaults(image.settings);
    Modemeeprom::SetDefaults(image.connections);
    Exteeprom::SetDefaults(image.names);
    Toucheeprom::SetDefaults(image.keys);
}

bool operator==(const ConfigImage& a, const ConfigImage& b) {
    return Equals(a.settings, b.settings) && Equals(a.names, b.names) &&
           Equals(a.connections, b.connections) && Equals(a.keys, b.keys);
}

void EncodeDigits(uint8_t* field, size_t bytes, std::string_view text, bool isSigned) {
    const size_t positions = 2 * bytes;
    const std::string chars = cp1251::FromUtf8(text);
    std::string kept;
    // Only the first 2n characters are examined, and only then are spaces dropped, so spaces still
    // use up positions.
    for (size_t i = 0; i < chars.size() && i < positions; ++i)
        if (chars[i] != ' ')
            kept += chars[i];
    for (size_t p = 0; p < positions; ++p) {
        uint8_t nibble = 0xF;
        if (p < kept.size())
            nibble = (kept[p] >= '0' && kept[p] <= '9') ? uint8_t(kept[p] - '0') : 0;
        if (p == 0 && isSigned && !kept.empty() && (kept[0] == '+' || kept[0] == '-'))
            nibble = 0xA;
        uint8_t& byte = field[p / 2];
        byte = (p % 2 == 0) ? uint8_t((byte & 0x0F) | (nibble << 4)) : uint8_t((byte & 0xF0) | nibble);
    }
}

std::string DecodeDigits(const uint8_t* field, size_t bytes, bool isSigned) {
    std::string text;
    for (size_t p = 0; p < 2 * bytes; ++p) {
        const uint8_t nibble = (p % 2 == 0) ? field[p / 2] >> 4 : field[p / 2] & 0x0F;
        // Decoding stops at the first 0xF, so any nibbles after it are ignored.
        if (nibble == 0xF)
            break;
        if (p == 0 && isSigned && nibble == 0xA)
            text += '+';
        else
            text += std::to_string(nibble)[0]; // 10 to 14 give "1"
    }
    return text;
}

void WriteText(uint8_t* field, std::string_view utf8) {
    const std::string bytes = cp1251::FromUtf8(utf8);
    const size_t n = std::min(bytes.size(), kTextFieldSize);
    std::copy_n(bytes.begin(), n, field);
    // A full 8-byte text gets no terminator; ReadText relies on its kTextFieldSize bound instead.
    if (n < kTextFieldSize)
        field[n] = 0;
}

std::string ReadText(const uint8_t* field) {
    size_t n = 0;
    while (n < kTextFieldSize && field[n] != 0)
        ++n;
    return cp1251::ToUtf8(std::string_view(reinterpret_cast<const char*>(field), n));
}

} // namespace config
