// The column-spec and user filter managers on the shipped default profile and
// on folders with broken files.
#include "../library/ScratchFolder.h"
#include "core/UserFolders.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

namespace {

// The default profile's shipped files are expected to load into exactly one column spec, named
// "0", and two user filters.
TEST(NavigationTest, ShippedDefaultProfileLoadsWhole) {
    CColumnSpecManager specs;
    ASSERT_TRUE(specs.LoadAll(GetDefaultProfileFolder()));
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0]->GetName(), "0");
    ASSERT_EQ(specs[0]->size(), 7u); // every formula compiles
    EXPECT_EQ((*specs[0])[6]->formula, "PER()");
    EXPECT_EQ((*specs[0])[6]->alignment, 1);

    CUserFilterManager filters;
    ASSERT_TRUE(filters.LoadAll(GetDefaultProfileFolder()));
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_NE(dynamic_cast<CFilterScreening*>(filters[0].get()), nullptr);
    EXPECT_EQ(filters[0]->GetName(), "ゴールデンクロス(5日・25日)");
    // The lookup matches only bookmarks: the screening's own name finds nothing.
    ASSERT_NE(filters.FindBookmark("お気に入り"), nullptr);
    EXPECT_EQ(filters.FindBookmark("ゴールデンクロス(5日・25日)"), nullptr);
}

TEST(NavigationTest, BrokenFilesAreSkippedAndBadColumnsDropped) {
    ScratchFolder folder;
    folder.Write("a.qf5", "<Columns>\r\nName,NAME(),5,80,0\r\nShort,CODE(),5,80\r\n");
    folder.Write("b.qf5", "<Columns>\r\nPER,PER(,2,60,1\r\nName,NAME(),5,80,0\r\n");
    folder.Write("c.qf4", "[Config]\r\nName,bad\r\nCondExpr,PER( <\r\n");
    folder.Write("d.qf4", "[Config]\r\nName,\r\nCondExpr,PER() < 10\r\n");

    CColumnSpecManager specs;
    ASSERT_TRUE(specs.LoadAll(folder.Path()));
    // a.qf5 is rejected whole for its four-field row, while b.qf5 is kept minus its unbalanced
    // PER( column.
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0]->GetName(), "b");
    ASSERT_EQ(specs[0]->size(), 1u);
    EXPECT_EQ((*specs[0])[0]->name, "Name");

    CUserFilterManager filters;
    // Both .qf4 files are broken, so nothing loads and LoadAll fails; once the one-brand x.qf3 is
    // added, one filter loads and it succeeds.
    EXPECT_FALSE(filters.LoadAll(folder.Path()));
    folder.Write("x.qf3", "7203\r\n");
    EXPECT_TRUE(filters.LoadAll(folder.Path()));
    EXPECT_EQ(filters.size(), 1u);

    // Reload forgets what was loaded and reads the folder again.
    folder.Write("a.qf5", "<Columns>\r\n");
    ASSERT_TRUE(specs.Reload());
    // a.qf5, now only its header, loads on the reread, beside b.
    EXPECT_EQ(specs.size(), 2u);
}

} // namespace
