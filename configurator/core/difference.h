#pragma once
// The differences between two configuration images, field by field from the
// layout table, then the bytes (and bits) no field covers. The command-line
// tool's diff of two files and the window's list of differences with the
// controller both use it.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

#include <array>
#include <string>
#include <vector>

namespace config {

// Which of the four blocks an image holds, by kBlocks index (block 1 first).
using BlockSet = std::array<bool, kBlocks.size()>;
inline constexpr BlockSet kAllBlocks = {true, true, true, true};

// What a transfer read from the controller: the blocks it read whole.
struct ControllerImage {
    ConfigImage image{};
    BlockSet blocks{};
    bool Empty() const { return blocks == BlockSet{}; }
};

struct Difference {
    std::string name;    // "settings.Input1.AverageTime", "settings.byte[110]"
    std::string caption; // the control as its page shows it; "настройки, байт 110"
    std::string a;       // the values as the pages show them; bytes as "0x1F"
    std::string b;
    BlockKind block = BlockKind::Settings;
    const FieldDef* field = nullptr; // nullptr: bits no field covers
    int record = 0;                  // the field's record
    int byte = 0;                    // the byte of a row without a field
};

struct DifferenceOptions {
    BlockSet blocks = kAllBlocks; // only these blocks are compared
    // The byte the controller keeps for itself never counts against the
    // controller.
    bool controllerOwnedByte = true;
};

// The fields whose values differ, blocks 1 to 4 in layout order, then the
// bytes whose bits outside every field differ. A field whose shown values
// are equal although its bytes differ (bytes after a text's end) shows the
// stored bytes too.
std::vector<Difference> Differences(const ConfigImage& a, const ConfigImage& b,
                                    const DifferenceOptions& options = {});

// Gives the row's field (or uncovered bits) in into the value it has in from.
void TakeValue(ConfigImage& into, const ConfigImage& from, const Difference& d);

// The tree index of the page that shows the row's field; -1 for a row no page
// shows (uncovered bytes, the controller's own byte). Page and caption come
// from the field table's captions (captions.h).
int PageIndexOf(const Difference& d);

} // namespace config
