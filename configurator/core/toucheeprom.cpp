/*
 * Reads and writes the fields of the keys block's records. Each accessor finds the field's bytes
 * from the layout's byte offset for that field and record. It then converts between those bytes
 * and the text the pages show: two hex characters per key-code byte, and the layout's text form
 * for the user name.
 */
#include "configurator/core/toucheeprom.h"

#include "common/hex.h"
#include "configurator/core/layout.h"

#include <algorithm>

namespace Toucheeprom {

using config::FieldId;

// Zeroes every byte, so every key code reads back as blanks.
void SetDefaults(KeysBlock& b) {
    b.bytes.fill(0);
}

void SetKeyCode(KeysBlock& b, int record, std::string_view text) {
    uint8_t* code = b.data() + config::ByteOffset(FieldId::KeyCode, record);
    // Past the end of the text a blank is used, so a short text fills the remaining bytes as if it
    // were padded with blanks.
    auto at = [&](size_t i) { return i < text.size() ? text[i] : ' '; };
    // Each byte takes two characters, high digit first: "1A" gives 16*1+10 = 26 (0x1A).
    for (size_t i = 0; i < config::ByteWidth(FieldId::KeyCode); ++i)
        code[i] = uint8_t(16 * hex::HexValue(at(2 * i)) + hex::HexValue(at(2 * i + 1)));
}

std::string GetKeyCode(const KeysBlock& b, int record) {
    const uint8_t* code = b.data() + config::ByteOffset(FieldId::KeyCode, record);
    const size_t n = config::ByteWidth(FieldId::KeyCode);
    // Both all-0x00 and all-0xFF mean no key. Either one is shown as blanks, two per byte,
    // matching the two characters per byte that SetKeyCode reads.
    if (std::all_of(code, code + n, [](uint8_t v) { return v == 0x00; }) ||
        std::all_of(code, code + n, [](uint8_t v) { return v == 0xFF; }))
        return std::string(2 * n, ' ');
    return hex::Text(code, n);
}

void SetUserName(KeysBlock& b, int record, std::string_view text) {
    config::WriteText(b.data() + config::ByteOffset(FieldId::UserName, record), text);
}

std::string GetUserName(const KeysBlock& b, int record) {
    return config::ReadText(b.data() + config::ByteOffset(FieldId::UserName, record));
}

} // namespace Toucheeprom
