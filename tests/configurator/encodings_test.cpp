// Digit fields, text fields, test point times and cp1251 texts.

#include "common/cp1251.h"
#include "configurator/core/block.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/layout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace config;

namespace {
// Builds a byte vector from int literals; each int is converted to uint8_t.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}
} // namespace

// Each case encodes the text into a field of the given byte count, checks the bytes, then decodes
// them. Two digits go in each byte, high nibble first, and unused nibbles are 0xF. In a signed
// field a leading '+' or '-' becomes the nibble 0xA and decodes as '+'. The text is cut to 2 ×
// bytes characters before blanks are removed. For example "12 3456" into 2 bytes keeps "12 3",
// then "123", then 0x12 0x3F.
TEST(DigitField, EncodeAndDecodeTable) {
    struct Case {
        const char* text;
        size_t bytes;
        bool isSigned;
        std::vector<uint8_t> field;
        const char* decoded;
    };
    const std::vector<Case> cases = {
        {"+7916             ", 9, true, Bytes({0xA7, 0x91, 0x6F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         "+7916"},
        {"                  ", 9, true, std::vector<uint8_t>(9, 0xFF), ""},
        {"56 78   ", 4, false, Bytes({0x56, 0x78, 0xFF, 0xFF}), "5678"},
        {"-123", 2, true, Bytes({0xA1, 0x23}), "+123"},
        {"+123", 2, false, Bytes({0x01, 0x23}), "0123"}, // no sign in an unsigned field
        {"5917", 2, false, Bytes({0x59, 0x17}), "5917"},
        {"37      ", 4, false, Bytes({0x37, 0xFF, 0xFF, 0xFF}), "37"},
        {"1x3", 2, false, Bytes({0x10, 0x3F}), "103"},        // a non-digit gives 0
        {"123456789", 2, false, Bytes({0x12, 0x34}), "1234"}, // only the first 2n characters
        {"12 3456", 2, false, Bytes({0x12, 0x3F}), "123"},    // blanks removed after the cut
        {"", 2, false, Bytes({0xFF, 0xFF}), ""},
    };
    for (const Case& c : cases) {
        // The field starts as all zeros, so the expected 0xFF padding proves the encoder writes
        // every byte.
        std::vector<uint8_t> field(c.bytes, 0x00);
        EncodeDigits(field.data(), c.bytes, c.text, c.isSigned);
        EXPECT_EQ(field, c.field) << '"' << c.text << '"';
        EXPECT_EQ(DecodeDigits(field.data(), c.bytes, c.isSigned), c.decoded) << '"' << c.text << '"';
    }
}

TEST(DigitField, DecodeNibblesThatAreNeverWritten) {
    // 10 to 14 give "1"; a PIN whose first byte is 0x3C reads "31" and on.
    const auto pin = Bytes({0x3C, 0x45, 0xFF, 0xFF});
    EXPECT_EQ(DecodeDigits(pin.data(), 4, false), "3145");
    const auto signedA = Bytes({0xA1, 0xA2});
    EXPECT_EQ(DecodeDigits(signedA.data(), 2, true), "+112"); // 0xA only means "+" at position 0
    EXPECT_EQ(DecodeDigits(signedA.data(), 2, false), "1112");
    // Decoding stops at the first 0xF nibble even when later nibbles hold digits.
    const auto stopsAtF = Bytes({0x1F, 0x23});
    EXPECT_EQ(DecodeDigits(stopsAtF.data(), 2, false), "1");
}

TEST(TextField, WriteKeepsBytesAfterTheTerminator) {
    uint8_t field[8];
    // The field is 8 bytes. A shorter text is written with a NUL after it, and ReadText reads up
    // to that NUL or to the eighth byte.
    WriteText(field, "SENSOR1");
    EXPECT_EQ(ReadText(field), "SENSOR1");
    // Only 'A', 'B' and the NUL are written; the remaining bytes of "SENSOR1" stay in the field.
    WriteText(field, "AB");
    EXPECT_EQ(std::vector<uint8_t>(field, field + 8), Bytes({'A', 'B', 0, 'S', 'O', 'R', '1', 0}));
    EXPECT_EQ(ReadText(field), "AB");

    WriteText(field, "12345678"); // fills the field, no terminator
    EXPECT_EQ(std::vector<uint8_t>(field, field + 8), Bytes({'1', '2', '3', '4', '5', '6', '7', '8'}));
    EXPECT_EQ(ReadText(field), "12345678");
    WriteText(field, "ABCDEFGHIJ"); // a 9th character never reaches the block
    EXPECT_EQ(ReadText(field), "ABCDEFGH");
}

TEST(TextField, Cyrillic) {
    uint8_t field[8] = {};
    // UTF-8 input is stored as cp1251, one byte per character, followed by a NUL.
    WriteText(field, "Дверь");
    EXPECT_EQ(std::vector<uint8_t>(field, field + 6), Bytes({0xC4, 0xE2, 0xE5, 0xF0, 0xFC, 0x00}));
    EXPECT_EQ(ReadText(field), "Дверь");
    WriteText(field, "Ёж€"); // Ё, ж and the euro sign are all in the code page
    EXPECT_EQ(std::vector<uint8_t>(field, field + 4), Bytes({0xA8, 0xE6, 0x88, 0x00}));
    // Each character the code page lacks is stored as a single '?'.
    WriteText(field, "日本"); // characters outside the code page
    EXPECT_EQ(ReadText(field), "??");
}

TEST(Cp1251, RoundTripsEveryByte) {
    std::string all;
    // Byte 0 is left out, and so is 0x98 in the check below; every other byte must survive the
    // trip through UTF-8 unchanged.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    const std::string back = cp1251::FromUtf8(cp1251::ToUtf8(all));
    for (int b = 1; b < 256; ++b)
        if (b != 0x98) { // the one unused byte of the code page
            EXPECT_EQ(uint8_t(back[size_t(b - 1)]), b) << b;
        }
    EXPECT_EQ(cp1251::FromUtf8("\xD0"), "?"); // malformed UTF-8
    // Overlong forms of a NUL, "A" and "Я" are malformed, not those characters.
    EXPECT_EQ(cp1251::FromUtf8("\xC0\x80"), "??");
    EXPECT_EQ(cp1251::FromUtf8("\xC1\x81"), "??");
    EXPECT_EQ(cp1251::FromUtf8("\xE0\x90\xAF"), "???");
}

TEST(TestTime, SetTable) {
    struct Case {
        const char* text;
        bool result;
        unsigned hour, minute, period;
    };
    // A valid time clamps to 23:59, and '-' reads as the digit 0. For example "7-:--" reads as
    // 70:00, and the hour becomes 23. An all-blank or all-dash time returns false and zeroes hour,
    // minute and the period. Otherwise the preset period 5 is kept.
    const std::vector<Case> cases = {
        {"08:30", true, 8, 30, 5}, {"25:70", true, 23, 59, 5}, {"7-:--", true, 23, 0, 5},
        {"--:--", false, 0, 0, 0}, {"  :  ", false, 0, 0, 0},  {"-0:--", true, 0, 0, 5},
        {"00:00", true, 0, 0, 5},  {"--:-9", true, 0, 9, 5},
    };
    for (const Case& c : cases) {
        SettingsBlock b;
        Clear(b);
        Set(b, FieldId::TestPeriod, 5, 2);
        EXPECT_EQ(Eeprom::SetTestTime(b, 2, c.text), c.result) << c.text;
        EXPECT_EQ(Get(b, FieldId::TestHour, 2), c.hour) << c.text;
        EXPECT_EQ(Get(b, FieldId::TestMinute, 2), c.minute) << c.text;
        EXPECT_EQ(Get(b, FieldId::TestPeriod, 2), c.period) << c.text;
        // Bits 6-7 of the minute byte are never written.
        EXPECT_EQ(b[101 + 4] & 0xC0, 0xC0) << c.text;
    }
}

TEST(TestTime, GetRepairsAnInvalidPoint) {
    SettingsBlock b;
    Clear(b);
    Eeprom::SetDefaults(b);
    std::string text;
    Set(b, FieldId::TestHour, 7, 1);
    Set(b, FieldId::TestMinute, 5, 1);
    EXPECT_TRUE(Eeprom::GetTestTime(b, 1, text));
    EXPECT_EQ(text, "07:05");

    // Hour 31 is out of range, so record 3 holds an invalid point.
    Set(b, FieldId::TestHour, 31, 3);
    Set(b, FieldId::TestMinute, 10, 3);
    Set(b, FieldId::TestPeriod, 2, 3);
    EXPECT_EQ(Eeprom::TestTimeText(b, 3), "--:--"); // the const reading repairs nothing
    EXPECT_EQ(Get(b, FieldId::TestHour, 3), 31u);
    // Unlike TestTimeText, GetTestTime repairs the point: it returns false and zeroes the hour,
    // minute and period.
    EXPECT_FALSE(Eeprom::GetTestTime(b, 3, text));
    EXPECT_EQ(text, "--:--");
    EXPECT_EQ(Get(b, FieldId::TestHour, 3), 0u);
    EXPECT_EQ(Get(b, FieldId::TestMinute, 3), 0u);
    EXPECT_EQ(Get(b, FieldId::TestPeriod, 3), 0u);
}

TEST(SmsPassword, StoresWithoutBlanksThenNulThenFF) {
    SettingsBlock b;
    Clear(b);
    // The password occupies 8 settings bytes from offset 73. Blanks are dropped, then come a NUL
    // and 0xFF filler; an all-blank password leaves only the NUL at the first byte.
    Eeprom::SetSmsPassword(b, "ABC     ");
    EXPECT_EQ(std::vector<uint8_t>(b.data() + 73, b.data() + 81),
              Bytes({'A', 'B', 'C', 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Eeprom::GetSmsPassword(b), "ABC");
    Eeprom::SetSmsPassword(b, "A B C D ");
    EXPECT_EQ(Eeprom::GetSmsPassword(b), "ABCD");
    Eeprom::SetSmsPassword(b, "        ");
    EXPECT_EQ(b[73], 0);
    EXPECT_EQ(Eeprom::GetSmsPassword(b), "");
}
