#include "configurator/core/difference.h"

#include "configurator/core/fieldtext.h"
#include "configurator/core/pagetable.h"

#include <cstdio>
#include <cstring>

namespace config {

namespace {

size_t BlockIndex(BlockKind k) {
    return size_t(k) - 1;
}

// The panel of a field outside any record group.
PagePanel SinglePanel(FieldId id) {
    if (id >= FieldId::AlwaysAcknowledge && id <= FieldId::SmsCentre)
        return PagePanel::Common;
    if (id >= FieldId::ArmDelay && id <= FieldId::ReportKeyName)
        return PagePanel::ArmInput;
    return PagePanel::Power; // supply, discharge, indication
}

} // namespace

std::vector<Difference> Differences(const ConfigImage& a, const ConfigImage& b,
                                    const DifferenceOptions& options) {
    std::vector<Difference> out;
    ForEachFieldRecord([&](const FieldDef& d, int r) {
        if (!options.blocks[BlockIndex(d.block)])
            return;
        if (d.id == FieldId::ControllerOwnedByte && !options.controllerOwnedByte)
            return;
        const std::string ra = FieldRawText(a, d, r);
        const std::string rb = FieldRawText(b, d, r);
        if (ra == rb)
            return;
        std::string va = FieldValueText(a, d.id, r);
        std::string vb = FieldValueText(b, d.id, r);
        // Bytes a page cannot show (after a text's NUL, digits after the end
        // mark) still make the configurations differ.
        if (va == vb) {
            va += " [" + ra + "]";
            vb += " [" + rb + "]";
        }
        out.push_back({FieldName(d, r), std::move(va), std::move(vb), d.block, &d, r, ByteOffset(d.id, r)});
    });
    for (const BlockInfo& info : kBlocks) {
        const BlockKind k = info.kind;
        if (!options.blocks[BlockIndex(k)])
            continue;
        const uint8_t* ba = BlockBytes(a, k);
        const uint8_t* bb = BlockBytes(b, k);
        for (int i = 0; i < int(kBlockSize); ++i) {
            // Bits of a field were compared above; the other bits of the
            // byte (and whole bytes no field covers) are compared here.
            if (((ba[i] ^ bb[i]) & ~CoveredBits(k, i)) == 0)
                continue;
            char va[8], vb[8];
            std::snprintf(va, sizeof va, "0x%02X", ba[i]);
            std::snprintf(vb, sizeof vb, "0x%02X", bb[i]);
            out.push_back(
                {std::string(BlockName(k)) + ".byte[" + std::to_string(i) + "]", va, vb, k, nullptr, 0, i});
        }
    }
    return out;
}

void TakeValue(ConfigImage& into, const ConfigImage& from, const Difference& d) {
    uint8_t* target = BlockBytes(into, d.block);
    const uint8_t* source = BlockBytes(from, d.block);
    if (d.field == nullptr) {
        const uint8_t own = CoveredBits(d.block, d.byte);
        target[d.byte] = uint8_t((target[d.byte] & own) | (source[d.byte] & ~own));
        return;
    }
    if (d.field->width <= 8) {
        SetBits(target, d.field->id, GetBits(source, d.field->id, d.record), d.record);
        return;
    }
    const int offset = ByteOffset(d.field->id, d.record);
    std::memcpy(target + offset, source + offset, ByteWidth(d.field->id));
}

int PageIndexOf(const Difference& d) {
    if (d.field == nullptr || d.field->id == FieldId::ControllerOwnedByte)
        return -1;
    PagePanel panel = PagePanel::Common;
    int record = 0;
    switch (d.field->group) {
    case Group::Input:
    case Group::InputNames:
        panel = PagePanel::Input;
        record = d.record;
        break;
    case Group::Output:
    case Group::OutputNames:
        panel = PagePanel::Output;
        record = d.record;
        break;
    case Group::TestPoint:
        panel = PagePanel::ClockTests;
        break;
    case Group::Connection:
        panel = PagePanel::Connection;
        record = d.record;
        break;
    case Group::Key:
        panel = PagePanel::ArmInput;
        break;
    case Group::None:
        panel = SinglePanel(d.field->id);
        break;
    }
    const int index = FirstIndexOf(panel) + record;
    return PageHoldsData(index) && kPageTable[size_t(index)].panel == panel ? index : -1;
}

} // namespace config
