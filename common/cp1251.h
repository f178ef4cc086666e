#pragma once
// Code page 1251: the byte encoding of every text the controller and the
// program files hold. Texts inside the programs are UTF-8; conversion happens
// only where bytes go into or come out of the controller or a file.

#include <string>
#include <string_view>

namespace cp1251 {

// UTF-8 text to cp1251 bytes. A character that code page 1251 cannot hold
// becomes '?'; malformed UTF-8 bytes become '?' as well.
std::string FromUtf8(std::string_view utf8);

// cp1251 bytes to UTF-8 text. Every byte maps to a character (0x98, unused in
// the code page, maps to U+FFFD).
std::string ToUtf8(std::string_view bytes);

} // namespace cp1251
