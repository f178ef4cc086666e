/*
 * Builds the text requests and checks the replies of the identification and page services. Each
 * parser runs CheckReply first and reads fields only when it passes, decoding into a stack array
 * of (length - 1) / 2 bytes. No function keeps state.
 */
#include "link/commands.h"

#include "common/cp1251.h"
#include "common/hex.h"
#include "link/frame.h"

#include <algorithm>

namespace gktlink {

namespace {

// The initializer list's elements are contiguous, so begin() serves as the payload pointer; text
// must hold 2 * (size + 1) + 1 characters, 5 for a one-byte command.
size_t Request(std::initializer_list<uint8_t> payload, char* text) {
    return BuildRequest(payload.begin(), payload.size(), text);
}

// Decoded bytes of the longest service reply (the key reply, 11 bytes).
constexpr size_t kMaxReplyBytes = kKeyReplyLength / 2;

} // namespace

// The length is compared before anything is read, so reply[expected - 1] and the decoded bytes
// stay inside the caller's buffers; a zero expected is refused because expected - 1 would wrap.
ReplyError CheckReply(const char* reply, size_t received, size_t expected, uint8_t code, uint8_t* bytes) {
    if (expected == 0 || received != expected)
        return ReplyError::Length;
    if (reply[expected - 1] != '\r')
        return ReplyError::NoCarriageReturn;
    const size_t n = LinkDecode(reply, received, bytes);
    // With expected 1 or 2 no byte decodes, and that counts as a checksum error, as there is no
    // checksum to compare.
    if (n == 0 || bytes[n - 1] != LinkChecksum(bytes, n - 1))
        return ReplyError::Checksum;
    if (bytes[0] != code)
        return ReplyError::Code;
    return ReplyError::None;
}

size_t BuildIdentifyRequest(char* text) {
    return Request({kCmdIdentify}, text);
}

Parsed<IdentifyReply> ParseIdentifyReply(const char* reply, size_t received) {
    uint8_t bytes[kIdentifyReplyLength / 2];
    Parsed<IdentifyReply> p;
    p.error = CheckReply(reply, received, kIdentifyReplyLength, kCmdIdentify, bytes);
    if (p.Ok()) {
        p.value.state = bytes[1];
        // 23 characters decode to 11 bytes: code, state, the identifier at 2 to 9, checksum; the
        // identifier stays unconverted for IsAcceptedFirmware.
        p.value.firmware.assign(reinterpret_cast<const char*>(bytes + 2), 8);
    }
    return p;
}

bool IsAcceptedFirmware(std::span<const std::string_view> accepted, std::string_view firmware) {
    return std::find(accepted.begin(), accepted.end(), firmware) != accepted.end();
}

std::string ShowableIdentifier(std::string_view firmware) {
    static constexpr std::string_view kPlaceholder = "\xEF\xBF\xBD"; // U+FFFD
    std::string shown;
    for (char c : firmware) {
        const auto b = static_cast<unsigned char>(c);
        // Each byte is converted on its own, so a control byte never reaches the cp1251
        // conversion.
        if (b < 0x20 || b == 0x7F)
            shown += kPlaceholder;
        else
            shown += cp1251::ToUtf8(std::string_view(&c, 1));
    }
    return shown;
}

size_t BuildSendPinRequest(const std::array<uint8_t, 4>& pin, char* text) {
    // The address goes low byte first: 0x0051 gives 0x51, 0x00, then the count 4 and the 4 PIN
    // bytes.
    return Request({kCmdWriteMemory1, uint8_t(kPinAddress), uint8_t(kPinAddress >> 8), 4, pin[0], pin[1],
                    pin[2], pin[3]},
                   text);
}

ReplyError ParsePinReply(const char* reply, size_t received) {
    uint8_t bytes[kPinReplyLength / 2];
    const ReplyError e = CheckReply(reply, received, kPinReplyLength, kCmdWriteMemory1, bytes);
    if (e != ReplyError::None)
        return e;
    // The 6 decoded bytes are code, address low, address high, count, status, checksum.
    if (bytes[1] != uint8_t(kPinAddress) || bytes[2] != uint8_t(kPinAddress >> 8) || bytes[3] != 4)
        return ReplyError::Echo;
    return ReplyError::None;
}

size_t BuildRegisterRequest(char* text) {
    return Request({kCmdRegister}, text);
}

ReplyError ParseRegisterReply(const char* reply, size_t received) {
    uint8_t bytes[kRegisterReplyLength / 2];
    return CheckReply(reply, received, kRegisterReplyLength, kCmdRegister, bytes);
}

size_t BuildSetClockRequest(const ClockFields& c, char* text) {
    return Request({kCmdSetClock, c.year, c.month, c.day, c.hour, c.minute}, text);
}

size_t BuildReadClockRequest(char* text) {
    return Request({kCmdReadClock}, text);
}

Parsed<ClockFields> ParseClockReply(const char* reply, size_t received) {
    uint8_t b[kClockReplyLength / 2];
    Parsed<ClockFields> p;
    // The read-clock reply also carries 0x31, so one parser serves both requests.
    p.error = CheckReply(reply, received, kClockReplyLength, kCmdSetClock, b);
    if (p.Ok())
        p.value = {b[1], b[2], b[3], b[4], b[5]};
    return p;
}

size_t BuildReadInputRequest(uint8_t input, char* text) {
    return Request({kCmdReadInput, input}, text);
}

Parsed<uint8_t> ParseInputReply(const char* reply, size_t received, uint8_t input) {
    uint8_t b[kInputReplyLength / 2];
    Parsed<uint8_t> p;
    p.error = CheckReply(reply, received, kInputReplyLength, kCmdReadInput, b);
    // A reply for another input than the one asked is refused even when otherwise valid.
    if (p.Ok() && b[1] != input)
        p.error = ReplyError::Echo;
    if (p.Ok())
        p.value = b[2];
    return p;
}

size_t BuildReadKeyRequest(char* text) {
    return Request({kCmdReadKey}, text);
}

Parsed<KeyReply> ParseKeyReply(const char* reply, size_t received) {
    uint8_t b[kMaxReplyBytes];
    Parsed<KeyReply> p;
    p.error = CheckReply(reply, received, kKeyReplyLength, kCmdReadKey, b);
    if (p.Ok()) {
        p.value.presented = b[1] != 0;
        // Bytes 2 to 9 are the code; byte 10, the checksum, was already checked.
        std::copy(b + 2, b + 10, p.value.code.begin());
    }
    return p;
}

std::string KeyCodeText(const std::array<uint8_t, 8>& code) {
    return hex::Text(code.data(), code.size());
}

} // namespace gktlink
