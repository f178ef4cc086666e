/*
 * Holds the phrases of every slot as 4-bit ADPCM codes, two to a byte, and lays them into or reads
 * them out of one memory image. The image starts with a directory of 6-byte entries, each a 24-bit
 * offset and a 24-bit sample count, followed by the data area. AddSample encodes through the
 * bank's shared predictor and step index. DecodePhrase replays the same steps from zero, so a slot
 * decodes as encoded only when the encoder was reset before its first sample. BuildImage writes
 * the slots into the image; ParseImage reads them back from it.
 */
#include "voice/core/voicebank.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace voice {
namespace {

constexpr int16_t kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

uint32_t Get24(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

void Put24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}

// One byte per two samples, an odd count rounding up: 3 samples take 2 bytes.
size_t PackedBytes(uint32_t count) {
    return (size_t(count) + 1) / 2;
}

} // namespace

VoiceBank::VoiceBank() : Image(kVoiceImageSize, 0) {
    ClearImage();
    ClearSlots();
}

void VoiceBank::ClearImage() {
    std::fill(Image.begin(), Image.end(), uint8_t(0));
}

void VoiceBank::ClearSlots() {
    for (VoiceSlot& s : Slots) {
        s.Count = 0;
        // Swapping with an empty vector frees the storage, which clear() would keep.
        std::vector<uint8_t>().swap(s.Data);
    }
}

void VoiceBank::ClearSlot(uint8_t slot) {
    if (slot >= kSlotCount)
        return;
    Slots[slot].Count = 0;
    std::vector<uint8_t>().swap(Slots[slot].Data);
    // The next sample added starts from the state DecodePhrase starts from.
    ResetEncoder();
}

void VoiceBank::ResetEncoder() {
    Predicted = 0;
    StepIndex = 0;
}

// Gives the sign in bit 3 and the size of the difference in three bits halving the step each time.
// It moves Predicted exactly as DecodePhrase will, so that errors do not build up. Example: step 7
// and a difference of +10 set bit 2 (10 ≥ 7, 3 left) and bit 0 (3 ≥ 1), not bit 1 (3 < 3). That
// gives code 5 and delta 0+7+1 = 8.
uint8_t VoiceBank::EncodeSample(int16_t sample) {
    int32_t step = kStepTable[StepIndex];
    int32_t diff = int32_t(sample) - Predicted;
    uint8_t sign = 0;
    if (diff < 0) {
        sign = 8;
        diff = -diff;
    }
    uint8_t code = 0;
    int32_t delta = step >> 3;
    if (diff >= step) {
        code |= 4;
        diff -= step;
        delta += step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 2;
        diff -= step;
        delta += step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 1;
        delta += step;
    }
    Predicted = sign ? Predicted - delta : Predicted + delta;
    Predicted = std::clamp<int32_t>(Predicted, -32768, 32767);
    code |= sign;
    // Large codes widen the step for the next sample and small ones narrow it, kept within the
    // table's 89 entries.
    StepIndex = int8_t(std::clamp<int>(StepIndex + kIndexTable[code], 0, 88));
    return code;
}

void VoiceBank::AddSample(uint8_t slot, int16_t sample) {
    if (slot >= kSlotCount)
        return;
    VoiceSlot& s = Slots[slot];
    if (s.Count >= kSampleCapacity)
        return;
    const uint8_t code = EncodeSample(sample);
    // An even sample starts a new byte in its low nibble; the odd one fills the high nibble.
    if (s.Count % 2 == 0)
        s.Data.push_back(code);
    else
        s.Data.back() |= uint8_t(code << 4);
    ++s.Count;
}

void VoiceBank::ReserveSlot(uint8_t slot, uint32_t samples) {
    if (slot < kSlotCount)
        Slots[slot].Data.reserve(PackedBytes(std::min(samples, kSampleCapacity)));
}

uint32_t VoiceBank::FreeSamples() const {
    uint64_t bytes = 0;
    for (const VoiceSlot& s : Slots)
        bytes += PackedBytes(s.Count);
    // Two samples fit each free byte of the data area; a full or overfull area gives 0.
    return bytes >= kDataAreaSize ? 0 : uint32_t(2 * (kDataAreaSize - bytes));
}

uint32_t VoiceBank::UsedSamples() const {
    uint64_t sum = 0;
    for (const VoiceSlot& s : Slots)
        sum += s.Count;
    return uint32_t(std::min<uint64_t>(sum, kSampleCapacity));
}

void VoiceBank::BuildImage() {
    ClearImage();
    size_t running = 0;
    for (int k = 0; k < kSlotCount; ++k) {
        const VoiceSlot& s = Slots[k];
        uint32_t count = s.Count;
        size_t bytes = PackedBytes(count);
        // A slot that runs past the data area keeps only what fits, as an even count. Every slot
        // after it gets no bytes and a count of 0.
        if (running + bytes > kDataAreaSize) {
            bytes = kDataAreaSize - running;
            count = uint32_t(2 * bytes);
        }
        // Each slot's offset counts from the start of the image, past the directory.
        uint8_t* entry = Image.data() + 6 * k;
        Put24(entry, uint32_t(kDirectorySize + running));
        Put24(entry + 3, count);
        // An empty slot's buffer may have no storage at all (a null pointer),
        // which memcpy must not be given even for no bytes.
        if (bytes > 0)
            std::memcpy(Image.data() + kDirectorySize + running, s.Data.data(), bytes);
        running += bytes;
    }
}

void VoiceBank::ParseImage() {
    ClearSlots();
    for (int k = 0; k < kSlotCount; ++k) {
        const uint8_t* entry = Image.data() + 6 * k;
        const uint32_t offset = Get24(entry);
        const uint32_t count = Get24(entry + 3);
        const size_t bytes = PackedBytes(count);
        // Empty, oversized or out-of-image entries are skipped, and their slots stay empty.
        if (count == 0 || count > kSampleCapacity || offset + bytes > kVoiceImageSize)
            continue;
        Slots[k].Count = count;
        Slots[k].Data.assign(Image.begin() + offset, Image.begin() + long(offset + bytes));
    }
}

void VoiceBank::CopyImageFrom(const VoiceBank& other) {
    Image = other.Image;
}

bool VoiceBank::SameImage(const VoiceBank& other) const {
    return Image == other.Image;
}

std::vector<int16_t> DecodePhrase(const uint8_t* packed, uint32_t count) {
    std::vector<int16_t> out;
    out.reserve(count);
    int32_t predicted = 0;
    int index = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Even samples come from the low nibble, odd ones from the high nibble, matching
        // AddSample. packed must hold at least (count + 1) / 2 bytes.
        const uint8_t code = (i % 2 == 0) ? (packed[i / 2] & 0x0F) : (packed[i / 2] >> 4);
        const int32_t step = kStepTable[index];
        int32_t delta = step >> 3;
        if (code & 4)
            delta += step;
        if (code & 2)
            delta += step >> 1;
        if (code & 1)
            delta += step >> 2;
        predicted = (code & 8) ? predicted - delta : predicted + delta;
        predicted = std::clamp<int32_t>(predicted, -32768, 32767);
        index = std::clamp(index + kIndexTable[code], 0, 88);
        out.push_back(int16_t(predicted));
    }
    return out;
}

std::string SecondsText(uint32_t samples, char decimalSeparator) {
    char buf[32];
    // One sample is 1/8000 s. With 4 significant digits, 12000 samples give "1.5", then "1,5" with
    // ',' as the separator.
    const double seconds = double(samples) * 0.000125;
    const auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::general, 4);
    std::string text(buf, r.ptr);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

} // namespace voice
