// The column-spec manager: loading a profile folder, creating, copying,
// finding and removing specs, and when removed specs' files go.
#include "../library/ScratchFolder.h"
#include "navigation/ColumnSpecManager.h"

#include <gtest/gtest.h>

namespace {

const char kShippedProfile[] = TESSARO_RESOURCES_FOLDER "/profile";

std::vector<String> Names(const CColumnSpecManager& specs) {
    std::vector<CBrandColumnSpec*> all;
    specs.GetAll(all);
    std::vector<String> names;
    for (const CBrandColumnSpec* spec : all)
        names.push_back(spec->GetName());
    return names;
}

TEST(ColumnSpecManagerTest, ShippedDefaultProfileLoadsWhole) {
    CColumnSpecManager specs;
    ASSERT_TRUE(specs.LoadAll(kShippedProfile));
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0]->GetName(), "0");
    ASSERT_EQ(specs[0]->size(), 7u); // every formula compiles
    EXPECT_EQ((*specs[0])[6]->formula, "PER()");
    EXPECT_EQ((*specs[0])[6]->alignment, 1);
}

TEST(ColumnSpecManagerTest, BrokenFilesAreSkippedAndReloadReadsAgain) {
    ScratchFolder folder;
    folder.Write("a.qf5", "<Columns>\r\nName,NAME(),5,80,0\r\nShort,CODE(),5,80\r\n");
    folder.Write("b.qf5", "<Columns>\r\nPER,PER(,2,60,1\r\nName,NAME(),5,80,0\r\n");

    CColumnSpecManager specs;
    ASSERT_TRUE(specs.LoadAll(folder.Path()));
    EXPECT_EQ(Names(specs), std::vector<String>{"b"});
    ASSERT_EQ(specs[0]->size(), 1u);
    EXPECT_EQ((*specs[0])[0]->name, "Name");

    folder.Write("a.qf5", "<Columns>\r\n");
    ASSERT_TRUE(specs.Reload());
    EXPECT_EQ(Names(specs), (std::vector<String>{"a", "b"}));

    ScratchFolder broken;
    broken.Write("x.qf5", "<Columns>\r\nShort,CODE(),5\r\n");
    CColumnSpecManager none;
    EXPECT_FALSE(none.LoadAll(broken.Path()));
    EXPECT_TRUE(none.empty());
}

TEST(ColumnSpecManagerTest, CreatesNewAndCopiedSpecsWithTheirFiles) {
    ScratchFolder folder;
    // Written as the settings document writes it, so a save gives the same bytes.
    const char base[] = "[Other]\r\nKeep,1\r\n\r\n<Columns>\r\nPER,PER(),2,60,1\r\n\r\n";
    folder.Write("base.qf5", base);
    CColumnSpecManager specs;
    ASSERT_TRUE(specs.LoadAll(folder.Path()));

    ASSERT_TRUE(specs.CreateNew("新規"));
    EXPECT_EQ(folder.Read("新規.qf5"), "<Columns>\r\n\r\n");
    ASSERT_TRUE(specs.CreateCopy("copy", *specs.Find("base")));
    EXPECT_EQ(folder.Read("copy.qf5"), base);
    EXPECT_EQ(Names(specs), (std::vector<String>{"base", "新規", "copy"}));
    EXPECT_EQ(specs.Find("copy")->GetPath(), folder.File("copy.qf5"));
    // The copy is a spec of its own.
    specs.Find("copy")->RemoveColumn(0);
    EXPECT_EQ(specs.Find("base")->size(), 1u);

    // Refused: nothing changes and no file is written.
    for (const char* name : {"", "base", "BASE", "Copy", " pad", "a/b", "(null)", "[x]", "<x>"}) {
        EXPECT_FALSE(specs.CreateNew(name)) << name;
        EXPECT_FALSE(specs.CreateCopy(name, *specs.Find("base"))) << name;
    }
    EXPECT_EQ(specs.size(), 3u);
    EXPECT_EQ(folder.Read("a/b.qf5"), "");

    // Find compares bytes: letter case and full-width letters differ.
    EXPECT_EQ(specs.Find("Base"), nullptr);
    EXPECT_EQ(specs.Find("ｂａｓｅ"), nullptr);
    EXPECT_NE(specs.Find("base"), nullptr);
}

TEST(ColumnSpecManagerTest, UnwritableSpecIsNotKept) {
    ScratchFolder folder;
    folder.Write("base.qf5", "<Columns>\r\n");
    CColumnSpecManager specs;
    ASSERT_TRUE(specs.LoadAll(folder.Path()));
    // Folders in the way of the files make the writes fail, also for root.
    platform::fs::MakeDirectory(folder.File("new.qf5"));
    platform::fs::MakeDirectory(folder.File("copy.qf5"));
    EXPECT_FALSE(specs.CreateNew("new"));
    EXPECT_FALSE(specs.CreateCopy("copy", *specs[0]));
    EXPECT_EQ(Names(specs), std::vector<String>{"base"});
}

TEST(ColumnSpecManagerTest, RemovedSpecFilesGoAtClearUnlessTakenOver) {
    ScratchFolder folder;
    folder.Write("a.qf5", "<Columns>\r\nPER,PER(),2,60,1\r\n");
    folder.Write("b.qf5", "<Columns>\r\n");
    {
        CColumnSpecManager specs;
        ASSERT_TRUE(specs.LoadAll(folder.Path()));
        CBrandColumnSpec* removed = specs.Find("a");
        specs.Remove("a");
        specs.Remove("b");
        EXPECT_EQ(specs.Find("a"), nullptr);
        EXPECT_TRUE(specs.empty());
        EXPECT_EQ(removed->size(), 1u); // still alive until the next clear
        EXPECT_NE(folder.Read("a.qf5"), "");

        // A new spec under a removed name takes its file over.
        ASSERT_TRUE(specs.CreateNew("a"));
        EXPECT_TRUE(specs.Reload());
        EXPECT_EQ(Names(specs), std::vector<String>{"a"});
        EXPECT_EQ(folder.Read("a.qf5"), "<Columns>\r\n\r\n");
        EXPECT_EQ(folder.Read("b.qf5"), "");

        specs.Remove("a");
        EXPECT_EQ(folder.Read("a.qf5"), "<Columns>\r\n\r\n");
    }
    // The manager's end deletes what was removed.
    EXPECT_EQ(folder.Read("a.qf5"), "");
}

} // namespace
