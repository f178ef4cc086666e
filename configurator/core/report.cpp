/*
 * Builds the report from one ordered list of page fields. ShownFields gathers each shown field
 * record with its caption and the report's text of its value, grouped by page. ReportHtml walks
 * that list once, page by page, writing a heading, a table of captions and values, and, on the key
 * page, a table of code and name pairs. ReportValue formats a single value, masking the PIN and
 * writing control characters as escapes. Captions and values pass through Escaped before they
 * enter the HTML.
 */
#include "configurator/core/report.h"

#include "configurator/core/captions.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/fieldtext.h"
#include "configurator/core/pagetable.h"
#include "configurator/core/toucheeprom.h"

#include <cstdio>
#include <vector>

namespace config {

namespace {

// Replaces the four characters that start or end markup in text and in double-quoted attributes,
// so "a<b" becomes "a&lt;b". Every other byte is copied as is, so UTF-8 captions pass through
// whole.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Fields a page keeps for the data they carry but never shows, and the key
// records, which the report gives as the page's table.
bool InReportAsRow(FieldId id) {
    return id != FieldId::TransportPriority && id != FieldId::ConnectionType && id != FieldId::KeyCode &&
           id != FieldId::UserName;
}

// A caption and its value; the pages' rows give the caption the wider column.
std::string Row(const std::string& caption, const std::string& value, bool pageRow = true) {
    // Captions and values are escaped here, so callers pass plain text.
    return std::string(pageRow ? "<tr><td width=\"62%\">" : "<tr><td>") + Escaped(caption) + "</td><td>" +
           Escaped(value) + "</td></tr>\n";
}

} // namespace

std::string ReportValue(const ConfigImage& image, FieldId id, int record) {
    const FieldDef& d = FieldDefOf(id);
    // The record's bytes are found from the field's block plus this record's offset.
    const uint8_t* bytes = BlockBytes(image, d.block) + ByteOffset(id, record);
    std::string text;
    switch (d.show) {
    case Show::DigitsU:
    case Show::DigitsS:
        text = DecodeDigits(bytes, ByteWidth(id), d.show == Show::DigitsS);
        break;
    case Show::Password:
        text = Eeprom::GetSmsPassword(image.settings);
        break;
    case Show::Text:
        text = ReadText(bytes);
        break;
    case Show::KeyCode:
        text = Toucheeprom::GetKeyCode(image.keys, record);
        // A key code that is empty or holds only blanks counts as no key and shows empty.
        if (text.find_first_not_of(' ') == std::string::npos)
            text.clear();
        break;
    default:
        // Other display kinds return FieldValueText's text as it is, without the PIN mask or the
        // control-character escaping below.
        return FieldValueText(image, id, record);
    }
    if (id == FieldId::Pin)
        return std::string(text.size(), '#'); // the page shows a "#" for each digit
    // A control character a file or controller may hold is written out.
    std::string shown;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            // Byte 0x07 becomes the four characters \x07. Bytes from 0x20 up, UTF-8 included, pass
            // unchanged.
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
            shown += buf;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::vector<ShownField> ShownFields(const ConfigImage& image) {
    // One list per page keeps the fields in field-table order within a page, while joining the
    // lists puts the pages in index order.
    std::vector<std::vector<ShownField>> byPage(kPageCount);
    ForEachFieldRecord([&](const FieldDef& d, int r) {
        const int page = FieldPage(d.id, r);
        // A negative page means the record is on no page.
        if (page >= 0 && InReportAsRow(d.id))
            byPage[size_t(page)].push_back(
                {page, d.id, r, FieldCaption(d.id, r), ReportValue(image, d.id, r)});
    });
    // The key rows go in after all other fields, so they end their page as a code and then a name
    // for each row; ReportHtml reads them as pairs.
    const int keysPage = FirstIndexOf(PagePanel::ArmInput);
    for (int r = 0; r < Toucheeprom::kTableRows; ++r)
        for (FieldId id : {FieldId::KeyCode, FieldId::UserName})
            byPage[size_t(keysPage)].push_back(
                {keysPage, id, r, FieldCaption(id, r), ReportValue(image, id, r)});
    std::vector<ShownField> all;
    for (auto& page : byPage)
        all.insert(all.end(), page.begin(), page.end());
    return all;
}

std::string ReportHtml(const ConfigImage& image, const ReportInfo& info) {
    const std::vector<ShownField> shown = ShownFields(image);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Конфигурация GSM контроллера GKT4100</title>\n"
        "<style>\nbody { font-family: sans-serif; font-size: 8pt; }\n"
        "h1 { font-size: 13pt; } h2 { font-size: 10pt; margin-top: 10pt; margin-bottom: 3pt; }\n"
        "table { border-collapse: collapse; }\n"
        "td, th { border: 1px solid #999999; padding: 1px 4px; text-align: left; vertical-align: top; }\n"
        "th { background-color: #e8e8e8; }\n</style>\n</head>\n<body>\n"
        "<h1>Конфигурация GSM контроллера GKT4100</h1>\n<table class=\"info\" cellspacing=\"0\">\n";
    html += Row("Файл", info.fileName.empty() ? "—" : info.fileName, false);
    html += Row("Дата", info.date, false);
    if (!info.firmware.empty())
        html += Row("Версия встроенного ПО контроллера", info.firmware, false);
    html += "</table>\n";

    // i walks shown across all pages. This relies on ShownFields listing pages in ascending order,
    // with each page's plain rows before its key rows.
    size_t i = 0;
    for (int page = 0; page < kPageCount; ++page) {
        html += "<h2>" + Escaped(PageCaption(page)) + "</h2>\n";
        // The table opens only at a page's first row, so a page without rows gets just its
        // heading.
        bool table = false;
        for (; i < shown.size() && shown[i].page == page; ++i) {
            const ShownField& f = shown[i];
            // Key rows end the plain table and are written below as their own table.
            if (f.field == FieldId::KeyCode || f.field == FieldId::UserName)
                break;
            if (!table)
                html += "<table width=\"100%\" cellspacing=\"0\">\n";
            table = true;
            html += Row(f.caption, f.value);
        }
        if (table)
            html += "</table>\n";
        if (i < shown.size() && shown[i].page == page) {
            // The key table: code and name of each row.
            html += "<p>Ключи TOUCH</p>\n<table cellspacing=\"0\">\n<tr><th>№</th><th>Код ключа TOUCH</th>"
                    "<th>Имя пользователя</th></tr>\n";
            // Each step takes a code and the name after it, and record + 1 numbers the rows from
            // 1.
            for (; i + 1 < shown.size() && shown[i].page == page; i += 2)
                html += "<tr><td>" + std::to_string(shown[i].record + 1) + "</td><td>" +
                        Escaped(shown[i].value) + "</td><td>" + Escaped(shown[i + 1].value) + "</td></tr>\n";
            html += "</table>\n";
        }
    }
    return html + "</body>\n</html>\n";
}

} // namespace config
