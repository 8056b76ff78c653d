// The user filter manager: loading screenings and bookmarks, the searches,
// creating screenings and removing filters with their observers told.
#include "../library/ScratchFolder.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

namespace {

const char kShippedProfile[] = TESSARO_RESOURCES_FOLDER "/profile";

TEST(UserFilterManagerTest, ShippedDefaultProfileLoadsWhole) {
    CUserFilterManager filters;
    ASSERT_TRUE(filters.LoadAll(kShippedProfile));
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_NE(dynamic_cast<CFilterScreening*>(filters[0].get()), nullptr);
    EXPECT_EQ(filters[0]->GetName(), "ゴールデンクロス(5日・25日)");
    ASSERT_NE(filters.FindBookmark("お気に入り"), nullptr);
    EXPECT_EQ(filters.FindBookmark("ゴールデンクロス(5日・25日)"), nullptr);
}

TEST(UserFilterManagerTest, LoadsGoodFilesScreeningsFirst) {
    ScratchFolder folder;
    folder.Write("a.qf3", "7203\r\n");
    folder.Write("bad.qf4", "[Config]\r\nName,bad\r\nCondExpr,PER( <\r\n");
    folder.Write("empty.qf4", "[Config]\r\nName,\r\nCondExpr,PER() < 10\r\n");
    folder.Write("nocond.qf4", "[Config]\r\nName,x\r\n");
    folder.Write("s.qf4", "[Config]\r\nName,お気に入り\r\nCondExpr,PER() < 10\r\n");
    folder.Write("お気に入り.qf3", "1301\r\n");

    CUserFilterManager filters;
    ASSERT_TRUE(filters.LoadAll(folder.Path()));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0]->GetName(), "お気に入り");
    EXPECT_NE(dynamic_cast<CFilterScreening*>(filters[0].get()), nullptr);
    EXPECT_EQ(filters[1]->GetName(), "a");
    // The one that does not parse any more stays on disk as it was.
    EXPECT_EQ(folder.Read("bad.qf4"), "[Config]\r\nName,bad\r\nCondExpr,PER( <\r\n");

    // The same name on both kinds: each search finds its own.
    EXPECT_EQ(filters.FindFilter("お気に入り"), filters[0].get());
    EXPECT_EQ(filters.FindScreening("お気に入り"), filters[0].get());
    EXPECT_EQ(filters.FindBookmark("お気に入り"), filters[2].get());
    EXPECT_EQ(filters.FindScreening("a"), nullptr);
    EXPECT_EQ(filters.FindFilter("bad"), nullptr);

    std::vector<CFilterScreening*> screenings(5, nullptr);
    filters.GetScreeningFilters(screenings);
    EXPECT_EQ(screenings, std::vector<CFilterScreening*>{filters.FindScreening("お気に入り")});
}

TEST(UserFilterManagerTest, EmptyOrBookmarkOnlyFolders) {
    ScratchFolder folder;
    CUserFilterManager filters;
    EXPECT_FALSE(filters.LoadAll(folder.Path()));
    folder.Write("x.qf3", "7203\r\n");
    EXPECT_TRUE(filters.LoadAll(folder.Path()));
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters.GetFilePath("y", "qf3"), folder.File("y.qf3"));
    EXPECT_EQ(filters.GetFilePath("../y", "qf3"), "");
}

TEST(UserFilterManagerTest, CreatesScreeningsUnderFreeNamesOnly) {
    ScratchFolder folder;
    folder.Write("bad.qf4", "[Config]\r\nName,bad\r\nCondExpr,PER( <\r\n");
    folder.Write("mark.qf3", "7203\r\n");
    CUserFilterManager filters;
    ASSERT_TRUE(filters.LoadAll(folder.Path()));

    CFilterScreening* created = filters.CreateScreening("新規");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(filters.back().get(), created);
    EXPECT_EQ(created->GetCondition().GetExpression(), "0");
    CFilterScreening reread;
    ASSERT_TRUE(reread.Load(folder.File("新規.qf4")));
    EXPECT_EQ(reread.GetName(), "新規");

    // A user filter's name, a file that did not load, and names a user may
    // not give are refused.
    for (const char* name : {"新規", "mark", "bad", "", "a/b", " x", "(null)"})
        EXPECT_EQ(filters.CreateScreening(name), nullptr) << name;
    EXPECT_EQ(filters.size(), 2u);
    EXPECT_EQ(folder.Read("bad.qf4"), "[Config]\r\nName,bad\r\nCondExpr,PER( <\r\n");
}

class Forgetting : public CUserFilterObserver {
public:
    void OnFilterRemoving(const CBrandFilter* filter) override {
        if (filter == held) held = nullptr;
        ++calls;
    }
    const CBrandFilter* held = nullptr;
    int calls = 0;
};

TEST(UserFilterManagerTest, ObserversForgetAFilterBeforeItGoes) {
    CUserFilterManager filters;
    CFilterBookmark* first = filters.Append(std::make_unique<CFilterBookmark>("a"));
    CFilterBookmark* second = filters.Append(std::make_unique<CFilterBookmark>("b"));
    Forgetting one, two;
    one.held = first;
    two.held = second;
    filters.AddObserver(&one);
    filters.AddObserver(&two);

    EXPECT_TRUE(filters.Remove(first));
    EXPECT_EQ(one.held, nullptr);
    EXPECT_EQ(two.held, second);
    EXPECT_FALSE(filters.Remove(first)); // no longer held: nobody is told
    EXPECT_EQ(one.calls, 1);

    filters.RemoveObserver(&one);
    filters.Clear();
    EXPECT_TRUE(filters.empty());
    EXPECT_EQ(two.held, nullptr);
    EXPECT_EQ(one.calls, 1);
}

} // namespace
