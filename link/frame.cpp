/*
 * Implements the link frame: text frames through LinkEncode, LinkDecode and BuildRequest, and the
 * raw fast-mode frames of memory 2, which share a five-byte header of code, three address bytes
 * and count.
 */
#include "link/frame.h"

#include "common/checksum.h"

namespace gktlink {

uint8_t LinkChecksum(const uint8_t* bytes, size_t count) {
    return checksum::XorComplement(bytes, count);
}

size_t LinkEncode(const uint8_t* bytes, size_t count, char* text) {
    for (size_t i = 0; i < count; ++i) {
        // A byte 0x2F becomes '2' then 'F'.
        text[2 * i] = HexDigit(bytes[i] >> 4);
        text[2 * i + 1] = HexDigit(bytes[i]);
    }
    text[2 * count] = '\r';
    return 2 * count + 1;
}

size_t LinkDecode(const char* text, size_t length, uint8_t* bytes) {
    if (length == 0)
        return 0;
    // 23 characters give 11 bytes; with an even length one more character is left unread.
    const size_t count = (length - 1) / 2;
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
    return count;
}

size_t BuildRequest(const uint8_t* payload, size_t count, char* text) {
    // The payload is copied to append its checksum, so count must be at most kMaxFrameBytes - 1,
    // 260.
    uint8_t frame[kMaxFrameBytes];
    for (size_t i = 0; i < count; ++i)
        frame[i] = payload[i];
    frame[count] = LinkChecksum(payload, count);
    return LinkEncode(frame, count + 1, text);
}

namespace {

void PutHeader(uint8_t* frame, uint8_t code, uint32_t address, size_t n) {
    frame[0] = code;
    frame[1] = uint8_t(address);
    frame[2] = uint8_t(address >> 8);
    frame[3] = uint8_t(address >> 16);
    frame[4] = uint8_t(n);
}

bool HeaderEchoed(const uint8_t* reply, uint8_t code, uint32_t address, size_t n) {
    return reply[0] == code && reply[1] == uint8_t(address) && reply[2] == uint8_t(address >> 8) &&
           reply[3] == uint8_t(address >> 16) && reply[4] == uint8_t(n);
}

} // namespace

size_t BuildRawWrite2(uint8_t* frame, uint32_t address, const uint8_t* data, size_t n) {
    PutHeader(frame, kCmdWriteMemory2, address, n);
    for (size_t i = 0; i < n; ++i)
        frame[5 + i] = data[i];
    frame[5 + n] = LinkChecksum(frame, 5 + n);
    return n + 6;
}

size_t BuildRawRead2(uint8_t* frame, uint32_t address, size_t n) {
    PutHeader(frame, kCmdReadMemory2, address, n);
    frame[5] = LinkChecksum(frame, 5);
    return 6;
}

bool RawWriteReplyGood(const uint8_t* reply, size_t received, uint32_t address, size_t n) {
    // The length is checked first, so bytes are read only once the full 7 came: status at
    // reply[5], checksum at reply[6].
    return received == kRawWriteReplyLength && reply[6] == LinkChecksum(reply, 6) &&
           HeaderEchoed(reply, kCmdWriteMemory2, address, n) && reply[5] == 0;
}

bool RawReadReplyGood(const uint8_t* reply, size_t received, uint32_t address, size_t n) {
    const size_t length = RawReadReplyLength(n);
    return received == length && reply[length - 1] == LinkChecksum(reply, length - 1) &&
           HeaderEchoed(reply, kCmdReadMemory2, address, n);
}

} // namespace gktlink
