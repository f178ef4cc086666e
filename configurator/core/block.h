#pragma once
// The configuration image: four 256-byte blocks, each a byte-exact copy of one
// region of the controller's memory. Fields inside the blocks are described
// once, as data, in layout.h; this header holds the block types and the two
// field encodings several blocks share.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace config {

constexpr size_t kBlockSize = 256;

// Block numbers are the transfer order.
enum class BlockKind : uint8_t { Settings = 1, Names = 2, Connections = 3, Keys = 4 };

template <BlockKind K> struct Block {
    static constexpr BlockKind kind = K;
    std::array<uint8_t, kBlockSize> bytes{};
    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    uint8_t& operator[](size_t i) { return bytes[i]; }
    uint8_t operator[](size_t i) const { return bytes[i]; }
};

using SettingsBlock = Block<BlockKind::Settings>;       // Eeprom
using NamesBlock = Block<BlockKind::Names>;             // Exteeprom
using ConnectionsBlock = Block<BlockKind::Connections>; // Modemeeprom
using KeysBlock = Block<BlockKind::Keys>;               // Toucheeprom

struct ConfigImage {
    SettingsBlock settings;
    NamesBlock names;
    ConnectionsBlock connections;
    KeysBlock keys;
};

// Every block kind offers the same four operations.
template <BlockKind K> void Assign(Block<K>& dst, const Block<K>& src) {
    dst.bytes = src.bytes;
}
template <BlockKind K> bool Equals(const Block<K>& a, const Block<K>& b) {
    return a.bytes == b.bytes;
}

// The clear value: 0xFF for the settings block, 0 for the other three.
template <BlockKind K> void Clear(Block<K>& b) {
    b.bytes.fill(K == BlockKind::Settings ? 0xFF : 0x00);
}

// The four blocks in transfer order: where each lives in the controller and
// where it stands in a .cnt file. Every rule that depends on the block reads
// this table.
struct BlockInfo {
    BlockKind kind;
    std::string_view name; // as gkt's dumps name it
    int memory;            // 1 or 2
    uint32_t address;      // in that memory
    int fileOrder;         // 0 first: settings, connections, keys, names
    uint8_t* (*bytes)(ConfigImage&);
};

inline constexpr std::array<BlockInfo, 4> kBlocks = {{
    {BlockKind::Settings, "settings", 1, 0, 0, [](ConfigImage& i) { return i.settings.data(); }},
    {BlockKind::Names, "names", 1, 256, 3, [](ConfigImage& i) { return i.names.data(); }},
    {BlockKind::Connections, "connections", 1, 512, 1, [](ConfigImage& i) { return i.connections.data(); }},
    {BlockKind::Keys, "keys", 2, 512, 2, [](ConfigImage& i) { return i.keys.data(); }},
}};

constexpr const BlockInfo& InfoOf(BlockKind kind) {
    return kBlocks[size_t(kind) - 1];
}

// The blocks in the order a .cnt file holds them.
constexpr std::array<const BlockInfo*, 4> BlocksInFileOrder() {
    std::array<const BlockInfo*, 4> order{};
    for (const BlockInfo& b : kBlocks)
        order[size_t(b.fileOrder)] = &b;
    return order;
}

inline uint8_t* BlockBytes(ConfigImage& image, BlockKind kind) {
    return InfoOf(kind).bytes(image);
}
inline const uint8_t* BlockBytes(const ConfigImage& image, BlockKind kind) {
    return InfoOf(kind).bytes(const_cast<ConfigImage&>(image));
}

// Clears all four blocks, as a new window does.
void ClearAll(ConfigImage& image);
// Factory defaults of all four blocks, in the order settings, connections,
// names, keys.
void SetDefaultsAll(ConfigImage& image);
bool operator==(const ConfigImage& a, const ConfigImage& b);

// Digit field of n bytes: text of up to 2n characters as packed nibbles, high
// nibble first, 0xF for an empty position; a signed field keeps a leading
// "+" (or "-") as nibble 0xA at position 0. Texts are UTF-8; every character
// counts as one position.
void EncodeDigits(uint8_t* field, size_t bytes, std::string_view text, bool isSigned);
std::string DecodeDigits(const uint8_t* field, size_t bytes, bool isSigned);

// Text field of 8 bytes in cp1251: at most 8 characters; a shorter text is
// followed by one NUL and the rest of the field keeps its bytes. Texts are UTF-8.
constexpr size_t kTextFieldSize = 8;
void WriteText(uint8_t* field, std::string_view utf8);
std::string ReadText(const uint8_t* field);

} // namespace config
