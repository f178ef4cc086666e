#pragma once
// The frame of the controller link. A request or a reply is a payload of
// bytes plus one checksum byte (the two's complement of the XOR of the
// payload). In the text form each byte travels as two upper-case hexadecimal
// digits, high nibble first, and the frame ends with a carriage return; the
// fast mode of the voice transfer sends the same bytes raw, without the
// digits and without the carriage return.

#include "common/hex.h"

#include <cstddef>
#include <cstdint>

namespace gktlink {

// Command codes: the high nibble tells read (0) from write (1), the low
// nibble names the memory.
enum Command : uint8_t {
    kCmdReadMemory1 = 0x01,
    kCmdReadMemory2 = 0x02,
    kCmdWriteMemory1 = 0x11,
    kCmdWriteMemory2 = 0x12,
    kCmdIdentify = 0x21,
    kCmdRegister = 0x30,
    kCmdSetClock = 0x31,
    kCmdReadClock = 0x32,
    kCmdReadInput = 0x34,
    kCmdReadKey = 0x35,
    kCmdEndProgramming = 0x36,
};

// Chunk limits of the memory commands.
constexpr size_t kMaxReadChunk = 255;
constexpr size_t kMaxWrite1Chunk = 14;
constexpr size_t kMaxWrite2Chunk = 13;

// Buffer sizes for the largest frame: a 255-byte read of memory 2 answers
// with 5 header bytes, 255 data bytes and the checksum, 523 characters.
constexpr size_t kMaxFrameBytes = 5 + kMaxReadChunk + 1; // 261
constexpr size_t kMaxFrameText = 2 * kMaxFrameBytes + 1; // 523

// Reply lengths in characters, carriage return included.
constexpr size_t kIdentifyReplyLength = 23;
constexpr size_t ReadMemory1ReplyLength(size_t n) {
    return 2 * n + 11;
}
constexpr size_t ReadMemory2ReplyLength(size_t n) {
    return 2 * n + 13;
}
constexpr size_t kWriteMemory1ReplyLength = 13;
constexpr size_t kWriteMemory2ReplyLength = 15;

// Nibble to character and back (common/hex.h); a reply in lower case
// decodes to other bytes and so fails its checksum.
using hex::HexDigit;
using hex::HexValue;
// Two's complement of the XOR of count bytes; 0 for no bytes.
uint8_t LinkChecksum(const uint8_t* bytes, size_t count);
// Writes 2 * count digits and a carriage return to text (which must hold
// 2 * count + 1 characters) and returns that length. The caller appends the
// checksum to the payload first.
size_t LinkEncode(const uint8_t* bytes, size_t count, char* text);
// Decodes the first length - 1 characters pairwise (the last one, the
// carriage return, is not looked at) into (length - 1) / 2 bytes and returns
// that count. bytes must hold (length - 1) / 2 bytes.
size_t LinkDecode(const char* text, size_t length, uint8_t* bytes);

// Builds a text request: payload, its checksum, encoded. Returns the length
// of the text (2 * (count + 1) + 1); text must hold that many characters.
size_t BuildRequest(const uint8_t* payload, size_t count, char* text);

// Fast mode of memory 2 (voice memory). "FPRG\r" switches the controller
// into it; then raw frames travel at 115200 baud.
constexpr char kFastModeRequest[] = "FPRG\r";
constexpr size_t kFastModeRequestLength = 5;
constexpr size_t kMaxRawChunk = 240;
constexpr size_t kMaxRawFrame = kMaxRawChunk + 6; // 246
constexpr size_t kRawWriteReplyLength = 7;
constexpr size_t RawReadReplyLength(size_t n) {
    return n + 6;
}

// 0x12, address (3 bytes, low first), n, n data bytes, checksum: n + 6 bytes.
// frame must hold n + 6 bytes; n is 1 to 240.
size_t BuildRawWrite2(uint8_t* frame, uint32_t address, const uint8_t* data, size_t n);
// 0x02, address (3 bytes, low first), n, checksum: 6 bytes.
size_t BuildRawRead2(uint8_t* frame, uint32_t address, size_t n);
// The write reply is good when exactly 7 bytes came, the checksum is right,
// the code, address and count echo the request and the status is 0.
bool RawWriteReplyGood(const uint8_t* reply, size_t received, uint32_t address, size_t n);
// The read reply is good when exactly n + 6 bytes came, the checksum is right
// and the code, address and count echo the request; its data starts at
// reply + 5.
bool RawReadReplyGood(const uint8_t* reply, size_t received, uint32_t address, size_t n);

} // namespace gktlink
