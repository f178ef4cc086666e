// The undo history: steps come back in reverse order and go forward again, a
// new step drops what could be redone, and the oldest steps give way to the
// bound on steps and on bytes while the newest is always kept.

#include "common/undohistory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using History = common::UndoHistory<std::string>;

History Make(size_t steps, size_t bytes) {
    return History(steps, bytes, [](const std::string& s) { return s.size(); });
}

TEST(UndoHistory, UndoRedoAndANewStepDropsRedo) {
    History h = Make(10, 1000);
    EXPECT_EQ(h.Undo(), nullptr);
    EXPECT_EQ(h.Redo(), nullptr);
    h.Record("a", "b");
    h.Record("b", "c");
    ASSERT_TRUE(h.CanUndo());
    EXPECT_EQ(*h.Undo(), "b");
    EXPECT_EQ(*h.Undo(), "a");
    EXPECT_FALSE(h.CanUndo());
    EXPECT_EQ(*h.Redo(), "b");
    EXPECT_TRUE(h.CanRedo());
    h.Record("b", "x");
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(*h.Undo(), "b");
    EXPECT_EQ(*h.Undo(), "a");
    EXPECT_EQ(h.Undo(), nullptr);
}

TEST(UndoHistory, OldestStepsGiveWayToTheBounds) {
    // Three steps at most.
    History bySteps = Make(3, 1000);
    for (char c = 'a'; c < 'f'; ++c)
        bySteps.Record(std::string(1, c), std::string(1, char(c + 1)));
    EXPECT_EQ(bySteps.Steps(), 3u);
    EXPECT_EQ(*bySteps.Undo(), "e");
    EXPECT_EQ(*bySteps.Undo(), "d");
    EXPECT_EQ(*bySteps.Undo(), "c");
    EXPECT_EQ(bySteps.Undo(), nullptr);

    // 20 bytes at most: steps of 8 bytes, two fit.
    History byBytes = Make(100, 20);
    byBytes.Record("1111", "2222");
    byBytes.Record("2222", "3333");
    EXPECT_EQ(byBytes.Steps(), 2u);
    byBytes.Record("3333", "4444");
    EXPECT_EQ(byBytes.Steps(), 2u);
    EXPECT_LE(byBytes.Bytes(), 20u);
    // A step larger than the bound on its own is still kept.
    byBytes.Record(std::string(30, 'x'), std::string(30, 'y'));
    EXPECT_EQ(byBytes.Steps(), 1u);
    EXPECT_EQ(*byBytes.Undo(), std::string(30, 'x'));
    EXPECT_FALSE(byBytes.CanUndo());
}

} // namespace
