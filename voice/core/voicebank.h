#pragma once
// The controller's voice memory as the voice programmer holds it: 40 slots of
// 4-bit IMA ADPCM phrases (8000 samples per second) and the 539,648-byte voice
// memory image they are built into and parsed from.
//
// Image layout (little-endian): a directory of 40 six-byte entries (data
// offset from the start of the image, 24 bits; sample count, 24 bits), then
// the packed codes of slot 0, slot 1, ... one after another, zeros after the
// last. Two codes share a byte, the earlier one in the low nibble.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace voice {

constexpr size_t kVoiceImageSize = 539648;                         // VoiceImageSize
constexpr size_t kDirectorySize = 240;                             // DirectorySize
constexpr size_t kDataAreaSize = kVoiceImageSize - kDirectorySize; // 539,408 bytes
constexpr uint32_t kSampleCapacity = 1078816;                      // SampleCapacity
constexpr int kSlotCount = 40;
constexpr int kEventCount = 35; // slots 0 to 34 have an event; 35 to 39 are carried along
constexpr int kSampleRate = 8000;

struct VoiceSlot {
    uint32_t Count = 0; // 4-bit samples stored; 0 is an empty slot
    // The packed codes, ceil(Count / 2) bytes. The buffer grows with the
    // phrase rather than being allocated for a full memory, so two banks of
    // 40 slots stay small.
    std::vector<uint8_t> Data;
};

class VoiceBank {
  public:
    VoiceBank();
    VoiceBank(const VoiceBank&) = delete;
    VoiceBank& operator=(const VoiceBank&) = delete;

    std::array<VoiceSlot, kSlotCount> Slots;
    std::vector<uint8_t> Image; // always kVoiceImageSize bytes
    int32_t Predicted = 0;      // encoder predictor
    int8_t StepIndex = 0;       // encoder step index, 0 to 88

    void ClearImage();
    // Empties every slot and gives its memory back; the encoder is left alone.
    void ClearSlots();
    // Empties one slot and resets the encoder for the phrase that follows.
    void ClearSlot(uint8_t slot);
    void ResetEncoder();
    // One IMA ADPCM encoder step; returns the code 0 to 15.
    uint8_t EncodeSample(int16_t sample);
    // Encodes a sample and appends its code. Dropped (the encoder does not
    // run) once the slot holds kSampleCapacity samples.
    void AddSample(uint8_t slot, int16_t sample);
    // Makes room for a phrase of that many samples in one allocation.
    void ReserveSlot(uint8_t slot, uint32_t samples);

    // Capacity is counted in bytes of the data area: a slot takes
    // ceil(Count / 2) bytes, so every phrase of odd length costs one sample of
    // capacity. FreeSamples is twice the free bytes; filling one slot with
    // that many samples always fits the data area.
    uint32_t FreeSamples() const;
    // The sum of the counts, at most kSampleCapacity.
    uint32_t UsedSamples() const;

    // Writes the directory and data area from the slots. Never writes past
    // the image: a slot that would reach past it is cut at the end of the
    // data area and its entry says so.
    void BuildImage();
    // Rebuilds the slots from the image. An entry whose count exceeds the
    // capacity or whose data would reach past the image gives an empty slot.
    void ParseImage();
    void CopyImageFrom(const VoiceBank& other);
    bool SameImage(const VoiceBank& other) const;
};

// The standard IMA ADPCM decoder, started from predictor 0 and step index 0:
// the samples a phrase of count codes (packed as in a slot) plays back as.
std::vector<int16_t> DecodePhrase(const uint8_t* packed, uint32_t count);

// Seconds of n samples as the window shows them: at most 4 significant
// digits, no trailing zeros ("0", "1", "1.5", "10", "134.9").
std::string SecondsText(uint32_t samples, char decimalSeparator = '.');

} // namespace voice
