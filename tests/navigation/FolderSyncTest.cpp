// Bookmark actions where the profile folder cannot be synced (a NAS share
// that answers EINVAL, a gocryptfs mount that answers ENOTSUP): each is kept,
// nothing is told, and the settings and the files agree at the next start.
// Where one sync fails as a failing disk's does (EIO), the next start shows
// what the box said.
#include "../common/FolderSyncs.h"
#include "../library/ScratchFolder.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/BrandTreeModel.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

class Nodes : public CBrandTreeNodes {
public:
    void AddNode(CBrandTreeItem& item, const String&, CBTIGroup*) override { item.SetNode(&item); }
    void RemoveNode(CBrandTreeItem& item) override { item.SetNode(nullptr); }
};

class BookmarkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        SetSettingsWriter([this] { return Settings().Save(Ini().c_str()); });
        SetTreeFailureReport([this](const String& message) { told.push_back(message); });
    }
    void TearDown() override {
        SetSettingsWriter({});
        SetTreeFailureReport({});
        CUserFilterManager::Instance().Clear();
        CColumnSpecManager::Instance().Clear();
        Settings().Load(m_profile.File("none.ini"));
    }
    static CSettingsDocument& Settings() { return CSettingsDocument::GetInstance(); }
    std::string Ini() const { return m_profile.File("Tessaro.ini"); }
    void Load() {
        CUserFilterManager::Instance().Clear();
        CColumnSpecManager::Instance().Clear();
        ASSERT_TRUE(CColumnSpecManager::Instance().LoadAll(m_profile.Path()));
        ASSERT_TRUE(CUserFilterManager::Instance().LoadAll(m_profile.Path()));
    }

    // The bookmarks the next start shows, each with its codes, after the
    // start has done what it does to the profile.
    std::map<String, std::string> NextStart() {
        std::map<String, std::string> shown;
        EXPECT_TRUE(Settings().Load(Ini()));
        // A profile without bookmark files loads no filter.
        CUserFilterManager::Instance().Clear();
        CUserFilterManager::Instance().LoadAll(m_profile.Path());
        Nodes next;
        CBrandTreeModel model(next);
        model.Build();
        for (const CBrandTreeItem* item : model.GetBookmarkGroup().GetChildren()) {
            const auto* bookmark = dynamic_cast<const CBTIBookmarkItem*>(item);
            std::string codes;
            for (const CBrand& brand : *bookmark->GetBookmark())
                codes += brand.Code() + "\r\n";
            shown[bookmark->GetName()] = codes;
        }
        return shown;
    }
    // A profile of one bookmark "mark", and settings on disk naming it.
    void Reset() {
        for (const std::string& name : platform::fs::ListDirectory(m_profile.Path()))
            platform::fs::Remove(m_profile.File(name));
        m_profile.Write("0.qf5", "<Columns>\r\n");
        m_profile.Write("mark.qf3", "7203\r\n1301\r\n");
        Settings().Load(m_profile.File("none.ini"));
        Settings().GetList("Bookmark").AddRow(CVariant("mark"), 2);
        ASSERT_TRUE(Settings().Save(Ini().c_str()));
        Load();
        told.clear();
    }
    // The files of the profile: the settings, the spec and one per bookmark shown.
    std::set<std::string> FilesOf(const std::map<String, std::string>& shown) const {
        std::set<std::string> files{"0.qf5", "Tessaro.ini"};
        for (const auto& [name, codes] : shown)
            files.insert(name + ".qf3");
        return files;
    }
    std::set<std::string> Listed() const {
        const std::vector<std::string> names = platform::fs::ListDirectory(m_profile.Path());
        return std::set<std::string>(names.begin(), names.end());
    }

    ScratchFolder m_profile;
    Nodes nodes;
    std::vector<String> told;
};

class FolderSyncTest : public BookmarkFolderTest, public ::testing::WithParamInterface<int> {};

// Made, copied, renamed and given brands: the next start (the settings and
// the profile read again) shows each bookmark with its brands.
TEST_P(FolderSyncTest, BookmarkActionsAreKeptAndTheNextStartShowsThem) {
    {
        const FolderSyncs syncs(GetParam());
        CBrandTreeModel model(nodes);
        model.Build();
        ASSERT_NE(model.NewBookmark(), nullptr);
        CBTIBookmarkItem* copy = model.CopyBookmark("mark");
        ASSERT_NE(copy, nullptr);
        model.SetPendingRename(copy);
        String label;
        EXPECT_EQ(model.EndRename("kept", false, label), TreeNameCheck::kAccepted);
        CBrandList dropped;
        dropped.Add("6501");
        EXPECT_TRUE(CBrandTreeModel::DropBrands(copy, dropped));
        EXPECT_GE(syncs.CountOf(m_profile.Path().c_str()), 5);
    }
    EXPECT_EQ(told, std::vector<String>());

    ASSERT_TRUE(Settings().Load(Ini()));
    Load();
    std::map<String, size_t> shown;
    for (const CCsvTable::Row& row : Settings().GetList("Bookmark").GetRows()) {
        const String name = row.front().ToString();
        const CFilterBookmark* bookmark = CUserFilterManager::Instance().FindBookmark(name);
        shown[name] = bookmark ? bookmark->size() : size_t(-1);
    }
    EXPECT_EQ(shown, (std::map<String, size_t>{{"kept", 3}, {"mark", 2}, {"新規お気に入り", 0}}));
    EXPECT_EQ(m_profile.Read("kept.qf3"), "7203\r\n1301\r\n6501\r\n");
    EXPECT_FALSE(platform::fs::Exists(m_profile.File("mark(2).qf3")));
}

INSTANTIATE_TEST_SUITE_P(Refused, FolderSyncTest, ::testing::Values(EINVAL, ENOTSUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == EINVAL ? "EINVAL" : "ENOTSUP";
                         });

void RenameMark(CBrandTreeModel& model, const char* name) {
    model.SetPendingRename(model.FindBookmarkItem("mark"));
    String label;
    EXPECT_EQ(model.EndRename(name, false, label), TreeNameCheck::kAccepted);
}

// One folder sync of a bookmark action fails with EIO (the first, the
// second, ... until the action has no more), and the program is killed
// after the action, before it writes the settings again: the next start
// shows the bookmarks as before the action where the box told it was not
// saved, and as after it where nothing was told, each with its brands and
// its file, and no other file.
TEST_F(BookmarkFolderTest, AFailingFolderSyncLeavesTheNextStartAsTheBoxSaid) {
    using Tree = std::map<String, std::string>;
    const Tree before{{"mark", "7203\r\n1301\r\n"}};
    const struct {
        const char* name;
        std::function<void(CBrandTreeModel&)> act;
        Tree after;
    } cases[] = {
        {"new",
         [](CBrandTreeModel& model) { model.NewBookmark(); },
         {{"mark", "7203\r\n1301\r\n"}, {"新規お気に入り", ""}}},
        {"copy",
         [](CBrandTreeModel& model) { model.CopyBookmark("mark"); },
         {{"mark", "7203\r\n1301\r\n"}, {"mark(2)", "7203\r\n1301\r\n"}}},
        {"rename",
         [](CBrandTreeModel& model) { RenameMark(model, "r1"); },
         {{"r1", "7203\r\n1301\r\n"}}},
        {"delete", [](CBrandTreeModel& model) { model.DeleteBookmark("mark"); }, {}},
    };
    for (const auto& c : cases) {
        int failed = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", folder sync " + std::to_string(step) + " failed");
            Reset();
            size_t syncs = 0;
            {
                CBrandTreeModel model(nodes);
                model.Build();
                const FolderSyncs failing(EIO, step);
                c.act(model);
                syncs = failing.Synced().size();
            }
            const Tree shown = NextStart();
            if (syncs < size_t(step)) {
                // No sync failed: the action was kept without a word.
                EXPECT_EQ(told, std::vector<String>());
                EXPECT_EQ(shown, c.after);
                EXPECT_EQ(Listed(), FilesOf(c.after));
                break;
            }
            ++failed;
            EXPECT_LE(told.size(), 1u);
            EXPECT_EQ(shown, told.empty() ? c.after : before) << testing::PrintToString(told);
            EXPECT_EQ(Listed(), FilesOf(shown));
        }
        EXPECT_GE(failed, 1) << c.name;
    }
}

// A rename refused after a folder sync failed (EIO) leaves nothing in the
// way: the same rename, with the disk well again, is kept.
TEST_F(BookmarkFolderTest, ARenameRefusedByAFailingSyncCanBeMadeAgain) {
    for (int step = 1;; ++step) {
        SCOPED_TRACE("folder sync " + std::to_string(step) + " failed");
        Reset();
        size_t syncs = 0;
        {
            CBrandTreeModel model(nodes);
            model.Build();
            {
                const FolderSyncs failing(EIO, step);
                RenameMark(model, "r1");
                syncs = failing.Synced().size();
            }
            if (syncs < size_t(step)) break;
            if (told.empty()) continue;
            ASSERT_NE(model.FindBookmarkItem("mark"), nullptr);
            told.clear();
            RenameMark(model, "r1");
            EXPECT_EQ(told, std::vector<String>());
            ASSERT_NE(model.FindBookmarkItem("r1"), nullptr);
        }
        const std::map<String, std::string> after{{"r1", "7203\r\n1301\r\n"}};
        EXPECT_EQ(NextStart(), after);
        EXPECT_EQ(Listed(), FilesOf(after));
    }
}

} // namespace
