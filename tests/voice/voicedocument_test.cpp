// The voice document: every kind of change of the phrases is announced once,
// after it, with the events whose phrase changed; a file that cannot be
// loaded, or an image that holds the same phrases, changes and tells nothing.

#include "voice/core/voicedocument.h"

#include "voice/core/voicefile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

using voice::VoiceBank;
using voice::VoiceChange;
using voice::VoiceChangeKind;
using voice::VoiceDocument;

// The sine has amplitude 9000 and 0.07 radians per sample, with a phase shifted by the slot
// number, so two slots never get the same data.
void Fill(VoiceBank& bank, int slot, uint32_t n) {
    bank.ClearSlot(uint8_t(slot));
    for (uint32_t i = 0; i < n; ++i)
        bank.AddSample(uint8_t(slot), int16_t(9000 * std::sin(double(i) * 0.07 + slot)));
}

// Each case starts from a document holding only event 1. Import adds event 4, and delete or clear
// empty event 1. Open and transfer replace event 1 with events 2 and 7, so the reported events are
// {1, 2, 7} in ascending order.
TEST(VoiceDocument, EveryKindOfChangeIsAnnouncedWithItsEvents) {
    // A set with phrases in events 2 and 7, saved as a file and kept as an image.
    VoiceDocument source;
    source.Edit(VoiceChangeKind::Import, [](VoiceBank& b) {
        Fill(b, 2, 3000);
        Fill(b, 7, 1001);
    });
    source.BuildImage();
    // The image is copied out here because later cases apply it to other documents.
    const std::vector<uint8_t> image = source.Bank().Image;
    const std::string path = testing::TempDir() + "voicedocument_test.vce";
    // A result of 0 means the file was written.
    ASSERT_EQ(voice::SaveVoiceFile(path, image), 0);

    struct Case {
        const char* name;
        std::function<void(VoiceDocument&)> change;
        VoiceChangeKind kind;
        std::vector<int> events;
    };
    const std::vector<Case> cases = {
        {"import",
         [](VoiceDocument& d) { d.Edit(VoiceChangeKind::Import, [](VoiceBank& b) { Fill(b, 4, 800); }); },
         VoiceChangeKind::Import,
         {4}},
        {"delete",
         [](VoiceDocument& d) { d.Edit(VoiceChangeKind::Delete, [](VoiceBank& b) { b.ClearSlot(1); }); },
         VoiceChangeKind::Delete,
         {1}},
        {"clear", [](VoiceDocument& d) { d.Clear(); }, VoiceChangeKind::Clear, {1}},
        {"open", [&](VoiceDocument& d) { ASSERT_EQ(d.Load(path), 0); }, VoiceChangeKind::Open, {1, 2, 7}},
        {"transfer",
         [&](VoiceDocument& d) { d.ApplyImage(image, VoiceChangeKind::Transfer); },
         VoiceChangeKind::Transfer,
         {1, 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh document, so no history or listener carries over.
        VoiceDocument document;
        document.Edit(VoiceChangeKind::Import, [](VoiceBank& b) { Fill(b, 1, 500); });
        std::vector<VoiceChange> heard;
        // The listener is attached after the setup edit, so only the change under test can be
        // heard.
        document.Listen([&](const VoiceChange& change) { heard.push_back(change); });
        c.change(document);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].kind, c.kind);
        EXPECT_EQ(heard[0].events, c.events);
    }
    std::remove(path.c_str());
}

// BankImage builds first because Bank().Image only reflects the phrases after BuildImage.
std::vector<uint8_t> BankImage(VoiceDocument& document) {
    document.BuildImage();
    return document.Bank().Image;
}

// Each case starts from phrases in events 3 and 20. Import over a phrase replaces event 3's 1500
// samples, so undo must bring back the old phrase, not just clear the slot.
TEST(VoiceDocument, EveryKindOfChangeIsUndoneAndRedoneByteForByte) {
    VoiceDocument source;
    source.Edit(VoiceChangeKind::Import, [](VoiceBank& b) {
        Fill(b, 2, 3000);
        Fill(b, 7, 1001);
    });
    const std::vector<uint8_t> image = BankImage(source);
    const std::string path = testing::TempDir() + "voicedocument_undo_test.vce";
    ASSERT_EQ(voice::SaveVoiceFile(path, image), 0);

    const std::vector<std::pair<const char*, std::function<void(VoiceDocument&)>>> cases = {
        {"import",
         [](VoiceDocument& d) { d.Edit(VoiceChangeKind::Import, [](VoiceBank& b) { Fill(b, 1, 801); }); }},
        {"import over a phrase",
         [](VoiceDocument& d) { d.Edit(VoiceChangeKind::Import, [](VoiceBank& b) { Fill(b, 3, 4000); }); }},
        {"delete",
         [](VoiceDocument& d) { d.Edit(VoiceChangeKind::Delete, [](VoiceBank& b) { b.ClearSlot(3); }); }},
        {"clear", [](VoiceDocument& d) { d.Clear(); }},
        {"open", [&](VoiceDocument& d) { ASSERT_EQ(d.Load(path), 0); }},
        {"transfer", [&](VoiceDocument& d) { d.ApplyImage(image, VoiceChangeKind::Transfer); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        VoiceDocument document;
        document.Edit(VoiceChangeKind::Import, [](VoiceBank& b) {
            Fill(b, 3, 1500);
            Fill(b, 20, 777);
        });
        const std::vector<uint8_t> before = BankImage(document);
        change(document);
        const std::vector<uint8_t> after = BankImage(document);
        // Without this check, a change that did nothing would pass every undo and redo comparison
        // below.
        ASSERT_NE(before, after);
        std::vector<VoiceChangeKind> heard;
        document.Listen([&](const VoiceChange& c) { heard.push_back(c.kind); });
        ASSERT_TRUE(document.Undo());
        // This reads the image before any BuildImage, so the undo itself must have rebuilt it.
        EXPECT_EQ(document.Bank().Image, before); // rebuilt by the undo itself
        EXPECT_EQ(BankImage(document), before);
        ASSERT_TRUE(document.Redo());
        EXPECT_EQ(BankImage(document), after);
        // Undo and redo are announced with their own kinds, not the kind of the change they
        // replay.
        EXPECT_EQ(heard, (std::vector<VoiceChangeKind>{VoiceChangeKind::Undo, VoiceChangeKind::Redo}));
        // A new change drops what could be redone.
        ASSERT_TRUE(document.Undo());
        document.Edit(VoiceChangeKind::Import, [](VoiceBank& b) { Fill(b, 30, 99); });
        EXPECT_FALSE(document.CanRedo());
        // The two undos remove the new edit and then the setup import. The change undone before
        // the new edit was dropped, so nothing else is left to undo.
        ASSERT_TRUE(document.Undo());
        ASSERT_TRUE(document.Undo());
        EXPECT_FALSE(document.CanUndo());
        VoiceDocument empty;
        EXPECT_EQ(BankImage(document), BankImage(empty));
    }
    std::remove(path.c_str());
}

// Deleting empty event 9 and applying the document's own image are changes that alter no phrase.
// Three failed loads follow.
TEST(VoiceDocument, NothingIsAnnouncedWhereNothingChanged) {
    VoiceDocument document;
    document.Edit(VoiceChangeKind::Import, [](VoiceBank& b) { Fill(b, 3, 4000); });
    document.BuildImage();
    const std::vector<uint8_t> image = document.Bank().Image;
    std::vector<VoiceChange> heard;
    document.Listen([&](const VoiceChange& change) { heard.push_back(change); });

    // Deleting an empty event; the same phrases again (a read that failed
    // hands back the image it was given).
    document.Edit(VoiceChangeKind::Delete, [](VoiceBank& b) { b.ClearSlot(9); });
    document.ApplyImage(image, VoiceChangeKind::Transfer);
    // Files that cannot be loaded: missing, short, with a wrong checksum.
    const std::string shortFile = testing::TempDir() + "voicedocument_short.vce";
    const std::string badSum = testing::TempDir() + "voicedocument_badsum.vce";
    // A 1000-byte prefix makes a short file. Flipping the middle byte changes an image byte while
    // the checksum stays old. Load returns 1 for missing or short files and 2 for a bad checksum.
    std::string bytes = voice::VoiceFileBytes(image);
    std::ofstream(shortFile, std::ios::binary) << bytes.substr(0, 1000);
    bytes[bytes.size() / 2] ^= 1;
    std::ofstream(badSum, std::ios::binary) << bytes;
    EXPECT_EQ(document.Load(testing::TempDir() + "voicedocument_missing.vce"), 1);
    EXPECT_EQ(document.Load(shortFile), 1);
    EXPECT_EQ(document.Load(badSum), 2);
    std::remove(shortFile.c_str());
    std::remove(badSum.c_str());

    EXPECT_TRUE(heard.empty());
    // UsedSamples staying at 4000 shows that no failed load put phrases into any other slot.
    EXPECT_EQ(document.Bank().Slots[3].Count, 4000u);
    EXPECT_EQ(document.Bank().UsedSamples(), 4000u);
}

} // namespace
