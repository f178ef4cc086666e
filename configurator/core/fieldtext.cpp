/*
 * Turns the fields of a configuration image into named text lines. ForEachFieldRecord walks the
 * layout table block by block. FieldName builds each line's name from the block, record and field
 * names. FieldValueText chooses a format by the field's show kind, reading bit fields with GetBits
 * and wider fields as bytes. DumpImage combines the three.
 */
#include "configurator/core/fieldtext.h"

#include "configurator/core/eeprom.h"
#include "configurator/core/toucheeprom.h"

#include <cstdio>

namespace config {

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // The test casts to unsigned char, so bytes from 0x80 up pass through unchanged; a newline
        // becomes \x0A.
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Item(const std::vector<std::string>& items, int index, unsigned code) {
    // A negative index, such as the -1 that OnlineTimeIndex gives, or an index past the end of the
    // list gives the fallback text with the raw code.
    if (index >= 0 && size_t(index) < items.size())
        return items[size_t(index)];
    return "(нет выбора: " + std::to_string(code) + ")";
}

} // namespace

std::string FieldName(const FieldDef& d, int record) {
    std::string name(BlockName(d.block));
    const std::string rec = RecordName(d.group, record);
    if (!rec.empty())
        name += "." + rec;
    return name + "." + std::string(d.name);
}

void ForEachFieldRecord(const std::function<void(const FieldDef&, int)>& fn) {
    const auto fields = Fields();
    for (const BlockInfo& info : kBlocks) {
        const BlockKind b = info.kind;
        size_t i = 0;
        while (i < fields.size()) {
            if (fields[i].block != b) {
                ++i;
                continue;
            }
            // A run of fields of one group: every record in turn, so the
            // lines follow the byte order of the block.
            size_t end = i;
            // A run ends at the first field of another block or group. A group that appears in two
            // separate runs, as the single settings do before and after the test points, is
            // visited once for each run.
            while (end < fields.size() && fields[end].block == b && fields[end].group == fields[i].group)
                ++end;
            // The order is record by record: all nineteen input fields of Input1 (bytes 0 to 6),
            // then all of Input2, and so on.
            for (int r = 0; r < GroupDefOf(fields[i].group).count; ++r)
                for (size_t k = i; k < end; ++k)
                    fn(fields[k], r);
            i = end;
        }
    }
}

std::string FieldRawText(const ConfigImage& image, const FieldDef& d, int record) {
    const uint8_t* block = BlockBytes(image, d.block);
    // Fields of up to 8 bits are printed in decimal. Wider fields print each byte as two hex
    // digits, so a 4-byte field gives eight digits.
    if (d.width <= 8)
        return std::to_string(GetBits(block, d.id, record));
    std::string hex;
    const uint8_t* bytes = block + ByteOffset(d.id, record);
    for (size_t i = 0; i < ByteWidth(d.id); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        hex += buf;
    }
    return hex;
}

std::string FieldValueText(const ConfigImage& image, FieldId id, int record) {
    const FieldDef& d = FieldDefOf(id);
    const uint8_t* bytes = BlockBytes(image, d.block) + ByteOffset(id, record);
    const uint8_t* block = BlockBytes(image, d.block);
    switch (d.show) {
    case Show::Number:
        return std::to_string(GetBits(block, id, record));
    case Show::Flag:
        return GetBits(block, id, record) ? "да" : "нет";
    case Show::List: {
        const unsigned code = GetBits(block, id, record);
        return Item(*d.items, int(code), code);
    }
    case Show::OnlineTime: {
        const unsigned code = GetBits(block, id, record);
        return Item(*d.items, OnlineTimeIndex(code), code);
    }
    case Show::Doubled:
        // The stored code is half the shown number: a stored 30 is shown as 60.
        return std::to_string(2 * GetBits(block, id, record));
    case Show::PulseTime: {
        const unsigned v = GetBits(block, id, record);
        return v == 0 ? "уровень" : "импульс " + std::to_string(v) + " Сек.";
    }
    case Show::DigitsU:
    case Show::DigitsS:
        return Quoted(DecodeDigits(bytes, ByteWidth(id), d.show == Show::DigitsS));
    case Show::Password:
        // This reads through the settings block's own accessor, so record is ignored.
        return Quoted(Eeprom::GetSmsPassword(image.settings));
    case Show::Text:
        return Quoted(ReadText(bytes));
    case Show::KeyCode: {
        std::string code = Toucheeprom::GetKeyCode(image.keys, record);
        // A key code made only of blanks is shown as "".
        if (code.find_first_not_of(' ') == std::string::npos)
            code.clear();
        return Quoted(code);
    }
    }
    return {};
}

std::vector<FieldLine> DumpImage(const ConfigImage& image) {
    std::vector<FieldLine> lines;
    ForEachFieldRecord([&](const FieldDef& d, int r) {
        lines.push_back({FieldName(d, r), FieldValueText(image, d.id, r)});
    });
    return lines;
}

} // namespace config
