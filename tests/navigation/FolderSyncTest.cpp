// Bookmark actions where the profile folder cannot be synced (a NAS share
// that answers EINVAL, a gocryptfs mount that answers ENOTSUP): each is kept,
// nothing is told, and the settings and the files agree at the next start.
#include "../common/FolderSyncs.h"
#include "../library/ScratchFolder.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/BrandTreeModel.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <vector>

namespace {

class Nodes : public CBrandTreeNodes {
public:
    void AddNode(CBrandTreeItem& item, const String&, CBTIGroup*) override { item.SetNode(&item); }
    void RemoveNode(CBrandTreeItem& item) override { item.SetNode(nullptr); }
};

class FolderSyncTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_profile.Write("0.qf5", "<Columns>\r\n");
        m_profile.Write("mark.qf3", "7203\r\n1301\r\n");
        Settings().Load(m_profile.File("none.ini"));
        Settings().GetList("Bookmark").AddRow(CVariant("mark"), 2);
        Load();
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

    ScratchFolder m_profile;
    Nodes nodes;
    std::vector<String> told;
};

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

} // namespace
