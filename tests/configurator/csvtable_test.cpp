// The numbers and key table as CSV: written and read back unchanged, and a
// file with any bad row refused whole, each bad row named by its line.

#include "configurator/core/csvtable.h"

#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"
#include "tests/support/configimages.h"

#include <gtest/gtest.h>

namespace {

using config::CsvTable;

using testsupport::FactoryImage;

// Phones on connections 1 and 4 with connection 8 emptied, and keys with names in rows 1 and 6.
// The second name holds a semicolon and quotes, which exercises CSV quoting.
config::ConfigImage Filled() {
    config::ConfigImage image = FactoryImage();
    Modemeeprom::SetPhone(image.connections, 0, "+79161234567");
    Modemeeprom::SetPhone(image.connections, 3, "89160000001");
    Modemeeprom::SetPhone(image.connections, 7, "");
    Toucheeprom::SetKeyCode(image.keys, 0, "0123456789ABCDEF");
    Toucheeprom::SetUserName(image.keys, 0, "Иванов");
    Toucheeprom::SetKeyCode(image.keys, 5, "00000000000000A1");
    Toucheeprom::SetUserName(image.keys, 5, "Ли;\"Ю\"");
    return image;
}

TEST(CsvTable, WrittenFilesReadBackIntoAnotherImage) {
    const config::ConfigImage source = Filled();
    const std::string phones = config::WriteCsv(source, CsvTable::Phones);
    const std::string keys = config::WriteCsv(source, CsvTable::Keys);
    // A written file starts with the UTF-8 byte order mark EF BB BF, uses ";" between cells and
    // ends lines with CRLF.
    EXPECT_EQ(phones.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(phones.find("Соединение;Номер\r\nСоединение 1;+79161234567\r\n"), std::string::npos) << phones;
    // Key rows are numbered from 1, so record 5 is row 6. A cell holding ";" or quotes is quoted,
    // and each inner quote is doubled.
    EXPECT_NE(keys.find("6;00000000000000A1;\"Ли;\"\"Ю\"\"\"\r\n"), std::string::npos) << keys;

    config::ConfigImage target = FactoryImage();
    // An empty problem list means the file was accepted and applied.
    EXPECT_TRUE(config::ReadCsv(phones, CsvTable::Phones, target).empty());
    EXPECT_TRUE(config::ReadCsv(keys, CsvTable::Keys, target).empty());
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(Modemeeprom::GetPhone(target.connections, c), Modemeeprom::GetPhone(source.connections, c));
    for (int r = 0; r < Toucheeprom::kTableRows; ++r) {
        EXPECT_EQ(Toucheeprom::GetKeyCode(target.keys, r), Toucheeprom::GetKeyCode(source.keys, r));
        EXPECT_EQ(Toucheeprom::GetUserName(target.keys, r), Toucheeprom::GetUserName(source.keys, r));
    }
    // What a spreadsheet saves: no mark, "," between the cells, LF, rows in
    // another order, small letters, a blank row.
    const char* edited = "№,Код ключа TOUCH,Имя пользователя\n"
                         "3, 00000000deadbeef ,Петров\n"
                         "\n"
                         "1,,\n";
    // Reading trims spaces around cells, accepts lowercase hex and stores it uppercase, skips
    // blank lines, and matches rows by their number rather than their position.
    EXPECT_TRUE(config::ReadCsv(edited, CsvTable::Keys, target).empty());
    EXPECT_EQ(Toucheeprom::GetKeyCode(target.keys, 2), "00000000DEADBEEF");
    EXPECT_EQ(Toucheeprom::GetUserName(target.keys, 2), "Петров");
    // The empty code cell of row 1 clears that code, which then shows as 16 spaces.
    EXPECT_EQ(Toucheeprom::GetKeyCode(target.keys, 0), std::string(16, ' '));
    EXPECT_EQ(Toucheeprom::GetUserName(target.keys, 5), "Ли;\"Ю\""); // a row not in the file stays
}

TEST(CsvTable, AnyBadRowRefusesTheWholeFileNamingItsLine) {
    struct Case {
        CsvTable table;
        std::string csv;
        std::vector<int> lines;
    };
    const std::string phones = "Соединение;Номер\n";
    const std::string keys = "№;Код ключа TOUCH;Имя пользователя\n";
    const Case cases[] = {
        {CsvTable::Phones, "Номер;Соединение\n1;+7916\n", {1}},
        {CsvTable::Keys, "Соединение;Номер\n1;+7916\n", {1}},
        {CsvTable::Phones, "", {1}},
        {CsvTable::Phones,
         "\xEF\xBB\xBF"
         "Соединение;Номер\n1;+7916\xFF\n",
         {1}},
        {CsvTable::Phones, phones + "1;+79161234567\n2;8916-123\n9;112\n", {3, 4}},
        {CsvTable::Phones, phones + "1;12345678901234567890\n", {2}},
        {CsvTable::Phones, phones + "1;+\n", {2}},
        {CsvTable::Phones, phones + "Соединение 2;112\n2;113\n", {3}},
        {CsvTable::Phones, phones + "2;112;лишняя\n", {2}},
        {CsvTable::Phones, phones + "2;\"112\n", {2}},
        {CsvTable::Keys, keys + "1;0123456789ABCDE;Ок\n", {2}},
        {CsvTable::Keys, keys + "1;0123456789ABCDEG;Ок\n2;;ДевятьБук\n", {2, 3}},
        {CsvTable::Keys, keys + "2;;名前\n", {2}},
        {CsvTable::Keys, keys + "0;;А\n9;;Б\n", {2, 3}},
        // A name over two lines: the row after it is line 4.
        {CsvTable::Keys, keys + "1;;\"А\nБ\"\n2;;\"ВеликоеИмя\"\n", {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        // Every case starts from the filled image, so a refused file must leave even its good rows
        // unapplied.
        const config::ConfigImage before = Filled();
        config::ConfigImage image = before;
        const auto problems = config::ReadCsv(c.csv, c.table, image);
        std::vector<int> lines;
        for (const auto& p : problems) {
            lines.push_back(p.line);
            // Each problem must explain itself in text, not only give a line.
            EXPECT_FALSE(p.text.empty());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(image == before) << "the image changed although the file was refused";
    }
}

} // namespace
