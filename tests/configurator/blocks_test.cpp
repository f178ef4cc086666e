// The layout table, the block operations and the factory defaults.

#include "configurator/core/block.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/exteeprom.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

using namespace config;

// Walks every record of every field and marks the bits it takes in a per-block map of byte masks.
// Any bit claimed twice fails, and so does a field that runs past the end of its block, so a new
// field cannot silently overlap an existing one.
TEST(Layout, FieldsStayInsideTheirBlocksAndNeverOverlap) {
    // FieldDefOf() looks a field up by its identifier as an index.
    ASSERT_EQ(Fields().size(), size_t(FieldId::Count));
    // Entry i must carry identifier i, because a lookup by identifier as an index would otherwise
    // return another field's definition.
    for (size_t i = 0; i < Fields().size(); ++i)
        ASSERT_EQ(Fields()[i].id, FieldId(i)) << Fields()[i].name;
    std::map<BlockKind, std::array<uint8_t, kBlockSize>> used; // bit masks per byte
    for (const FieldDef& d : Fields()) {
        for (int r = 0; r < RecordCount(d.id); ++r) {
            const int at = ByteOffset(d.id, r);
            ASSERT_GE(at, 0);
            // A field of up to 8 bits must lie inside one byte. Its mask is the width's low bits
            // shifted to its position: width 3 at bit 4 gives ((1 << 3) - 1) << 4 = 0x70.
            if (d.width <= 8) {
                ASSERT_LE(d.bit + d.width, 8) << d.name;
                ASSERT_LT(at, int(kBlockSize)) << d.name;
                const uint8_t mask = uint8_t(((1u << d.width) - 1u) << d.bit);
                EXPECT_EQ(used[d.block][size_t(at)] & mask, 0) << d.name << " record " << r;
                used[d.block][size_t(at)] |= mask;
            } else {
                // Wider fields must be whole bytes and are marked 0xFF byte by byte, so no other
                // field may share any bit of them.
                ASSERT_EQ(d.width % 8, 0) << d.name;
                ASSERT_LE(at + d.width / 8, int(kBlockSize)) << d.name;
                for (int k = 0; k < d.width / 8; ++k) {
                    EXPECT_EQ(used[d.block][size_t(at + k)], 0) << d.name << " record " << r;
                    used[d.block][size_t(at + k)] = 0xFF;
                }
            }
        }
    }
    // Spot checks against the block layouts.
    EXPECT_EQ(ByteOffset(FieldId::UpperBound, 7), 7 * 7 + 6);
    EXPECT_EQ(ByteOffset(FieldId::Inverted, 6), 56 + 12 + 1);
    EXPECT_EQ(ByteOffset(FieldId::TestPeriod, 3), 102 + 6);
    // In the names block, input records are 24 bytes with the passive state name at +16, and
    // output names are 8 bytes each from 192, so output 6 is at 240.
    EXPECT_EQ(ByteOffset(FieldId::PassiveStateName, 7), 24 * 7 + 16);
    EXPECT_EQ(ByteOffset(FieldId::OutputName, 6), 192 + 48);
    // Connection records are 15 bytes with the SMS wait time at +14. Key records are 16 bytes with
    // the user name at +8.
    EXPECT_EQ(ByteOffset(FieldId::SmsWaitTime, 7), 15 * 7 + 14);
    EXPECT_EQ(ByteOffset(FieldId::UserName, 15), 16 * 15 + 8);
    // Unused areas: settings 110..255, names 248..255, connections 120..255,
    // and the unused bits of settings bytes 70, 99, 100, 101 + 2i and output byte 1.
    for (int i = 110; i < 256; ++i)
        EXPECT_FALSE(ByteCovered(BlockKind::Settings, i)) << i;
    for (int i = 248; i < 256; ++i)
        EXPECT_FALSE(ByteCovered(BlockKind::Names, i)) << i;
    for (int i = 120; i < 256; ++i)
        EXPECT_FALSE(ByteCovered(BlockKind::Connections, i)) << i;
    // For partly used bytes the expected masks name the owned bits. 0x1F means only the low five
    // bits of byte 70 belong to fields, and its top three bits must be left alone.
    EXPECT_EQ(used[BlockKind::Settings][70], 0x1F);
    EXPECT_EQ(used[BlockKind::Settings][99], 0x01);
    EXPECT_EQ(used[BlockKind::Settings][100], 0x07);
    EXPECT_EQ(used[BlockKind::Settings][101], 0x3F);
    EXPECT_EQ(used[BlockKind::Settings][57], 0x0F);
    EXPECT_EQ(used[BlockKind::Connections][13], 0x7F);
    // CoveredBits must report exactly the masks built above for all four blocks, so it cannot
    // drift apart from the field table.
    for (BlockKind b : {BlockKind::Settings, BlockKind::Names, BlockKind::Connections, BlockKind::Keys})
        for (int i = 0; i < int(kBlockSize); ++i)
            EXPECT_EQ(CoveredBits(b, i), used[b][size_t(i)]) << BlockName(b) << " byte " << i;
}

TEST(Layout, SetBitsChangesOnlyTheField) {
    SettingsBlock b;
    Clear(b);
    Set(b, FieldId::ActiveLevel, 5, 2); // input 3, byte 14 bits 4-6
    // Clear sets every bit to 1. Writing 5 (binary 101) into bits 4 to 6 clears only bit 5, giving
    // 0xDF.
    EXPECT_EQ(b[14], 0xDF);
    Set(b, FieldId::ActiveLevel, 0xFF, 2); // masked to the width
    // 0xFF masked to three bits is 7, so all three bits are 1 again and the byte returns to 0xFF.
    EXPECT_EQ(b[14], 0xFF);
    Set(b, FieldId::DialPriority, 2);
    // Only the DialPriority bits change. The rest of byte 70 keeps the 1s from Clear, and the
    // value reads back unchanged.
    EXPECT_EQ(b[70], 0xF7);
    EXPECT_EQ(Get(b, FieldId::DialPriority), 2u);
}

TEST(Layout, OnlineTimeListMapping) {
    struct Case {
        unsigned code;
        int index;
    };
    // Codes 1 to 60 map to index code + 1 (30 gives 31), code 61 to index 1 and code 0 to index 0.
    // Codes 62 and 63 give -1, meaning no list entry. The reverse mapping is checked only where an
    // index exists.
    for (const Case& c : std::vector<Case>{{0, 0}, {61, 1}, {1, 2}, {30, 31}, {60, 61}, {62, -1}, {63, -1}}) {
        EXPECT_EQ(OnlineTimeIndex(c.code), c.index) << c.code;
        if (c.index >= 0) {
            EXPECT_EQ(OnlineTimeCode(c.index), c.code);
        }
    }
    // The reverse mapping of -1 is code 62.
    EXPECT_EQ(OnlineTimeCode(-1), 62u);
    // The list has one entry for each index 0 to 61.
    ASSERT_EQ(items::OnlineTime().size(), 62u);
    EXPECT_EQ(items::OnlineTime()[2], "1 Сек.");
    EXPECT_EQ(items::OnlineTime()[61], "60 Сек.");
    EXPECT_EQ(items::WaitTime()[15], "16 Мин.");
    EXPECT_EQ(items::PowerAverageTime()[7], "256 Сек.");
    EXPECT_EQ(items::PowerInterval()[0], "2 Мин.");
}

// The factory settings block, byte for byte, after a Clear.
std::array<uint8_t, 256> FactorySettings() {
    // The block starts from all 0xFF, so every byte not set below must stay as Clear left it. That
    // includes bytes 110 to 255, which no field covers.
    std::array<uint8_t, 256> e;
    e.fill(0xFF);
    // Eight 7-byte input records, each five zero bytes followed by 0x55 and 0xAA.
    for (int k = 0; k < 8; ++k) {
        std::memset(&e[size_t(7 * k)], 0, 5);
        e[size_t(7 * k + 5)] = 0x55;
        e[size_t(7 * k + 6)] = 0xAA;
    }
    // Seven 2-byte output records starting at byte 56.
    for (int j = 0; j < 7; ++j) {
        e[size_t(56 + 2 * j)] = 0x00;
        e[size_t(57 + 2 * j)] = 0xF0;
    }
    // Byte 70 is 0xE7. Its three uncovered top bits keep the 1s from Clear, and the low five
    // covered bits hold 7.
    e[70] = 0xE7;
    e[71] = 0x59;
    e[72] = 0x17;
    std::memcpy(&e[73], "TOLVEKRA", 8);
    e[81] = 0x37; // then 0xFF 0xFF 0xFF; SMS centre 85..93 all 0xFF
    e[94] = 0xCB;
    e[95] = 0x94;
    e[96] = e[97] = e[98] = 0;
    e[99] = 0xFF;
    e[100] = 0xFC;
    // Four 2-byte records at bytes 101 to 108. In 0xC0 the two uncovered top bits are still 1 and
    // the six covered bits are set to 0.
    for (int i = 0; i < 4; ++i) {
        e[size_t(101 + 2 * i)] = 0xC0;
        e[size_t(102 + 2 * i)] = 0x00;
    }
    e[109] = 0;
    return e;
}

TEST(Defaults, SettingsBlockAfterClear) {
    SettingsBlock b;
    Clear(b);
    Eeprom::SetDefaults(b);
    EXPECT_EQ(b.bytes, FactorySettings());
    // The getters read back what SetDefaults wrote. The DTMF password 5917 is bytes 71 and 72
    // (0x59 0x17), and the PIN 37 is byte 81 (0x37) followed by 0xFF bytes, two digits to a byte.
    // An SMS centre of all 0xFF reads as empty.
    EXPECT_EQ(Eeprom::GetSmsPassword(b), "TOLVEKRA");
    EXPECT_EQ(Eeprom::GetPin(b), "37");
    EXPECT_EQ(Eeprom::GetDtmfPassword(b), "5917");
    EXPECT_EQ(Eeprom::GetSmsCentre(b), "");
}

TEST(Defaults, SettingsBlockKeepsWhatIsNotDefaulted) {
    SettingsBlock b;
    // The i * 7 + 3 pattern makes bytes differ from their neighbours and from the defaults.
    // SetDefaults must then visibly keep every bit that no field owns.
    for (size_t i = 0; i < kBlockSize; ++i)
        b[i] = uint8_t(i * 7 + 3);
    const SettingsBlock before = b;
    Eeprom::SetDefaults(b);
    for (int i = 110; i < 256; ++i)
        EXPECT_EQ(b[size_t(i)], before[size_t(i)]) << i;
    EXPECT_EQ(b[57] & 0xF0, before[57] & 0xF0); // output byte 1, bits 4-7
    EXPECT_EQ(b[70] & 0xE0, before[70] & 0xE0);
    EXPECT_EQ(b[99] & 0xFE, before[99] & 0xFE);
    EXPECT_EQ(b[100] & 0xF8, before[100] & 0xF8);
    EXPECT_EQ(b[103] & 0xC0, before[103] & 0xC0);
    EXPECT_EQ(b[104], 0); // the whole hour byte
}

TEST(Defaults, NamesConnectionsAndKeys) {
    NamesBlock n;
    Clear(n);
    n.bytes.fill(0x77);
    Exteeprom::SetDefaults(n);
    // Each 24-byte input record holds three NUL-padded 8-byte texts: the input name, then the two
    // state names.
    EXPECT_EQ(std::memcmp(n.data(), "SENSOR1\0ON\0\0\0\0\0\0OFF\0\0\0\0\0", 24), 0);
    // Output names are 8 bytes each from byte 192. After two RELE names the OUT names begin, so
    // output record 6 reads OUT5.
    EXPECT_EQ(std::memcmp(n.data() + 192, "RELE1\0\0\0RELE2\0\0\0OUT1\0\0\0\0", 24), 0);
    EXPECT_EQ(Exteeprom::GetInputName(n, 7), "SENSOR8");
    EXPECT_EQ(Exteeprom::GetOutputName(n, 6), "OUT5");
    // Unlike the settings block, the names block's uncovered tail 248 to 255 is set to zero rather
    // than kept.
    for (int i = 248; i < 256; ++i)
        EXPECT_EQ(n[size_t(i)], 0);

    ConnectionsBlock c;
    c.bytes.fill(0x55);
    Modemeeprom::SetDefaults(c);
    // After defaults, every 15-byte connection record holds the same bytes, and with them each
    // phone reads as +7.
    const std::array<uint8_t, 15> record{0xA7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0,    0,    0,    0,    0,    0xFF};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(std::memcmp(c.data() + 15 * k, record.data(), 15), 0) << k;
        EXPECT_EQ(Modemeeprom::GetPhone(c, k), "+7");
    }
    // The uncovered tail of the connections block is zeroed as well.
    for (int i = 120; i < 256; ++i)
        EXPECT_EQ(c[size_t(i)], 0);

    KeysBlock keys;
    keys.bytes.fill(0x12);
    // Key defaults are all zero, whatever the block held before.
    Toucheeprom::SetDefaults(keys);
    for (uint8_t v : keys.bytes)
        EXPECT_EQ(v, 0);
}

TEST(Blocks, ClearAssignEquals) {
    ConfigImage image;
    // The blocks clear to different fill bytes: settings to 0xFF and names to 0.
    ClearAll(image);
    for (uint8_t v : image.settings.bytes)
        EXPECT_EQ(v, 0xFF);
    for (uint8_t v : image.names.bytes)
        EXPECT_EQ(v, 0);
    // A cleared settings block shows empty digit fields.
    EXPECT_EQ(Eeprom::GetPin(image.settings), "");
    EXPECT_EQ(Eeprom::GetSmsCentre(image.settings), "");

    SettingsBlock a = image.settings, b;
    Clear(b);
    EXPECT_TRUE(Equals(a, b));
    Set(b, FieldId::ControllerOwnedByte, 0);
    EXPECT_FALSE(Equals(a, b)); // a plain byte comparison
    // Assign copies b into a, so the raw comparison holds again.
    Assign(a, b);
    EXPECT_TRUE(Equals(a, b));
}

TEST(Keys, CodesTable) {
    struct Case {
        const char* text;
        std::array<uint8_t, 8> code;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"019E55210B701CA5", {0x01, 0x9E, 0x55, 0x21, 0x0B, 0x70, 0x1C, 0xA5}, "019E55210B701CA5"},
        {"                ", {0, 0, 0, 0, 0, 0, 0, 0}, "                "},
        {"ab12345678901234", {0x00, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34}, "0012345678901234"},
        {"12AB            ", {0x12, 0xAB, 0, 0, 0, 0, 0, 0}, "12AB000000000000"},
        {"12AB", {0x12, 0xAB, 0, 0, 0, 0, 0, 0}, "12AB000000000000"},
        {"FFFFFFFFFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "                "},
    };
    // Each text goes into key record 3, whose 8 code bytes start at 16 × 3 = 48. Spaces give zero
    // bytes. A short text is padded with zero digits. A pair that is not uppercase hex ("ab")
    // gives 0x00. Both all-zero and all-0xFF codes are shown as 16 spaces.
    for (const Case& c : cases) {
        KeysBlock k;
        Clear(k);
        Toucheeprom::SetKeyCode(k, 3, c.text);
        EXPECT_EQ(std::memcmp(k.data() + 48, c.code.data(), 8), 0) << c.text;
        EXPECT_EQ(Toucheeprom::GetKeyCode(k, 3), c.shown) << c.text;
    }
    KeysBlock k;
    Clear(k);
    // The name lands at byte 8 of record 15 (16 × 15 + 8 = 248), and each Cyrillic letter takes
    // one byte.
    Toucheeprom::SetUserName(k, 15, "Иванов");
    EXPECT_EQ(Toucheeprom::GetUserName(k, 15), "Иванов");
    EXPECT_EQ(k[16 * 15 + 8], 0xC8);
}
