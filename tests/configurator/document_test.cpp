// The configuration document: every kind of change is announced once, after
// it, with the blocks and bytes it changed; what changes nothing where
// nothing may change (a file that cannot be loaded, an edit that writes the
// same bytes) is not announced.

#include "configurator/core/document.h"

#include "configurator/core/cntfile.h"
#include "configurator/core/difference.h"
#include "configurator/core/layout.h"
#include "tests/support/configimages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using config::BlockKind;
using config::ChangeKind;
using config::ConfigImage;
using config::Document;
using config::DocumentChange;
using config::FieldId;

using testsupport::FactoryImage;

// Collects every DocumentChange the document announces from construction on, in announcement
// order. The listener captures this and is never removed, so a Heard must outlive every change
// made to its document.
struct Heard {
    std::vector<DocumentChange> changes;
    explicit Heard(Document& document) {
        document.Listen([this](const DocumentChange& c) { changes.push_back(c); });
    }
};

// testing::TempDir() ends in a path separator, so the name is appended without adding one.
std::string TempPath(const char* name) {
    return (testing::TempDir() + name);
}

TEST(Document, EveryKindOfChangeIsAnnouncedWithItsBytes) {
    const std::string path = TempPath("document_test.cnt");
    // One byte in names and one in keys are flipped by a nonzero XOR, so odd differs from the
    // factory image in those two bytes whatever their values were.
    ConfigImage odd = FactoryImage();
    odd.names[5] ^= 0x21;
    odd.keys[40] ^= 0x5A;
    // The file holds the same image as odd, so the "open" case loads what the "transfer" case
    // replaces with.
    ASSERT_EQ(config::SaveConfiguration(odd, path), config::kCntOk);

    struct Case {
        const char* name;
        ChangeKind kind;
        std::function<void(Document&)> change;
        std::vector<config::BlockChange> expected; // empty: every block of FactoryImage() vs cleared
    };
    const std::vector<Case> cases = {
        {"page store",
         ChangeKind::PageStore,
         [](Document& d) {
             // Set takes the value before the record index: here DialCount of connection record 2
             // becomes 3.
             d.Edit(ChangeKind::PageStore,
                    [](ConfigImage& i) { config::Set(i.connections, FieldId::DialCount, 3, 2); });
         },
         {}},
        {"defaults", ChangeKind::Defaults, [](Document& d) { d.SetDefaults(); }, {}},
        {"open", ChangeKind::Open, [&](Document& d) { ASSERT_EQ(d.Load(path), config::kCntOk); }, {}},
        {"transfer", ChangeKind::Transfer, [&](Document& d) { d.Replace(odd, ChangeKind::Transfer); }, {}},
        {"take values",
         ChangeKind::TakeValues,
         [&](Document& d) {
             // Copying every differing row from odd inside one Edit makes all of them a single
             // TakeValues announcement, not one per row.
             d.Edit(ChangeKind::TakeValues, [&](ConfigImage& i) {
                 for (const config::Difference& row : config::Differences(i, odd))
                     config::TakeValue(i, odd, row);
             });
         },
         {}},
        {"connection types cleared",
         ChangeKind::ConnectionTypesCleared,
         [](Document& d) { d.ClearConnectionTypes(); },
         {}},
    };
    // Each case starts from a fresh Document, so one case's history and listeners cannot affect
    // another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        document.SetDefaults();
        // Every connection of a voice type gets a data one, so that clearing them changes bytes.
        document.Edit(ChangeKind::PageStore, [](ConfigImage& i) {
            for (int k = 0; k < 8; ++k)
                config::Set(i.connections, FieldId::ConnectionType, 1, k);
        });
        const ConfigImage before = document.Image();
        // The listener is attached only after the setup, so SetDefaults and the setup edit are not
        // among the heard changes and exactly one change is expected.
        Heard heard(document);
        c.change(document);
        ASSERT_EQ(heard.changes.size(), 1u);
        const DocumentChange& change = heard.changes[0];
        EXPECT_EQ(change.kind, c.kind);
        // What is announced is exactly what differs, first to last byte of each block.
        const auto expected = Document::Compare(before, document.Image());
        ASSERT_EQ(change.blocks.size(), expected.size());
        for (size_t b = 0; b < expected.size(); ++b) {
            EXPECT_EQ(change.blocks[b].block, expected[b].block);
            EXPECT_EQ(change.blocks[b].first, expected[b].first);
            EXPECT_EQ(change.blocks[b].count, expected[b].count);
        }
        // Defaults is exempt only from this non-empty check; its announced blocks must still equal
        // Compare above.
        if (c.kind != ChangeKind::Defaults) {
            EXPECT_FALSE(change.blocks.empty());
        }
    }
    std::remove(path.c_str());
}

TEST(Document, EveryKindOfChangeIsUndoneAndRedoneByteForByte) {
    const std::string path = TempPath("document_undo_test.cnt");
    ConfigImage odd = FactoryImage();
    odd.names[5] ^= 0x21;
    odd.keys[40] ^= 0x5A;
    ASSERT_EQ(config::SaveConfiguration(odd, path), config::kCntOk);
    const std::vector<std::pair<const char*, std::function<void(Document&)>>> cases = {
        {"page store",
         [](Document& d) {
             d.Edit(ChangeKind::PageStore,
                    [](ConfigImage& i) { config::Set(i.connections, FieldId::DialCount, 3, 2); });
         }},
        {"defaults", [](Document& d) { d.SetDefaults(); }},
        {"open", [&](Document& d) { ASSERT_EQ(d.Load(path), config::kCntOk); }},
        {"transfer", [&](Document& d) { d.Replace(odd, ChangeKind::Transfer); }},
        {"take values",
         [&](Document& d) {
             d.Edit(ChangeKind::TakeValues, [&](ConfigImage& i) {
                 for (const config::Difference& row : config::Differences(i, odd))
                     config::TakeValue(i, odd, row);
             });
         }},
        {"connection types cleared", [](Document& d) { d.ClearConnectionTypes(); }},
        {"table import",
         [](Document& d) { d.Edit(ChangeKind::TableImport, [](ConfigImage& i) { i.keys[7] ^= 3; }); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        Document document;
        // Cleared blocks with a few odd bytes, so that the factory configuration changes them.
        document.Edit(ChangeKind::PageStore, [](ConfigImage& i) {
            i.settings[17] = 0x12;
            for (int k = 0; k < 8; ++k)
                config::Set(i.connections, FieldId::ConnectionType, 1, k);
        });
        const std::string before = config::CntFileBytes(document.Image());
        change(document);
        const std::string after = config::CntFileBytes(document.Image());
        // The change must alter bytes, since an edit that changes nothing makes no step and Undo
        // would then undo the setup instead.
        ASSERT_NE(before, after);
        // Listening starts after the change, so exactly four announcements follow: Undo, Redo,
        // Undo, Undo.
        Heard heard(document);
        ASSERT_TRUE(document.Undo());
        EXPECT_EQ(config::CntFileBytes(document.Image()), before);
        ASSERT_TRUE(document.Redo());
        EXPECT_EQ(config::CntFileBytes(document.Image()), after);
        // Redo restored the newest step, so nothing is left to redo.
        EXPECT_FALSE(document.CanRedo());
        // Back to the start: the change and the edit that set up the document.
        ASSERT_TRUE(document.Undo());
        ASSERT_TRUE(document.Undo());
        EXPECT_FALSE(document.CanUndo());
        // With both steps undone, the image equals that of a newly constructed Document.
        EXPECT_TRUE(document.Image() == Document().Image());
        ASSERT_EQ(heard.changes.size(), 4u);
        EXPECT_EQ(heard.changes[0].kind, ChangeKind::Undo);
        EXPECT_EQ(heard.changes[1].kind, ChangeKind::Redo);
        EXPECT_FALSE(heard.changes[0].blocks.empty());
    }
    std::remove(path.c_str());
}

TEST(Document, OnlyChangedBytesMakeAStepAndANewChangeDropsRedo) {
    Document document;
    EXPECT_FALSE(document.Undo());
    EXPECT_FALSE(document.Redo());
    // SetDefaults is the only step here: the same-byte edit and the Replace by the current image
    // add none, so one Undo empties the history.
    document.SetDefaults();
    // A page stored without a changed byte, a file opened that holds what is there.
    document.Edit(ChangeKind::PageStore, [](ConfigImage& i) { i.settings[3] = i.settings[3]; });
    document.Replace(document.Image(), ChangeKind::Open);
    ASSERT_TRUE(document.Undo());
    EXPECT_FALSE(document.CanUndo());
    ASSERT_TRUE(document.CanRedo());
    // Any new step drops the redo list, even though the undone step is still held.
    document.Edit(ChangeKind::PageStore, [](ConfigImage& i) { i.names[0] ^= 1; });
    EXPECT_FALSE(document.CanRedo());
    EXPECT_FALSE(document.Redo());

    // The oldest steps give way once the history is full.
    Document full;
    for (size_t n = 0; n < Document::kUndoSteps + 5; ++n)
        full.Edit(ChangeKind::PageStore, [n](ConfigImage& i) { i.names[n % 100] ^= uint8_t(1 + n / 100); });
    size_t undone = 0;
    while (full.Undo())
        ++undone;
    // The five oldest edits were dropped, so only kUndoSteps undos succeed.
    EXPECT_EQ(undone, Document::kUndoSteps);
}

TEST(Document, ChangedRangeRunsFromFirstToLastDifferingByte) {
    ConfigImage a = FactoryImage();
    ConfigImage b = a;
    b.connections[9] ^= 0x40;
    b.connections[114] ^= 0x40;
    b.keys[0] ^= 1;
    // Compare gives one entry per changed block, in block order, with the first differing byte and
    // a count running to the last. Here Connections spans bytes 9 to 114, a count of 114 - 9 + 1 =
    // 106, and Keys spans its single byte 0. Unchanged blocks have no entry.
    const auto changes = Document::Compare(a, b);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].block, BlockKind::Connections);
    EXPECT_EQ(changes[0].first, 9u);
    EXPECT_EQ(changes[0].count, 106u);
    EXPECT_EQ(changes[1].block, BlockKind::Keys);
    EXPECT_EQ(changes[1].first, 0u);
    EXPECT_EQ(changes[1].count, 1u);
    EXPECT_TRUE(Document::Compare(a, a).empty());
}

TEST(Document, NothingIsAnnouncedWhereNothingChanged) {
    Document document;
    document.SetDefaults();
    const ConfigImage before = document.Image();
    Heard heard(document);

    // An edit that writes the bytes already there.
    document.Edit(ChangeKind::PageStore, [](ConfigImage& i) { i.settings[3] = i.settings[3]; });
    // Files that cannot be loaded: missing, short, with a wrong check byte.
    const std::string shortFile = TempPath("document_short.cnt");
    const std::string badCheck = TempPath("document_badcheck.cnt");
    {
        // The file is cut to its first 600 bytes, short of a whole configuration file.
        std::ofstream(shortFile, std::ios::binary) << config::CntFileBytes(FactoryImage()).substr(0, 600);
        std::string bytes = config::CntFileBytes(FactoryImage());
        // One bit in the data is flipped while the stored check byte is left as it was, so Load
        // reports kCntBadCheck rather than kCntFailed.
        bytes[40] ^= 1;
        std::ofstream(badCheck, std::ios::binary) << bytes;
    }
    // A missing file and a short one both give kCntFailed; none of these failed loads replaces the
    // image or is announced.
    EXPECT_EQ(document.Load(TempPath("document_missing.cnt")), config::kCntFailed);
    EXPECT_EQ(document.Load(shortFile), config::kCntFailed);
    EXPECT_EQ(document.Load(badCheck), config::kCntBadCheck);
    std::remove(shortFile.c_str());
    std::remove(badCheck.c_str());

    EXPECT_TRUE(heard.changes.empty());
    EXPECT_TRUE(document.Image() == before);

    // A replace by the same image is still announced: a file was opened.
    document.Replace(before, ChangeKind::Open);
    ASSERT_EQ(heard.changes.size(), 1u);
    EXPECT_TRUE(heard.changes[0].blocks.empty());
}

TEST(Document, ListenersHearInOrderAndCanLeave) {
    Document document;
    std::vector<int> order;
    int second = 0;
    document.Listen([&](const DocumentChange&) {
        order.push_back(1);
        document.Unlisten(second); // leaves before it is told
    });
    // Listen returns the id that Unlisten takes. second is captured by reference, so the first
    // listener sees the id stored here.
    second = document.Listen([&](const DocumentChange&) { order.push_back(2); });
    document.Listen([&](const DocumentChange&) { order.push_back(3); });
    // Listeners run in the order they were added. The first one removes the second during this
    // same announcement, so the second is skipped and the third still runs.
    document.SetDefaults();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

} // namespace
