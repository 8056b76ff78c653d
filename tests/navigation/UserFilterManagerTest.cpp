// The user filter manager: loading screenings and bookmarks, the searches,
// creating screenings and removing filters with their observers told.
#include "../library/ScratchFolder.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Bookmark files that are no plain file: a FIFO, a folder, a link to a
// device and a link leading nowhere. Each is skipped as a file that does
// not load, and the FIFO is never opened: a writer waiting for a reader of
// it is still waiting once the load has returned. A link to a plain file
// loads.
TEST(UserFilterManagerTest, OnlyPlainFilesAreReadAsBookmarksAndAFifoIsNeverWaitedOn) {
    ScratchFolder folder;
    folder.Write("plain.qf3", "7203\r\n");
    ASSERT_EQ(::symlink("plain.qf3", folder.File("linked.qf3").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", folder.File("device.qf3").c_str()), 0);
    ASSERT_EQ(::symlink("gone.qf3", folder.File("nowhere.qf3").c_str()), 0);
    ASSERT_TRUE(platform::fs::MakeDirectory(folder.File("folder.qf3")));
    const std::string fifo = folder.File("fifo.qf3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing waits for its reader: a load that opens it
    // is let through with an empty file rather than kept waiting.
    std::atomic<bool> read{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        read = true;
        if (fd >= 0) ::close(fd);
    });

    CUserFilterManager filters;
    EXPECT_TRUE(filters.LoadAll(folder.Path()));
    EXPECT_FALSE(read);
    std::vector<String> names;
    for (const auto& filter : filters)
        names.push_back(filter->GetName());
    EXPECT_EQ(names, (std::vector<String>{"linked", "plain"}));
    ASSERT_NE(filters.FindBookmark("linked"), nullptr);
    EXPECT_EQ(filters.FindBookmark("linked")->size(), 1u);

    // The writer's wait ends.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) ::close(reader);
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
