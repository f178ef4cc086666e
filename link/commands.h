#pragma once
// Request builders and reply parsers of the identification and of the page
// services: pure functions, text frames in, parsed records or a reply error
// out. The memory commands, with their chunking, are in exchange.h.
//
//   0x21 identification   -> 0x21, state code, firmware identifier (8 bytes)
//   0x11 send PIN         -> write memory 1 at 0x0051, 4 bytes; echo and status
//   0x30 registration     -> 0x30
//   0x31 set clock        -> 0x31, year, month, day, hour, minute
//   0x32 read clock       -> 0x31, year, month, day, hour, minute
//   0x34 input value      -> 0x34, input number, value
//   0x35 presented key    -> 0x35, key flag, key code (8 bytes)

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gktlink {

// Why a reply was not taken, in the order the checks run.
enum class ReplyError : uint8_t {
    None,
    Length,           // fewer characters than the reply has
    NoCarriageReturn, // the right count, but the last one is no carriage return
    Checksum,         // the last decoded byte is not the checksum of the others
    Code,             // decoded byte 0 is not the reply's code
    Echo,             // an echoed field (address, count, input number) differs
};

// Length and carriage return: the reply was cut short or garbled on the line.
constexpr bool IsLineError(ReplyError e) {
    return e == ReplyError::Length || e == ReplyError::NoCarriageReturn;
}

template <typename T> struct Parsed {
    ReplyError error = ReplyError::None;
    T value{};
    bool Ok() const { return error == ReplyError::None; }
};

// Reply lengths in characters, carriage return included; request texts are
// at most kMaxServiceRequest characters.
constexpr size_t kPinReplyLength = 13;
constexpr size_t kRegisterReplyLength = 5;
constexpr size_t kClockReplyLength = 15;
constexpr size_t kInputReplyLength = 9;
constexpr size_t kKeyReplyLength = 23;
constexpr size_t kMaxServiceRequest = 19;

// The general checks every reply of expected characters goes through:
// length, carriage return, checksum, reply code. bytes receives the decoded
// bytes ((expected - 1) / 2 of them) when the length checks pass.
ReplyError CheckReply(const char* reply, size_t received, size_t expected, uint8_t code, uint8_t* bytes);

// Identification.
struct IdentifyReply {
    uint8_t state = 0;    // controller state code
    std::string firmware; // the 8 identifier bytes as they came (cp1251)
};
size_t BuildIdentifyRequest(char* text); // "21DF\r"
Parsed<IdentifyReply> ParseIdentifyReply(const char* reply, size_t received);
// An exact, case-sensitive comparison of the 8 characters with each accepted
// identifier (a leading blank is part of it).
bool IsAcceptedFirmware(std::span<const std::string_view> accepted, std::string_view firmware);
// The identifier for the user: cp1251 to UTF-8, each character that cannot
// be shown (a control character, NUL included) as one U+FFFD, so every text
// built from it stays whole.
std::string ShowableIdentifier(std::string_view firmware);

// Send PIN: the 4 bytes of the settings block's PIN field into memory 1 at
// 0x0051. The reply must echo the address and the count; its status byte is
// not looked at.
constexpr uint16_t kPinAddress = 0x0051;
size_t BuildSendPinRequest(const std::array<uint8_t, 4>& pin, char* text);
ReplyError ParsePinReply(const char* reply, size_t received);

// Try network registration.
size_t BuildRegisterRequest(char* text); // "30D0\r"
ReplyError ParseRegisterReply(const char* reply, size_t received);

// Controller clock: plain binary numbers, the year's last two digits; no
// seconds. Both clock requests are answered with code 0x31.
struct ClockFields {
    uint8_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    bool operator==(const ClockFields&) const = default;
};
size_t BuildSetClockRequest(const ClockFields& clock, char* text);
size_t BuildReadClockRequest(char* text); // "32CE\r"
Parsed<ClockFields> ParseClockReply(const char* reply, size_t received);

// Input value: input 0 (input 1) to 7 (input 8); the value is a raw byte.
size_t BuildReadInputRequest(uint8_t input, char* text);
Parsed<uint8_t> ParseInputReply(const char* reply, size_t received, uint8_t input);

// Presented Touch Memory key.
struct KeyReply {
    bool presented = false; // the key flag was not 0
    std::array<uint8_t, 8> code{};
};
size_t BuildReadKeyRequest(char* text); // "35CB\r"
Parsed<KeyReply> ParseKeyReply(const char* reply, size_t received);
// 16 upper-case hexadecimal digits, byte 0 first.
std::string KeyCodeText(const std::array<uint8_t, 8>& code);

} // namespace gktlink
