#pragma once
// Field values as the pages show them: numbers, check boxes, list items,
// digit and text fields. Used by the dump and diff of the command-line tool.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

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
std::string FieldValueText(const ConfigImage& image, F id, int record);

// Every field of the four blocks, blocks in the order 1 to 4, fields in
// layout order, records in turn.
std::vector<FieldLine> DumpImage(const ConfigImage& image);

struct FieldDifference {
    std::string name;
    std::string a;
    std::string b;
};

// The fields whose values differ, then the bytes whose bits outside every
// field differ ("settings.byte[110]", the whole bytes in hexadecimal).
std::vector<FieldDifference> DiffImages(const ConfigImage& a, const ConfigImage& b);

} // namespace config
