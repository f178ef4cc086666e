// The frame functions and the raw fast-mode frames.

#include "link/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gktlink;

namespace {

// Builds the request text into a buffer of kMaxFrameText characters and keeps only the n
// characters BuildRequest reports, so the payload must be small enough for its text to fit that
// buffer.
std::string Encode(std::vector<uint8_t> payload) {
    char text[kMaxFrameText];
    const size_t n = BuildRequest(payload.data(), payload.size(), text);
    return std::string(text, n);
}

} // namespace

// HexDigit gives upper-case digits only, and HexValue reads anything outside 0-9 and A-F as 0,
// including lower case.
TEST(Frame, HexDigitAndValue) {
    EXPECT_EQ(HexDigit(0), '0');
    EXPECT_EQ(HexDigit(9), '9');
    EXPECT_EQ(HexDigit(10), 'A');
    EXPECT_EQ(HexDigit(15), 'F');
    EXPECT_EQ(HexDigit(0x3C), 'C'); // only the low four bits count
    for (unsigned v = 0; v < 16; ++v)
        EXPECT_EQ(HexValue(HexDigit(v)), v);
    for (char c : std::string("abcdefgG \r\x7F"))
        EXPECT_EQ(HexValue(c), 0) << c;
}

TEST(Frame, ChecksumTable) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t checksum;
    };
    // Each expected value is 0x100 minus the XOR of the bytes, cut to a byte: {0x21} gives
    // 0x100-0x21 = 0xDF, and the empty list gives 0x100, which becomes 0x00.
    const Case cases[] = {
        {{}, 0x00},
        {{0x21}, 0xDF},
        {{0x36}, 0xCA},
        {{0x00}, 0x00},
        {{0x01, 0x00, 0x01, 0xFF}, 0x01}, // XOR 0xFF
        {{0x12, 0x34, 0x56}, uint8_t(0x100 - (0x12 ^ 0x34 ^ 0x56))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkChecksum(c.bytes.data(), c.bytes.size()), c.checksum);
        // XOR of the payload and its checksum plus... the defining property:
        uint8_t x = 0;
        for (uint8_t b : c.bytes)
            x ^= b;
        // The check is mod 256: for {0x21}, 0x21 + 0xDF = 0x100, which as a byte is 0.
        EXPECT_EQ(uint8_t(x + c.checksum), 0);
    }
}

// Each payload byte becomes two upper-case hex digits, then the checksum's two digits, then '\r':
// 0x30 gives "30", then 0x100-0x30 = 0xD0 gives "D0".
TEST(Frame, EncodeTable) {
    EXPECT_EQ(Encode({0x21}), "21DF\r");
    EXPECT_EQ(Encode({0x36}), "36CA\r");
    EXPECT_EQ(Encode({0x30}), "30D0\r");
    EXPECT_EQ(Encode({0x32}), "32CE\r");
    EXPECT_EQ(Encode({0x35}), "35CB\r");
    const std::string read1 = Encode({0x01, 0x00, 0x01, 0xFF});
    // The XOR of the four bytes is 0xFF, so the checksum is 0x01, and 10 digits plus '\r' make 11
    // characters.
    EXPECT_EQ(read1, "010001FF01\r");
    EXPECT_EQ(read1.size(), 11u);
    // A payload of n bytes travels as 2(n+1)+1 characters.
    EXPECT_EQ(Encode(std::vector<uint8_t>(18, 0xAB)).size(), 39u);

    // LinkEncode adds no checksum of its own: it writes the bytes it gets as hex and then '\r', so
    // 2 bytes take 5 characters.
    const uint8_t bytes[] = {0x21, 0xDF};
    char text[5];
    EXPECT_EQ(LinkEncode(bytes, 2, text), 5u);
    EXPECT_EQ(std::string(text, 5), "21DF\r");
}

TEST(Frame, DecodeLooksOnlyAtPairsBeforeTheTerminator) {
    uint8_t bytes[4] = {};
    EXPECT_EQ(LinkDecode("21DF\r", 5, bytes), 2u);
    EXPECT_EQ(bytes[0], 0x21);
    EXPECT_EQ(bytes[1], 0xDF);
    // Lower-case digits count as 0, so such a reply fails its checksum.
    EXPECT_EQ(LinkDecode("21df\r", 5, bytes), 2u);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_NE(bytes[1], LinkChecksum(bytes, 1));
    // The last character is never looked at.
    EXPECT_EQ(LinkDecode("21DFX", 5, bytes), 2u);
    EXPECT_EQ(bytes[1], 0xDF);
    EXPECT_EQ(LinkDecode("", 0, bytes), 0u);
}

// The largest read reply, for 255 bytes, exactly fills kMaxFrameText. Each data byte adds two
// characters: 13 + 254·2 = 521. A ReadMemory2 reply is two characters longer than a ReadMemory1
// reply.
TEST(Frame, BufferSizesHoldTheLargestReply) {
    EXPECT_EQ(ReadMemory2ReplyLength(255), 523u);
    EXPECT_EQ(ReadMemory1ReplyLength(255), 521u);
    EXPECT_EQ(kMaxFrameText, 523u);
    EXPECT_EQ(ReadMemory1ReplyLength(1), 13u);
}

TEST(RawFrame, WriteAndReadFramesOfTheFastMode) {
    uint8_t data[kMaxRawChunk];
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = uint8_t(i);
    uint8_t frame[kMaxRawFrame];
    // The last chunk of the voice image: 128 bytes at 540,544.
    ASSERT_EQ(BuildRawWrite2(frame, 540544, data, 128), 134u);
    EXPECT_EQ(frame[0], 0x12);
    EXPECT_EQ(frame[1], 0x80);
    EXPECT_EQ(frame[2], 0x3F);
    EXPECT_EQ(frame[3], 0x08);
    EXPECT_EQ(frame[4], 128);
    EXPECT_EQ(frame[5], 0);
    EXPECT_EQ(frame[133], LinkChecksum(frame, 133));
    EXPECT_EQ(BuildRawWrite2(frame, 1024, data, 240), 246u);

    // A read frame carries no data, so it is 5 header bytes plus the checksum; 1024 is 0x000400.
    ASSERT_EQ(BuildRawRead2(frame, 1024, 240), 6u);
    const uint8_t expect[] = {0x02, 0x00, 0x04, 0x00, 240};
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + 5), std::vector<uint8_t>(expect, expect + 5));
    EXPECT_EQ(frame[5], LinkChecksum(frame, 5));
}

TEST(RawFrame, ReplyChecks) {
    // A write reply echoes the command, address and count, then a status byte that must be 0, then
    // the checksum over the first six bytes.
    uint8_t reply[7] = {0x12, 0x00, 0x04, 0x00, 240, 0};
    reply[6] = LinkChecksum(reply, 6);
    EXPECT_TRUE(RawWriteReplyGood(reply, 7, 1024, 240));
    EXPECT_FALSE(RawWriteReplyGood(reply, 6, 1024, 240)); // short
    EXPECT_FALSE(RawWriteReplyGood(reply, 7, 1025, 240)); // address
    EXPECT_FALSE(RawWriteReplyGood(reply, 7, 1024, 239)); // count
    reply[5] = 3;                                         // refused, checksum fixed
    reply[6] = LinkChecksum(reply, 6);
    EXPECT_FALSE(RawWriteReplyGood(reply, 7, 1024, 240));
    reply[5] = 0;
    reply[6] = uint8_t(LinkChecksum(reply, 6) ^ 1); // checksum
    EXPECT_FALSE(RawWriteReplyGood(reply, 7, 1024, 240));

    uint8_t read[8] = {0x02, 0x10, 0x00, 0x00, 2, 0xAA, 0x55};
    read[7] = LinkChecksum(read, 7);
    EXPECT_TRUE(RawReadReplyGood(read, 8, 16, 2));
    EXPECT_FALSE(RawReadReplyGood(read, 7, 16, 2));
    // A read reply must echo the read command 0x02, even when its checksum is correct.
    read[0] = 0x12;
    read[7] = LinkChecksum(read, 7);
    EXPECT_FALSE(RawReadReplyGood(read, 8, 16, 2));
}
