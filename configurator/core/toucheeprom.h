#pragma once
// Block 4, the keys block: memory 2 from address 512; 16 key records of
// 16 bytes (8-byte key code, 8-byte user name). The pages use records 0 to 7.

#include "configurator/core/block.h"

#include <string>
#include <string_view>

namespace Toucheeprom {

using config::KeysBlock;

constexpr int kRecords = 16;
constexpr int kTableRows = 8;

void SetDefaults(KeysBlock& b); // all zero: no keys

// 16 hexadecimal digits, byte 0 first; anything but "0"-"9" and "A"-"F"
// (small letters and blanks included) counts as 0.
void SetKeyCode(KeysBlock& b, int record, std::string_view text);
// 16 capital hexadecimal digits, or 16 blanks when the code is all 0x00 or
// all 0xFF (no key).
std::string GetKeyCode(const KeysBlock& b, int record);
void SetUserName(KeysBlock& b, int record, std::string_view text);
std::string GetUserName(const KeysBlock& b, int record);

} // namespace Toucheeprom
