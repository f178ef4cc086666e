/*
 * Lists where two configuration images differ and copies single differences from one to the other.
 * Differences walks every field record through ForEachFieldRecord, then scans each selected block
 * byte by byte for bits no field covers. Each Difference carries its block, its field (null for a
 * raw byte), its record and its byte offset. TakeValue and PageIndexOf both rely on these.
 */
#include "configurator/core/difference.h"

#include "configurator/core/captions.h"
#include "configurator/core/fieldtext.h"

#include <cstdio>
#include <cstring>

namespace config {

namespace {

// BlockKind values are taken to start at 1, so the first kind maps to index 0 of options.blocks.
size_t BlockIndex(BlockKind k) {
    return size_t(k) - 1;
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
        // The raw texts decide whether a field differs; the value texts only label the difference.
        const std::string ra = FieldRawText(a, d, r);
        const std::string rb = FieldRawText(b, d, r);
        if (ra == rb)
            return;
        std::string va = FieldValueText(a, d.id, r);
        std::string vb = FieldValueText(b, d.id, r);
        // Bytes a page cannot show (after a text's NUL, digits after the end
        // mark) still make the configurations differ.
        if (va == vb) {
            // For example, two texts both shown as "ABC" but differing after the NUL get each
            // side's raw text in brackets.
            va += " [" + ra + "]";
            vb += " [" + rb + "]";
        }
        out.push_back({FieldName(d, r), FieldCaption(d.id, r), std::move(va), std::move(vb), d.block, &d, r,
                       ByteOffset(d.id, r)});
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
            // Only bits outside every field reach here. Such a byte is listed by block name and
            // index, with both values in hexadecimal, such as 0x1F.
            char va[8], vb[8];
            std::snprintf(va, sizeof va, "0x%02X", ba[i]);
            std::snprintf(vb, sizeof vb, "0x%02X", bb[i]);
            out.push_back({std::string(BlockName(k)) + ".byte[" + std::to_string(i) + "]",
                           std::string(BlockCaption(k)) + ", байт " + std::to_string(i), va, vb, k, nullptr,
                           0, i});
        }
    }
    return out;
}

void TakeValue(ConfigImage& into, const ConfigImage& from, const Difference& d) {
    uint8_t* target = BlockBytes(into, d.block);
    const uint8_t* source = BlockBytes(from, d.block);
    if (d.field == nullptr) {
        const uint8_t own = CoveredBits(d.block, d.byte);
        // Only the bits no field covers are copied, and the target keeps its field bits. With own
        // 0x0F, a target of 0xA5 and a source of 0x3C give 0x35.
        target[d.byte] = uint8_t((target[d.byte] & own) | (source[d.byte] & ~own));
        return;
    }
    // Fields up to 8 bits wide are copied as bits, so neighbouring bits stay; wider fields are
    // copied as whole bytes from their offset.
    if (d.field->width <= 8) {
        SetBits(target, d.field->id, GetBits(source, d.field->id, d.record), d.record);
        return;
    }
    const int offset = ByteOffset(d.field->id, d.record);
    std::memcpy(target + offset, source + offset, ByteWidth(d.field->id));
}

// A raw byte belongs to no page, so it gives -1.
int PageIndexOf(const Difference& d) {
    return d.field == nullptr ? -1 : FieldPage(d.field->id, d.record);
}

} // namespace config
