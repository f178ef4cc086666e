// The differences of two configuration images from the field table: fields
// with the values the pages show, bytes no field covers, the page of each
// row, and taking the other image's values.

#include "configurator/core/difference.h"

#include "configurator/core/captions.h"
#include "configurator/core/exteeprom.h"
#include "configurator/core/fieldtext.h"
#include "configurator/core/pagetable.h"
#include "tests/support/configimages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using config::FieldId;

using testsupport::FactoryImage;

// The first byte of a block no field touches.
int UncoveredByte(config::BlockKind k) {
    // Returns the first byte whose covered-bit mask is zero, or -1 when every byte has some field
    // bits.
    for (int i = 0; i < int(config::kBlockSize); ++i)
        if (config::CoveredBits(k, i) == 0)
            return i;
    return -1;
}

TEST(Differences, FieldsTextsAndUncoveredBytesWithTheirPages) {
    const config::ConfigImage here = FactoryImage();
    config::ConfigImage there = here;
    config::Set(there.settings, FieldId::AverageTime, 3, 2);  // Input3
    Exteeprom::SetInputName(there.names, 4, "Дверь");         // Input5, a text field
    config::Set(there.connections, FieldId::DialCount, 2, 7); // Connection8
    config::Set(there.settings, FieldId::PowerFailMessage,
                1 - config::Get(here.settings, FieldId::PowerFailMessage)); // the power page
    const int free = UncoveredByte(config::BlockKind::Settings);
    ASSERT_GE(free, 0);
    // XOR with 0x81 flips the top and bottom bits, so the uncovered byte is sure to differ.
    there.settings[size_t(free)] ^= 0x81;

    const auto rows = config::Differences(here, there);
    // Four field rows plus one row for the uncovered byte.
    ASSERT_EQ(rows.size(), 5u);
    struct Expect {
        const char* name;
        int page;
    };
    // Input pages are 14 plus the input index and connection pages are 2 plus the connection
    // index. The power page is looked up from the page table.
    const Expect expected[] = {
        {"settings.Input3.AverageTime", 14 + 2},
        {"settings.PowerFailMessage", config::FirstIndexOf(config::PagePanel::Power)},
        {"names.Input5.Name", 14 + 4},
        {"connections.Connection8.DialCount", 2 + 7},
    };
    for (const Expect& e : expected) {
        const auto it =
            std::find_if(rows.begin(), rows.end(), [&](const auto& d) { return d.name == e.name; });
        ASSERT_NE(it, rows.end()) << e.name;
        EXPECT_EQ(config::PageIndexOf(*it), e.page) << e.name;
        // a and b hold each image's value as shown, so a real change must show as different texts.
        EXPECT_NE(it->a, it->b) << e.name;
    }
    const auto text =
        std::find_if(rows.begin(), rows.end(), [](const auto& d) { return d.name == "names.Input5.Name"; });
    // Text values are shown in quotes.
    EXPECT_EQ(text->b, "\"Дверь\"");
    // The uncovered byte row comes last. It has no field and no page (-1), and shows its value as
    // 0x followed by two uppercase hex digits.
    const config::Difference& byte = rows.back();
    EXPECT_EQ(byte.name, "settings.byte[" + std::to_string(free) + "]");
    EXPECT_EQ(byte.field, nullptr);
    EXPECT_EQ(config::PageIndexOf(byte), -1);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", there.settings[size_t(free)]);
    EXPECT_EQ(byte.b, hex);

    // Only the blocks asked for are compared.
    config::DifferenceOptions onlyConnections;
    // The flag at index 2 alone selects the connections block, so the settings and names changes
    // are skipped.
    onlyConnections.blocks = {false, false, true, false};
    const auto some = config::Differences(here, there, onlyConnections);
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].name, "connections.Connection8.DialCount");
}

TEST(Differences, BytesAfterATextsEndAndTheControllersOwnByte) {
    const config::ConfigImage here = FactoryImage();
    config::ConfigImage there = here;
    Exteeprom::SetInputName(there.names, 0, "A");
    config::ConfigImage later = there;
    later.names[6] ^= 0x40; // after the NUL of "A": the page shows the same text
    config::Set(later.settings, FieldId::ControllerOwnedByte, 0x5A);

    // The controller's own byte is reported, and it comes before the name row.
    const auto rows = config::Differences(there, later);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "settings.ControllerOwnedByte");
    EXPECT_EQ(rows[1].name, "names.Input1.Name");
    // The shown texts are both "A", so the value also includes the stored bytes in brackets to
    // tell the two sides apart.
    EXPECT_NE(rows[1].a.find('['), std::string::npos); // the stored bytes tell them apart

    config::DifferenceOptions controller;
    // Switching off controllerOwnedByte drops that row, which leaves only the name.
    controller.controllerOwnedByte = false;
    EXPECT_EQ(config::Differences(there, later, controller).size(), 1u);
}

TEST(Differences, TakingValuesChangesOnlyTheRowsTaken) {
    config::ConfigImage here = FactoryImage();
    config::ConfigImage there = here;
    config::Set(there.settings, FieldId::AlarmDelay, 9, 0);
    config::Set(there.settings, FieldId::ActiveLevel, 2, 0); // same byte as other fields of Input1
    Exteeprom::SetInputName(there.names, 1, "Окно");
    const int free = UncoveredByte(config::BlockKind::Connections);
    ASSERT_GE(free, 0);
    // Flips four middle bits of an uncovered connections byte, giving a raw byte row next to the
    // field rows.
    there.connections[size_t(free)] ^= 0x3C;

    auto rows = config::Differences(here, there);
    // Two settings fields, one name and one uncovered byte.
    ASSERT_EQ(rows.size(), 4u);
    // Take all but the first; the first stays as it was.
    for (size_t i = 1; i < rows.size(); ++i)
        config::TakeValue(here, there, rows[i]);
    // TakeValue copies only the bits of the row it is given. AlarmDelay and ActiveLevel share a
    // byte, yet exactly the untaken row must remain, whichever row comes first.
    const auto left = config::Differences(here, there);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, rows[0].name);
    config::TakeValue(here, there, left[0]);
    // After the last row is taken, nothing differs and the three blocks are byte-equal, so taking
    // the uncovered byte copied the raw byte as well.
    EXPECT_TRUE(config::Differences(here, there).empty());
    EXPECT_TRUE(config::Equals(here.settings, there.settings) && config::Equals(here.names, there.names) &&
                config::Equals(here.connections, there.connections));
}

TEST(Differences, EveryFieldHasAPageThatHoldsData) {
    // Each field's page is a data page of the right panel (the controller's
    // own byte has none).
    config::ConfigImage a = FactoryImage();
    for (const config::FieldDef& d : config::Fields()) {
        for (int r = 0; r < config::RecordCount(d.id); ++r) {
            // A row built by hand with only field, block and record is enough for PageIndexOf.
            config::Difference row;
            row.field = &d;
            row.block = d.block;
            row.record = r;
            const int page = config::PageIndexOf(row);
            // The controller's own byte is the only field expected to have no page.
            if (d.id == FieldId::ControllerOwnedByte)
                EXPECT_EQ(page, -1);
            else
                EXPECT_TRUE(config::PageHoldsData(page)) << d.name << " " << r;
        }
    }
    (void)a;
}

TEST(Differences, RowsNameTheirPageAndControlAsThePageShowsThem) {
    const config::ConfigImage here = FactoryImage();
    config::ConfigImage there = here;
    // 1 - value toggles a one-bit field, so the row differs whatever the factory value is.
    config::Set(there.settings, FieldId::InputEnabled,
                1 - config::Get(here.settings, FieldId::InputEnabled, 2), 2);
    Exteeprom::SetInputName(there.names, 2, "Склад");
    // The first two output records are relays, so output record 4 is named Output3 and shown on
    // page "Выход 3".
    config::Set(there.settings, FieldId::OutputEnabled,
                1 - config::Get(here.settings, FieldId::OutputEnabled, 4), 4);
    config::Set(there.connections, FieldId::SmsArm, 1 - config::Get(here.connections, FieldId::SmsArm, 5), 5);
    // Record 1 appears as "Точка 2": captions count from 1.
    config::Set(there.settings, FieldId::TestPeriod, 3, 1);
    const int free = UncoveredByte(config::BlockKind::Settings);
    there.settings[size_t(free)] ^= 0x40;

    std::map<std::string, std::pair<std::string, std::string>> shown; // name: page, caption
    for (const config::Difference& d : config::Differences(here, there))
        shown[d.name] = {config::PageCaption(config::PageIndexOf(d)), d.caption};
    const std::map<std::string, std::pair<std::string, std::string>> expected{
        {"settings.Input3.Enabled", {"Вход 3", "Разрешен"}},
        {"names.Input3.Name", {"Вход 3", "Название входа"}},
        {"settings.Output3.Enabled", {"Выход 3", "Разрешен"}},
        {"connections.Connection6.SmsSources.Armed", {"Соединение 6", "SMS: ОХРАНА"}},
        {"settings.TestPoint2.TestPeriod", {"Часы и тестовые сообщения", "Точка 2, периодичность"}},
        {"settings.byte[" + std::to_string(free) + "]", {"", "настройки, байт " + std::to_string(free)}},
    };
    // The uncovered byte has an empty page caption, and its caption names the block and the byte
    // number.
    EXPECT_EQ(shown, expected);
}

TEST(Differences, EveryControlOfAPageHasItsOwnCaption) {
    // Two fields of one page under one caption could not be told apart in
    // the list, the checks or the report.
    std::map<int, std::set<std::string>> captions;
    // Visits every record of every field. Records without a page (page < 0) are skipped.
    config::ForEachFieldRecord([&](const config::FieldDef& d, int r) {
        const int page = config::FieldPage(d.id, r);
        if (page < 0)
            return;
        const std::string caption = config::FieldCaption(d.id, r);
        EXPECT_FALSE(caption.empty()) << d.name;
        // A "{}" left in a caption would be a record number that was never filled in.
        EXPECT_EQ(caption.find("{}"), std::string::npos) << caption;
        // insert returns false on a repeated caption, which names the page and caption that
        // collide.
        EXPECT_TRUE(captions[page].insert(caption).second) << config::PageCaption(page) << ": " << caption;
    });
    // Connection record 4 appears as number 5 in the caption.
    EXPECT_EQ(config::FieldCaption(FieldId::Listen, 4), "Устанавливать соединение по номеру 5 из списка");
    // Output record 1 is a relay, and its caption uses a different word form from the output's
    // "Разрешен" above.
    EXPECT_EQ(config::FieldCaption(FieldId::OutputEnabled, 1), "Разрешено"); // a relay
}

} // namespace
