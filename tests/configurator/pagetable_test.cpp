// The page table as the description of the navigation tree: every node's
// parent comes before it and the table's order is a depth-first walk, so
// that a tree built from it gives each node its table index.

#include "configurator/core/pagetable.h"

#include <gtest/gtest.h>

namespace {

using config::kPageCount;
using config::kPageTable;

TEST(PageTable, ParentsMakeADepthFirstTree) {
    EXPECT_EQ(kPageTable[0].parent, -1);
    for (int i = 1; i < kPageCount; ++i) {
        SCOPED_TRACE(i);
        const int parent = kPageTable[size_t(i)].parent;
        ASSERT_GE(parent, 0);
        ASSERT_LT(parent, i);
        // Depth first: every node between the parent and this one lies below the parent.
        for (int between = parent + 1; between < i; ++between) {
            int up = between;
            while (up > parent)
                up = kPageTable[size_t(up)].parent;
            EXPECT_EQ(up, parent) << "node " << between;
        }
        EXPECT_FALSE(kPageTable[size_t(i)].caption.empty());
    }
}

TEST(PageTable, RecordPagesAreNumberedUnderTheirParent) {
    // The n-th child page of a kind edits record n, and says so in its caption.
    struct Kind {
        config::PagePanel panel;
        int count;
        const char* firstCaption;
    };
    for (const Kind& k :
         {Kind{config::PagePanel::Connection, 8, "Соединение 1"}, Kind{config::PagePanel::Input, 8, "Вход 1"},
          Kind{config::PagePanel::Output, 7, "Реле 1"}}) {
        const int first = config::FirstIndexOf(k.panel);
        EXPECT_EQ(kPageTable[size_t(first)].caption, k.firstCaption);
        for (int r = 0; r < k.count; ++r) {
            const config::PageInfo& page = kPageTable[size_t(first + r)];
            EXPECT_EQ(page.panel, k.panel);
            EXPECT_EQ(page.record, r);
            EXPECT_EQ(page.parent, kPageTable[size_t(first)].parent);
        }
    }
}

} // namespace
