// The voice bank: IMA ADPCM encoding, the voice memory image, capacity.

#include "voice/core/texts.h"
#include "voice/core/voicebank.h"
#include "wavfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace voice;

namespace {

// Entry returns a directory entry in the raw form the image holds: a 24-bit little-endian offset,
// then a 24-bit little-endian sample count. Entry(240, 3) gives F0 00 00 03 00 00, and any bits
// above 24 are dropped.
std::vector<uint8_t> Entry(uint32_t offset, uint32_t count) {
    return {uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
            uint8_t(count),  uint8_t(count >> 8),  uint8_t(count >> 16)};
}

// EntryAt takes entry k straight from the built image (bytes 6k to 6k+5), so the tests check the
// raw bytes and not parsed slots. Image must already be sized by BuildImage.
std::vector<uint8_t> EntryAt(const VoiceBank& b, int k) {
    return std::vector<uint8_t>(b.Image.begin() + 6 * k, b.Image.begin() + 6 * k + 6);
}

// ClearSlot comes first so the phrase starts empty and the encoder starts again from predictor 0
// and step index 0. The samples alternate -value, +value: even i gives -value.
void Fill(VoiceBank& b, uint8_t slot, uint32_t n, int16_t value = 1000) {
    b.ClearSlot(slot);
    for (uint32_t i = 0; i < n; ++i)
        b.AddSample(slot, int16_t(i % 2 ? value : -value));
}

} // namespace

// The encoder state carries from one EncodeSample call to the next, so each row depends on the
// rows before it. For the third sample, -200 from predictor 41 at index 16 (step 34): all three
// magnitude bits are set with the sign, giving code 15. It subtracts 4 + 34 + 17 + 8 = 63, which
// gives -22, and the index rises by 8 to 24.
TEST(VoiceBank, EncoderVector) {
    VoiceBank b;
    const int16_t in[] = {100, 100, -200, 0};
    const uint8_t codes[] = {7, 7, 15, 1};
    const int32_t predicted[] = {11, 41, -22, 5};
    const int8_t index[] = {8, 16, 24, 23};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.EncodeSample(in[i]), codes[i]) << i;
        EXPECT_EQ(b.Predicted, predicted[i]) << i;
        EXPECT_EQ(b.StepIndex, index[i]) << i;
    }
    // ClearSlot also resets the encoder, so AddSample encodes from the same start as the fresh
    // bank and yields the same four codes.
    b.ClearSlot(0);
    for (int16_t s : in)
        b.AddSample(0, s);
    EXPECT_EQ(b.Slots[0].Count, 4u);
    // Two codes share a byte, and the first of each pair goes in the low nibble. Codes 7,7 give
    // 0x77, and codes 15,1 give 0x1F.
    EXPECT_EQ(b.Slots[0].Data, (std::vector<uint8_t>{0x77, 0x1F}));
    // A standard decoder from predictor 0 follows the encoder's predictor.
    EXPECT_EQ(DecodePhrase(b.Slots[0].Data.data(), 4), (std::vector<int16_t>{11, 41, -22, 5}));
}

// The input holds each extreme for 20 samples. The checks inside the loop run after every sample,
// not only at the end.
TEST(VoiceBank, EncoderClampsAtTheExtremes) {
    // A full-scale square wave drives the step index to its top and the
    // predictor against both limits.
    VoiceBank b;
    bool top = false, bottom = false;
    for (int i = 0; i < 400; ++i) {
        b.EncodeSample((i / 20) % 2 ? int16_t(-32768) : int16_t(32767));
        ASSERT_GE(b.Predicted, -32768);
        ASSERT_LE(b.Predicted, 32767);
        ASSERT_GE(b.StepIndex, 0);
        ASSERT_LE(b.StepIndex, 88);
        top |= b.Predicted == 32767;
        bottom |= b.Predicted == -32768;
    }
    EXPECT_TRUE(top && bottom);
    // Feeding back the bank's own predictor keeps each difference below the step, so each code
    // lowers the index by one. 100 samples are more than the 88 steps it can fall.
    for (int i = 0; i < 100; ++i)
        b.EncodeSample(int16_t(b.Predicted));
    EXPECT_EQ(b.StepIndex, 0);
}

// With no phrases, every entry points at 240, the first byte after the directory, with count 0.
// The data area is filled with zeros.
TEST(VoiceBank, EmptyImage) {
    VoiceBank b;
    b.BuildImage();
    for (int k = 0; k < kSlotCount; ++k)
        EXPECT_EQ(EntryAt(b, k), Entry(240, 0)) << k;
    EXPECT_TRUE(std::all_of(b.Image.begin() + 240, b.Image.end(), [](uint8_t x) { return x == 0; }));
    EXPECT_EQ(b.Image.size(), 539648u);
}

// Three samples take two bytes (240 and 241), and the odd last code leaves the high nibble of 241
// zero. Slot 1 starts at 242 (0xF2) with one byte. Empty slots after it point at the next free
// byte, 243, not at 240.
TEST(VoiceBank, LayoutOfOddAndEvenCounts) {
    VoiceBank b;
    Fill(b, 0, 3);
    Fill(b, 1, 2);
    b.BuildImage();
    EXPECT_EQ(EntryAt(b, 0), Entry(0xF0, 3));
    EXPECT_EQ(EntryAt(b, 1), Entry(0xF2, 2));
    for (int k = 2; k < kSlotCount; ++k)
        EXPECT_EQ(EntryAt(b, k), Entry(0xF3, 0)) << k;
    EXPECT_EQ(b.Image[241] & 0xF0, 0);
    EXPECT_EQ(b.Image[240], b.Slots[0].Data[0]);
    EXPECT_EQ(b.Image[242], b.Slots[1].Data[0]);
    EXPECT_EQ(b.Image[243], 0);
}

// Every third slot gets k*101+1 samples at amplitude 200k. CopyImageFrom copies only the image, so
// b's phrases come from ParseImage alone. Rebuilding b must reproduce a's image byte for byte.
TEST(VoiceBank, ParseGivesBackWhatWasBuilt) {
    VoiceBank a;
    for (int k = 0; k < kSlotCount; k += 3)
        Fill(a, uint8_t(k), uint32_t(k * 101 + 1), int16_t(200 * k));
    a.BuildImage();
    VoiceBank b;
    b.CopyImageFrom(a);
    b.ParseImage();
    for (int k = 0; k < kSlotCount; ++k) {
        EXPECT_EQ(b.Slots[k].Count, a.Slots[k].Count) << k;
        EXPECT_EQ(b.Slots[k].Data, a.Slots[k].Data) << k;
    }
    b.BuildImage();
    EXPECT_TRUE(b.SameImage(a));
}

// Slot 2's packed bytes are kept as they are; only its place moves. Slot 0's 10 samples take 5
// bytes, so the emptied slot 1 and slot 2 both start at 245, and phrases are laid out in slot
// order with no gap.
TEST(VoiceBank, ClearSlotClosesTheGap) {
    VoiceBank b;
    Fill(b, 0, 10);
    Fill(b, 1, 20);
    Fill(b, 2, 30);
    const auto slot2 = b.Slots[2].Data;
    b.ClearSlot(1);
    EXPECT_EQ(b.Slots[0].Count, 10u);
    EXPECT_EQ(b.Slots[1].Count, 0u);
    EXPECT_EQ(b.Slots[2].Data, slot2);
    EXPECT_EQ(b.Predicted, 0);
    EXPECT_EQ(b.StepIndex, 0);
    b.BuildImage();
    EXPECT_EQ(EntryAt(b, 1), Entry(245, 0));
    EXPECT_EQ(EntryAt(b, 2), Entry(245, 30));
    EXPECT_TRUE(std::equal(slot2.begin(), slot2.end(), b.Image.begin() + 245));
}

// The first part fills the memory across two slots to exactly zero free samples. The second part
// frees slot 7 and then asks for 5 more samples than the capacity in one slot. Slot 6 then points
// at 539648, one past the last byte, with count 0.
TEST(VoiceBank, FullMemory) {
    VoiceBank b;
    Fill(b, 5, kSampleCapacity - 2);
    EXPECT_EQ(b.FreeSamples(), 2u);
    Fill(b, 7, 2);
    EXPECT_EQ(b.FreeSamples(), 0u);
    EXPECT_EQ(b.UsedSamples(), kSampleCapacity);
    // One phrase may take the whole memory; beyond that its samples are dropped.
    b.ClearSlot(7);
    Fill(b, 5, kSampleCapacity + 5);
    EXPECT_EQ(b.Slots[5].Count, kSampleCapacity);
    EXPECT_EQ(b.Slots[5].Data.size(), kDataAreaSize);
    b.BuildImage();
    EXPECT_EQ(EntryAt(b, 5), Entry(240, kSampleCapacity));
    EXPECT_EQ(EntryAt(b, 6), Entry(539648, 0));
}

// Ten phrases of 1001 samples hold 10010 samples but take 10 × 501 = 5010 bytes, which is the room
// of 10020 samples. FreeSamples therefore subtracts 10020, and slot 39 starts at 240 + 5010.
TEST(VoiceBank, OddPhrasesAreCountedInBytes) {
    // Every odd phrase leaves half a byte unused: the free capacity is what
    // still fits the data area, so a memory filled to FreeSamples never
    // needs more than 539,408 bytes.
    VoiceBank b;
    for (int k = 0; k < 10; ++k)
        Fill(b, uint8_t(k), 1001);
    EXPECT_EQ(b.UsedSamples(), 10010u);
    EXPECT_EQ(b.FreeSamples(), kSampleCapacity - 10020);
    Fill(b, 39, b.FreeSamples());
    EXPECT_EQ(b.FreeSamples(), 0u);
    b.BuildImage();
    EXPECT_EQ(EntryAt(b, 39), Entry(240 + 10 * 501, kSampleCapacity - 10020));
}

// Slot 0 takes all but one sample, so its last byte is half empty and no whole byte is left. Slot
// 1's 1000 samples get offset 539648 and count 0. ParseImage here reads back b's own image and
// replaces its slots.
TEST(VoiceBank, BuildImageNeverWritesPastTheImage) {
    // Filled carelessly beyond the free capacity: the last phrase is cut at
    // the end of the data area.
    VoiceBank b;
    Fill(b, 0, kSampleCapacity - 1);
    Fill(b, 1, 1000);
    b.BuildImage();
    EXPECT_EQ(EntryAt(b, 0), Entry(240, kSampleCapacity - 1));
    EXPECT_EQ(EntryAt(b, 1), Entry(539648, 0));
    b.ParseImage();
    EXPECT_EQ(b.Slots[0].Count, kSampleCapacity - 1);
    EXPECT_EQ(b.Slots[1].Count, 0u);
}

// Each case writes one entry into slot 3 of an empty image and parses it. 539643 plus 10 samples
// (5 bytes) ends exactly at the image end, while 11 samples need 6 bytes and are refused. An
// offset inside the directory is accepted, and its bytes are then read from the directory. Data
// always holds (count+1)/2 bytes.
TEST(VoiceBank, ParseImageEmptiesEntriesThatReachOutside) {
    struct Case {
        const char* what;
        uint32_t offset, count;
        uint32_t expected;
    };
    const Case cases[] = {
        {"fits at the very end", 539648 - 5, 10, 10},
        {"one byte past the end", 539648 - 5, 11, 0},
        {"offset past the end", 0xFFFFFF, 2, 0},
        {"count beyond capacity", 240, kSampleCapacity + 1, 0},
        {"count 0xFFFFFF", 240, 0xFFFFFF, 0},
        {"whole memory", 240, kSampleCapacity, kSampleCapacity},
        {"inside the directory", 0, 4, 4},
    };
    for (const Case& c : cases) {
        VoiceBank b;
        b.BuildImage();
        const auto e = Entry(c.offset, c.count);
        std::copy(e.begin(), e.end(), b.Image.begin() + 6 * 3);
        b.ParseImage();
        EXPECT_EQ(b.Slots[3].Count, c.expected) << c.what;
        EXPECT_EQ(b.Slots[3].Data.size(), (c.expected + 1) / 2) << c.what;
    }
}

TEST(VoiceBank, SameImageSeesEveryByte) {
    VoiceBank a, b;
    a.BuildImage();
    b.BuildImage();
    EXPECT_TRUE(a.SameImage(b));
    // The positions probe the first and last directory byte, the first data byte, one inside the
    // data and the last byte.
    for (size_t at : {size_t(0), size_t(239), size_t(240), size_t(300000), kVoiceImageSize - 1}) {
        b.Image[at] ^= 0x10;
        EXPECT_FALSE(a.SameImage(b)) << at;
        b.Image[at] ^= 0x10;
    }
    // Byte 5 is the high count byte of slot 0. After CopyImageFrom the images match, but b's slots
    // stay empty because nothing was parsed.
    a.Image[5] = 9;
    b.CopyImageFrom(a);
    EXPECT_TRUE(a.SameImage(b));
    EXPECT_EQ(b.Slots[0].Count, 0u);
}

// 8000 samples pack into 4000 bytes, so the bound of 16000 over both banks needs each slot's
// storage to follow its phrase length. ClearSlots must give the storage back, not just empty it.
TEST(VoiceBank, StorageGrowsWithThePhrase) {
    // Two banks as the window holds them, one with a few seconds recorded,
    // stay near the size of their images.
    auto a = std::make_unique<VoiceBank>();
    auto b = std::make_unique<VoiceBank>();
    Fill(*a, 0, 8000);
    size_t held = 0;
    for (const auto* bank : {a.get(), b.get()})
        for (const auto& s : bank->Slots)
            held += s.Data.capacity();
    EXPECT_LT(held, 16000u);
    a->ClearSlots();
    EXPECT_EQ(a->Slots[0].Data.capacity(), 0u);
}

TEST(VoiceBank, ToneSurvivesEncoding) {
    const auto tone = wavfixture::Tone(8000);
    VoiceBank b;
    b.ClearSlot(0);
    for (int16_t s : tone)
        b.AddSample(0, s);
    // DecodePhrase restarts from predictor 0, the same start AddSample had after ClearSlot.
    const auto decoded = DecodePhrase(b.Slots[0].Data.data(), b.Slots[0].Count);
    ASSERT_EQ(decoded.size(), tone.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < tone.size(); ++i) {
        signal += double(tone[i]) * tone[i];
        noise += double(tone[i] - decoded[i]) * (tone[i] - decoded[i]);
    }
    // The signal-to-noise ratio is 10·log10(signal energy / error energy). Above 20 dB means the
    // error energy is under 1% of the tone's energy.
    const double snr = 10 * std::log10(signal / noise);
    std::printf("signal-to-noise ratio of a 440 Hz tone: %.1f dB\n", snr);
    EXPECT_GT(snr, 20.0);
}

// The count is divided by 8000 samples per second (12000 → 1.5), and the separator comes from the
// second argument, '.' by default. Whole values have no decimals ("10"). Large values show one
// decimal, so 1078000 (134.75 s) shows as "134,8", but a single sample keeps every digit,
// "0,000125".
TEST(VoiceBank, SecondsText) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0"},        {8000, "1"},       {12000, "1,5"}, {80000, "10"}, {kSampleCapacity, "134,9"},
        {1, "0,000125"}, {1078000, "134,8"}};
    for (const auto& [n, t] : cases)
        EXPECT_EQ(SecondsText(n, ','), t) << n;
    EXPECT_EQ(SecondsText(12000), "1.5");
}

// Checks two entries of text::kEvents exactly, including the escaped quotes in entry 0.
TEST(VoiceBank, EventTexts) {
    EXPECT_STREQ(text::kEvents[0], "Переход в режим \"ОХРАНА\"");
    EXPECT_STREQ(text::kEvents[34], "Вступительная фраза при смене режима (ОХРАНА/НАБЛЮДЕНИЕ)");
}
