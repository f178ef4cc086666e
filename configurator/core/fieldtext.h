#pragma once
// Field values as the pages show them: numbers, check boxes, list items,
// digit and text fields. Used by the dump of the command-line tool and the
// differences between two images.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

#include <functional>
#include <string>
#include <vector>

namespace config {

struct FieldLine {
    std::string name;  // "settings.Input1.AverageTime", "settings.Pin"
    std::string value; // "60 мСек.", "\"37\""
};

// The value of one field of one record. Texts are quoted; characters below
// 0x20 are written as \xNN. A list code without an item is written as
// "(нет выбора: N)".
std::string FieldValueText(const ConfigImage& image, FieldId id, int record);

// Every field of the four blocks, blocks in the order 1 to 4, fields in
// layout order, records in turn.
std::vector<FieldLine> DumpImage(const ConfigImage& image);

// "settings.Input1.AverageTime", "settings.Pin": the field's name in dumps.
std::string FieldName(const FieldDef& d, int record);

// Calls fn(field, record) for every field of the four blocks, blocks in the
// order 1 to 4, fields in layout order, records in turn.
void ForEachFieldRecord(const std::function<void(const FieldDef&, int)>& fn);

// The field's stored bits: the value of a bit field, the bytes of a byte
// field in hexadecimal.
std::string FieldRawText(const ConfigImage& image, const FieldDef& d, int record);

} // namespace config
