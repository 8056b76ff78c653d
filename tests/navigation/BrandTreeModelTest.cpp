// The brand tree's model over a scratch profile and a generated stock
// database: the groups it builds, and what making, copying, renaming,
// deleting and dropping do to the nodes, the rows and the bookmark files.
#include "../common/KillAtWrite.h"
#include "../library/ScratchFolder.h"
#include "core/Ranzel3.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandTreeModel.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"
#include "tools/samplegen/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The nodes as the model asks for them: labels by parent, in order.
class FakeNodes : public CBrandTreeNodes {
public:
    void AddNode(CBrandTreeItem& item, const String& label, CBTIGroup* parent) override {
        item.SetNode(&item);
        labels[&item] = label;
        children[parent].push_back(&item);
    }
    void RemoveNode(CBrandTreeItem& item) override {
        for (auto& [parent, list] : children)
            std::erase(list, &item);
        labels.erase(&item);
        item.SetNode(nullptr);
    }
    std::vector<String> Labels(CBTIGroup* parent) const {
        std::vector<String> result;
        if (auto it = children.find(parent); it != children.end())
            for (const CBrandTreeItem* item : it->second)
                result.push_back(labels.at(item));
        return result;
    }
    // The group of the top-level node with the label.
    CBTIGroup* Group(const String& label) const {
        for (CBrandTreeItem* item : children.at(nullptr))
            if (labels.at(item) == label) return dynamic_cast<CBTIGroup*>(item);
        return nullptr;
    }

    std::map<const CBrandTreeItem*, String> labels;
    std::map<const CBTIGroup*, std::vector<CBrandTreeItem*>> children;
};

class BrandTreeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_profile.Write("0.qf5", "<Columns>\r\n");
        m_profile.Write("wide.qf5", "<Columns>\r\n");
        m_profile.Write("s.qf4", "[Config]\r\nName,安い\r\nCondExpr,PER() < 10\r\n");
        m_profile.Write("mark.qf3", "7203\r\n1301\r\n");
        m_profile.Write("orphan.qf3", "6758\r\n");
        Settings().Load(m_profile.File("none.ini"));
        Specs().Clear();
        Filters().Clear();
        ASSERT_TRUE(Specs().LoadAll(m_profile.Path()));
        ASSERT_TRUE(Filters().LoadAll(m_profile.Path()));
        Table("Bookmark").AddRow(CVariant("mark"), 2);
        Table("Screening").AddRow(CVariant("cheap"), 3);
        Table("Screening").SetCell(CVariant("cheap"), 1, CVariant("安い"));
    }
    void TearDown() override {
        CRanzel3::GetInstance().Disconnect();
        Filters().Clear();
        Specs().Clear();
        Settings().Load(m_profile.File("none.ini"));
    }

    static CSettingsDocument& Settings() { return CSettingsDocument::GetInstance(); }
    static CColumnSpecManager& Specs() { return CColumnSpecManager::Instance(); }
    static CUserFilterManager& Filters() { return CUserFilterManager::Instance(); }
    static CCsvTable& Table(const char* name) { return Settings().GetList(name); }
    static bool HasTable(const char* name) { return Settings().GetLists().contains(name); }
    static std::vector<String> FirstCells(const char* table) {
        std::vector<String> names;
        for (const CCsvTable::Row& row : Table(table).GetRows())
            names.push_back(row.front().ToString());
        return names;
    }
    bool HasFile(const std::string& name) const {
        return platform::fs::Exists(m_profile.File(name));
    }

    ScratchFolder m_profile;
    FakeNodes nodes;
};

TEST_F(BrandTreeModelTest, BuildsTheSevenGroupsInOrder) {
    ScratchFolder data;
    SampleDataOptions options;
    options.brands = 8;
    options.years = 1;
    ASSERT_TRUE(WriteSampleDataFolder(data.Path(), options));
    ASSERT_TRUE(CRanzel3::GetInstance().OpenDatabase(data.File("stock.mdb")));
    StringList markets;
    StringList businesses;
    ASSERT_TRUE(CRanzel3::GetInstance().GetMarkets(markets));
    ASSERT_TRUE(CRanzel3::GetInstance().GetBusinesses(businesses));
    // The pseudo-brands' empty market and business give no node.
    const auto nonEmpty = [](const StringList& names) {
        std::vector<String> kept;
        std::copy_if(names.begin(), names.end(), std::back_inserter(kept),
                     [](const String& name) { return !name.empty(); });
        return kept;
    };
    Settings().GetSection("BuiltinFilter").Set("Market", CVariant("wide"));

    CBrandTreeModel model(nodes);
    model.Build();
    EXPECT_EQ(nodes.Labels(nullptr),
              (std::vector<String>{"銘柄カテゴリ", "株式", "市場別", "業種別", "株式ランキング",
                                   "株式スクリーニング", "お気に入り"}));
    EXPECT_EQ(nodes.Labels(nodes.Group("銘柄カテゴリ")),
              (std::vector<String>{"指数", "為替", "先物", "ETF", "REIT"}));
    EXPECT_EQ(nodes.Labels(nodes.Group("株式")),
              (std::vector<String>{"上場銘柄", "新高値", "新安値", "ストップ高", "ストップ安"}));
    EXPECT_EQ(nodes.Labels(nodes.Group("市場別")), nonEmpty(markets));
    EXPECT_EQ(nodes.Labels(nodes.Group("業種別")), nonEmpty(businesses));
    ASSERT_EQ(nodes.Labels(nodes.Group("市場別")).size(), 5u);
    EXPECT_EQ(nodes.Labels(nodes.Group("株式ランキング")),
              (std::vector<String>{"前日比ランキング", "出来高ランキング", "売買代金ランキング",
                                   "時価総額ランキング", "PERランキング", "PBRランキング",
                                   "EPSランキング", "BPSランキング", "配当ランキング",
                                   "配当利回りランキング"}));
    EXPECT_EQ(nodes.Labels(&model.GetScreeningGroup()), std::vector<String>{"cheap"});
    EXPECT_EQ(nodes.Labels(&model.GetBookmarkGroup()), std::vector<String>{"mark"});
    // A bookmark file without a row is not shown.
    EXPECT_EQ(model.FindBookmarkItem("orphan"), nullptr);

    // The default node is 指数 of the category group.
    ASSERT_NE(model.GetDefaultItem(), nullptr);
    EXPECT_EQ(nodes.labels.at(model.GetDefaultItem()), "指数");
    EXPECT_EQ(model.GetDefaultItem()->GetFilter()->GetName(), "指数");
    // Market nodes carry the spec stored for the group and a filter of their name.
    auto* marketGroup = nodes.Group("市場別");
    ASSERT_FALSE(marketGroup->GetChildren().empty());
    const CBrandTreeItem* market = marketGroup->GetChildren().front();
    EXPECT_EQ(market->GetColumnSpecName(), "wide");
    EXPECT_EQ(market->GetFilter()->GetName(), nodes.Labels(marketGroup).front());
    EXPECT_NE(marketGroup->GetGroupColumnSpec(), nullptr);
    // The screening item found its filter through its row.
    EXPECT_EQ(model.FindScreeningItem("cheap")->GetFilter(), Filters().FindScreening("安い"));
}

TEST_F(BrandTreeModelTest, WithoutDatabaseOrWithUnevenTablesGroupsStayEmpty) {
    Table("Bookmark").GetRows().push_back({CVariant("odd")});
    Table("Screening")
        .GetRows()
        .push_back({CVariant("a"), CVariant("b"), CVariant("c"), CVariant("d")});
    CBrandTreeModel model(nodes);
    model.Build();
    EXPECT_TRUE(nodes.Labels(nodes.Group("市場別")).empty());
    EXPECT_TRUE(nodes.Labels(nodes.Group("業種別")).empty());
    EXPECT_TRUE(nodes.Labels(&model.GetScreeningGroup()).empty());
    EXPECT_TRUE(nodes.Labels(&model.GetBookmarkGroup()).empty());
}

TEST_F(BrandTreeModelTest, NewAndCopiedNamesCountFromTwo) {
    CBrandTreeModel model(nodes);
    model.Build();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(model.NewBookmark(), nullptr);
        ASSERT_NE(model.NewScreening(), nullptr);
    }
    EXPECT_EQ(
        nodes.Labels(&model.GetBookmarkGroup()),
        (std::vector<String>{"mark", "新規お気に入り", "新規お気に入り(2)", "新規お気に入り(3)"}));
    EXPECT_EQ(nodes.Labels(&model.GetScreeningGroup()),
              (std::vector<String>{"cheap", "新規スクリーニング", "新規スクリーニング(2)",
                                   "新規スクリーニング(3)"}));
    EXPECT_EQ(FirstCells("Bookmark"), nodes.Labels(&model.GetBookmarkGroup()));
    EXPECT_EQ(FirstCells("Screening"), nodes.Labels(&model.GetScreeningGroup()));
    // A new bookmark gets the manager's first spec and an empty file at once.
    EXPECT_EQ(Table("Bookmark").GetCell(CVariant("新規お気に入り(2)"), 1).ToString(), "0");
    EXPECT_TRUE(HasFile("新規お気に入り(3).qf3"));
    EXPECT_EQ(Table("Screening").GetColumnCount(), 3);

    ASSERT_NE(model.CopyBookmark("mark"), nullptr);
    ASSERT_NE(model.CopyBookmark("mark(2)"), nullptr);
    ASSERT_NE(model.CopyScreening("cheap"), nullptr);
    EXPECT_NE(model.FindBookmarkItem("mark(2)(2)"), nullptr);
    EXPECT_EQ(model.FindScreeningItem("cheap(2)")->GetFilter(), Filters().FindScreening("安い"));
    EXPECT_EQ(Table("Screening").GetCell(CVariant("cheap(2)"), 1).ToString(), "安い");
    // Copies of a missing item make nothing.
    EXPECT_EQ(model.CopyBookmark("none"), nullptr);
    EXPECT_EQ(model.CopyScreening("none"), nullptr);
    EXPECT_FALSE(Table("Bookmark").HasRow(CVariant("none(2)")));
}

TEST_F(BrandTreeModelTest, CopiedBookmarkKeepsItsOwnBrandsAndFile) {
    // A file "mark(2).qf3" without a row is not overwritten by a copy.
    m_profile.Write("mark(2).qf3", "9984\r\n");
    CBrandTreeModel model(nodes);
    model.Build();
    CBTIBookmarkItem* copy = model.CopyBookmark("mark");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "mark(3)");
    EXPECT_EQ(m_profile.Read("mark(3).qf3"), m_profile.Read("mark.qf3"));
    EXPECT_EQ(m_profile.Read("mark(2).qf3"), "9984\r\n");

    CBrandList dropped;
    dropped.Add("6501");
    EXPECT_TRUE(CBrandTreeModel::DropBrands(copy, dropped));
    EXPECT_EQ(m_profile.Read("mark(3).qf3"), "7203\r\n1301\r\n6501\r\n");
    EXPECT_EQ(m_profile.Read("mark.qf3"), "7203\r\n1301\r\n");
    EXPECT_EQ(Filters().FindBookmark("mark")->size(), 2u);
}

TEST_F(BrandTreeModelTest, NewBookmarkNeverTakesAFileNoRowNames) {
    Table("Bookmark").GetRows().clear();
    m_profile.Write("新規お気に入り.qf3", "6758\r\n7203\r\n");
    ASSERT_TRUE(Filters().LoadAll(m_profile.Path()));
    CBrandTreeModel model(nodes);
    model.Build();
    CBTIBookmarkItem* item = model.NewBookmark();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "新規お気に入り(2)");
    EXPECT_TRUE(item->GetBookmark()->empty());
    EXPECT_EQ(m_profile.Read("新規お気に入り(2).qf3"), "");
    EXPECT_EQ(m_profile.Read("新規お気に入り.qf3"), "6758\r\n7203\r\n");
}

// 100 full-width characters: 300 bytes as a file name on the disk.
const std::string kHundredWide = [] {
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "株";
    return name;
}();

TEST_F(BrandTreeModelTest, RenameRules) {
    Table("Bookmark").AddRow(CVariant("other"), 2);
    ASSERT_TRUE(platform::fs::MakeDirectory(m_profile.File("folder.qf3")));
    CBrandTreeModel model(nodes);
    model.Build();
    CBTIBookmarkItem* mark = model.FindBookmarkItem("mark");
    CBTIScreeningItem* cheap = model.FindScreeningItem("cheap");
    model.NewScreening();
    const struct {
        CBrandTreeItem* item;
        const char* typed;
        TreeNameCheck check;
        std::string shown; // the rejected text, trimmed
    } refused[] = {
        {mark, "   ", TreeNameCheck::kUnusable, ""},
        {mark, ".", TreeNameCheck::kUnusable, "."},
        {mark, "..", TreeNameCheck::kUnusable, ".."},
        {mark, "ab.", TreeNameCheck::kUnusable, "ab."},
        {mark, "a?b", TreeNameCheck::kUnusable, "a?b"},
        {cheap, "a/b", TreeNameCheck::kUnusable, "a/b"},
        {mark, " other", TreeNameCheck::kInUse, "other"},
        // A folder, which holds no brands, is in the way of the file.
        {mark, "folder", TreeNameCheck::kInUse, "folder"},
        {cheap, "新規スクリーニング\t", TreeNameCheck::kInUse, "新規スクリーニング"},
        // Its file's name would be too long for the disk.
        {mark, kHundredWide.c_str(), TreeNameCheck::kTooLong, kHundredWide},
    };
    for (const auto& c : refused) {
        model.SetPendingRename(c.item);
        String label;
        EXPECT_EQ(model.EndRename(c.typed, false, label), c.check) << c.typed;
        EXPECT_EQ(label, c.shown);
        EXPECT_EQ(model.GetPendingRename(), c.item);
    }
    EXPECT_EQ(mark->GetName(), "mark");
    EXPECT_TRUE(HasFile("mark.qf3"));

    // Escape, or the name unchanged, keeps the old name.
    model.SetPendingRename(mark);
    String label;
    EXPECT_EQ(model.EndRename("whatever", true, label), TreeNameCheck::kAccepted);
    EXPECT_EQ(label, "mark");
    EXPECT_EQ(model.GetPendingRename(), nullptr);
    model.SetPendingRename(mark);
    EXPECT_EQ(model.EndRename("mark", false, label), TreeNameCheck::kAccepted);
    EXPECT_EQ(mark->GetName(), "mark");

    // Accepted and trimmed: row, name, display name and file move.
    model.SetPendingRename(mark);
    EXPECT_EQ(model.EndRename("\t株 A ", false, label), TreeNameCheck::kAccepted);
    EXPECT_EQ(label, "株 A");
    EXPECT_EQ(mark->GetName(), "株 A");
    EXPECT_EQ(FirstCells("Bookmark"), (std::vector<String>{"株 A", "other"}));
    EXPECT_FALSE(HasFile("mark.qf3"));
    EXPECT_EQ(m_profile.Read("株 A.qf3"), "7203\r\n1301\r\n");
    EXPECT_EQ(Filters().FindBookmark("株 A"), mark->GetBookmark());
    EXPECT_EQ(model.FindBookmarkItem("株 A"), mark);

    // Each kind is compared with its own table: a screening may take a
    // bookmark's name; its filter stays as it was.
    model.SetPendingRename(cheap);
    EXPECT_EQ(model.EndRename("other", false, label), TreeNameCheck::kAccepted);
    EXPECT_EQ(cheap->GetName(), "other");
    EXPECT_EQ(Table("Screening").GetCell(CVariant("other"), 1).ToString(), "安い");
    EXPECT_NE(Filters().FindScreening("安い"), nullptr);
}

// A bookmark renamed before its file was ever written keeps its brands
// under the new name, where the next start looks for them.
TEST_F(BrandTreeModelTest, ABookmarkWithoutAFileIsSavedUnderItsNewName) {
    Table("Bookmark").AddRow(CVariant("unsaved"), 2);
    CBrandTreeModel model(nodes);
    model.Build();
    CBTIBookmarkItem* unsaved = model.FindBookmarkItem("unsaved");
    model.SetPendingRename(unsaved);
    String label;
    EXPECT_EQ(model.EndRename("later", false, label), TreeNameCheck::kAccepted);
    EXPECT_EQ(label, "later");
    unsaved->GetBookmark()->Add("6501");
    EXPECT_TRUE(unsaved->GetBookmark()->Save());
    EXPECT_EQ(m_profile.Read("later.qf3"), "6501\r\n");
    EXPECT_FALSE(HasFile("unsaved.qf3"));
}

TEST_F(BrandTreeModelTest, DeletingABookmarkRemovesItsFileAndEveryUseOfIt) {
    // A screening node may show a bookmark.
    Table("Screening").SetCell(CVariant("cheap"), 1, CVariant("mark"));
    CBrandTreeModel model(nodes);
    model.Build();
    CBTIScreeningItem* cheap = model.FindScreeningItem("cheap");
    CFilterBookmark* bookmark = Filters().FindBookmark("mark");
    ASSERT_EQ(cheap->GetFilter(), bookmark);
    model.SetPendingRename(model.FindBookmarkItem("mark"));
    Table("Bookmark").GetRows().push_back({CVariant("mark"), CVariant("wide")});

    EXPECT_TRUE(model.DeleteBookmark("mark"));
    EXPECT_EQ(model.FindBookmarkItem("mark"), nullptr);
    EXPECT_TRUE(nodes.Labels(&model.GetBookmarkGroup()).empty());
    EXPECT_TRUE(model.GetBookmarkGroup().GetChildren().empty());
    EXPECT_FALSE(Table("Bookmark").HasRow(CVariant("mark")));
    EXPECT_FALSE(HasFile("mark.qf3"));
    EXPECT_EQ(Filters().FindBookmark("mark"), nullptr);
    EXPECT_EQ(cheap->GetFilter(), nullptr);
    EXPECT_EQ(model.GetPendingRename(), nullptr);

    // A name without an item still loses its rows.
    Table("Bookmark").AddRow(CVariant("ghost"), 2);
    EXPECT_FALSE(model.DeleteBookmark("ghost"));
    EXPECT_FALSE(Table("Bookmark").HasRow(CVariant("ghost")));
    EXPECT_TRUE(HasFile("orphan.qf3"));
}

TEST_F(BrandTreeModelTest, DeletingAScreeningKeepsItsFilter) {
    CBrandTreeModel model(nodes);
    model.Build();
    CBrandFilter* filter = model.FindScreeningItem("cheap")->GetFilter();
    EXPECT_TRUE(model.DeleteScreening("cheap"));
    EXPECT_EQ(model.FindScreeningItem("cheap"), nullptr);
    EXPECT_TRUE(nodes.Labels(&model.GetScreeningGroup()).empty());
    EXPECT_FALSE(Table("Screening").HasRow(CVariant("cheap")));
    EXPECT_EQ(Filters().FindScreening("安い"), filter);
    EXPECT_TRUE(HasFile("s.qf4"));
}

TEST_F(BrandTreeModelTest, OnlyBookmarksTakeDroppedBrands) {
    CBrandTreeModel model(nodes);
    model.Build();
    CBrandList dropped;
    dropped.Add("1301");
    dropped.Add("6501");
    const std::vector<CBrandTreeItem*> others = {
        model.FindScreeningItem("cheap"), model.GetDefaultItem(), &model.GetBookmarkGroup(),
        nodes.Group("株式ランキング")->GetChildren().front(), nullptr};
    for (CBrandTreeItem* item : others) {
        EXPECT_FALSE(CBrandTreeModel::IsDropTarget(item));
        EXPECT_FALSE(CBrandTreeModel::DropBrands(item, dropped));
    }
    EXPECT_EQ(m_profile.Read("mark.qf3"), "7203\r\n1301\r\n");

    CBTIBookmarkItem* mark = model.FindBookmarkItem("mark");
    EXPECT_TRUE(CBrandTreeModel::IsDropTarget(mark));
    EXPECT_TRUE(CBrandTreeModel::DropBrands(mark, dropped));
    // Duplicates are dropped, the first occurrence kept.
    EXPECT_EQ(m_profile.Read("mark.qf3"), "7203\r\n1301\r\n6501\r\n");
}

// A bookmark's file may be a symbolic link to a file of the profile, and
// the user may keep a hard link of it by hand as a copy: the start keeps
// them all, a save writes through the link, and a delete takes the link.
TEST_F(BrandTreeModelTest, FilesALinkReachesAreTheUsersAndStay) {
    m_profile.Write("共有.qf3", "7203\r\n1301\r\n");
    const auto native = [&](const char* name) {
        return platform::fs::NativePath(m_profile.File(name));
    };
    ASSERT_EQ(::symlink(platform::fs::NativePath("共有.qf3").c_str(), native("銘柄A.qf3").c_str()),
              0);
    ASSERT_EQ(::link(native("共有.qf3").c_str(), native("控え.qf3").c_str()), 0);
    const auto isLink = [&](const char* name) {
        struct stat st {};
        return ::lstat(native(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    Table("Bookmark").AddRow(CVariant("銘柄A"), 2);
    const auto start = [&](FakeNodes& starting) {
        Filters().Clear();
        EXPECT_TRUE(Filters().LoadAll(m_profile.Path()));
        auto model = std::make_unique<CBrandTreeModel>(starting);
        model->Build();
        return model;
    };
    const auto codes = [](const CBTIBookmarkItem* item) {
        std::string shown;
        if (item && item->GetBookmark())
            for (const CBrand& brand : *item->GetBookmark())
                shown += brand.Code() + "\r\n";
        return shown;
    };
    {
        FakeNodes first;
        const auto model = start(first);
        EXPECT_EQ(codes(model->FindBookmarkItem("銘柄A")), "7203\r\n1301\r\n");
        EXPECT_EQ(m_profile.Read("共有.qf3"), "7203\r\n1301\r\n");
        EXPECT_EQ(m_profile.Read("控え.qf3"), "7203\r\n1301\r\n");
        EXPECT_TRUE(isLink("銘柄A.qf3"));
        CBrandList dropped;
        dropped.Add("6501");
        EXPECT_TRUE(CBrandTreeModel::DropBrands(model->FindBookmarkItem("銘柄A"), dropped));
    }
    EXPECT_TRUE(isLink("銘柄A.qf3"));
    EXPECT_EQ(m_profile.Read("共有.qf3"), "7203\r\n1301\r\n6501\r\n");
    EXPECT_EQ(m_profile.Read("控え.qf3"), "7203\r\n1301\r\n");

    FakeNodes second;
    const auto model = start(second);
    EXPECT_EQ(codes(model->FindBookmarkItem("銘柄A")), "7203\r\n1301\r\n6501\r\n");
    EXPECT_TRUE(model->DeleteBookmark("銘柄A"));
    EXPECT_FALSE(HasFile("銘柄A.qf3"));
    EXPECT_EQ(m_profile.Read("共有.qf3"), "7203\r\n1301\r\n6501\r\n");
    EXPECT_EQ(m_profile.Read("控え.qf3"), "7203\r\n1301\r\n");
}

// The settings file as a program killed now leaves it: what the registered
// writer last wrote.
class WrittenSettings {
public:
    explicit WrittenSettings(std::string path) : m_path(std::move(path)) {
        SetSettingsWriter([this] {
            ++writes;
            return CSettingsDocument::GetInstance().Save(m_path.c_str());
        });
    }
    ~WrittenSettings() { SetSettingsWriter({}); }
    WrittenSettings(const WrittenSettings&) = delete;
    WrittenSettings& operator=(const WrittenSettings&) = delete;

    std::vector<std::vector<String>> Rows(const char* table) const {
        CSettingsDocument written;
        std::vector<std::vector<String>> rows;
        if (!written.Load(m_path)) return rows;
        for (const CCsvTable::Row& row : written.GetList(table).GetRows()) {
            rows.emplace_back();
            for (const CVariant& cell : row)
                rows.back().push_back(cell.ToString());
        }
        return rows;
    }

    int writes = 0;

private:
    std::string m_path;
};

std::vector<std::vector<String>> Rows(const char* table) {
    std::vector<std::vector<String>> rows;
    for (const CCsvTable::Row& row : CSettingsDocument::GetInstance().GetList(table).GetRows()) {
        rows.emplace_back();
        for (const CVariant& cell : row)
            rows.back().push_back(cell.ToString());
    }
    return rows;
}

// A screening node made, renamed, given a filter, copied or deleted is in
// the settings file at once, as a bookmark is: a kill loses none of it.
TEST_F(BrandTreeModelTest, ScreeningNodesAreWrittenAsTheyChange) {
    const WrittenSettings written(m_profile.File("written.ini"));
    CBrandTreeModel model(nodes);
    model.Build();
    SetBTIPropertyPrompt([](BTIPropertyChoice& choice) {
        choice.filter = Filters().FindScreening("安い");
        choice.spec = Specs().Find("wide");
        return true;
    });
    String label;
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"new", [&] { ASSERT_NE(model.NewScreening(), nullptr); }},
        {"renamed",
         [&] {
             model.SetPendingRename(model.FindScreeningItem("新規スクリーニング"));
             ASSERT_EQ(model.EndRename("mine", false, label), TreeNameCheck::kAccepted);
         }},
        {"given a filter", [&] { model.FindScreeningItem("mine")->OnMenuCommand("プロパティ"); }},
        {"copied", [&] { ASSERT_NE(model.CopyScreening("mine"), nullptr); }},
        {"deleted", [&] { ASSERT_TRUE(model.DeleteScreening("cheap")); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_EQ(written.Rows("Screening"), Rows("Screening"));
    }
    SetBTIPropertyPrompt({});
    EXPECT_EQ(
        written.Rows("Screening"),
        (std::vector<std::vector<String>>{{"mine", "安い", "wide"}, {"mine(2)", "安い", "wide"}}));
}

// What a bookmark action does, and the tree it leaves: names with brands.
using BookmarkTree = std::map<String, std::string>;

struct KillCase {
    const char* name;
    std::function<void(CBrandTreeModel&)> act;
    BookmarkTree after;
    // A name the action makes or gives up, and the base a copy or a new
    // bookmark would be named from: free whenever the tree does not show it.
    const char* freed;
    const char* base;
};

void RenameMark(CBrandTreeModel& model, const char* name) {
    model.SetPendingRename(model.FindBookmarkItem("mark"));
    String label;
    model.EndRename(name, false, label);
}

// A kill at any step of a bookmark action (before each system call that
// changes a file) leaves a next start that shows the bookmarks as before the
// action or as after it, each with its brands; it leaves no file behind that
// no row names, but for the user's own, and no name that a new, renamed or
// copied bookmark could not take.
TEST_F(BrandTreeModelTest, AKillAtAnyStepLeavesTheTreeAsBeforeOrAfterAndNoFileBehind) {
    const std::string settingsPath = m_profile.File("Tessaro.ini");
    const BookmarkTree before{{"mark", "7203\r\n1301\r\n"}};
    const KillCase cases[] = {
        {"rename",
         [](CBrandTreeModel& model) { RenameMark(model, "moved"); },
         {{"moved", "7203\r\n1301\r\n"}},
         "mark",
         "mark"},
        {"delete",
         [](CBrandTreeModel& model) { model.DeleteBookmark("mark"); },
         {},
         "mark",
         "mark"},
        {"new",
         [](CBrandTreeModel& model) { model.NewBookmark(); },
         {{"mark", "7203\r\n1301\r\n"}, {"新規お気に入り", ""}},
         "新規お気に入り",
         "新規お気に入り"},
        {"copy",
         [](CBrandTreeModel& model) { model.CopyBookmark("mark"); },
         {{"mark", "7203\r\n1301\r\n"}, {"mark(2)", "7203\r\n1301\r\n"}},
         "mark(2)",
         "mark"},
    };
    // The state before every case: the files as SetUp made them, and the
    // settings naming "mark".
    std::map<std::string, std::string> files;
    for (const std::string& name : platform::fs::ListDirectory(m_profile.Path()))
        files[name] = m_profile.Read(name);
    files["Tessaro.ini"] = "<Bookmark>\r\nmark,\r\n\r\n";
    for (const KillCase& c : cases) {
        int kills = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", killed at step " + std::to_string(step));
            for (const std::string& name : platform::fs::ListDirectory(m_profile.Path()))
                if (!files.contains(name)) platform::fs::Remove(m_profile.File(name));
            for (const auto& [name, data] : files)
                m_profile.Write(name, data);
            Settings().Load(settingsPath);
            Filters().Clear();
            ASSERT_TRUE(Filters().LoadAll(m_profile.Path()));

            std::unique_ptr<FakeNodes> childNodes;
            std::unique_ptr<CBrandTreeModel> model;
            const bool killed = KillAtWrite(
                step,
                [&] {
                    childNodes = std::make_unique<FakeNodes>();
                    model = std::make_unique<CBrandTreeModel>(*childNodes);
                    model->Build();
                    SetSettingsWriter([&] { return Settings().Save(settingsPath.c_str()); });
                },
                [&] { c.act(*model); });
            kills += killed;

            // The next start (this test keeps the settings beside the profile).
            platform::fs::RemoveEndedSaves(m_profile.Path(), {"Tessaro.ini", ".qf3"});
            ASSERT_TRUE(Settings().Load(settingsPath));
            Filters().Clear();
            ASSERT_TRUE(Filters().LoadAll(m_profile.Path()));
            FakeNodes nextNodes;
            CBrandTreeModel next(nextNodes);
            next.Build();
            BookmarkTree shown;
            for (const String& name : nextNodes.Labels(&next.GetBookmarkGroup())) {
                const CFilterBookmark* bookmark = next.FindBookmarkItem(name)->GetBookmark();
                ASSERT_NE(bookmark, nullptr) << name;
                std::string codes;
                for (const CBrand& brand : *bookmark)
                    codes += brand.Code() + "\r\n";
                shown[name] = codes;
            }
            if (killed)
                EXPECT_TRUE(shown == before || shown == c.after) << testing::PrintToString(shown);
            else
                EXPECT_EQ(shown, c.after);
            // The folder: the files of the shown bookmarks, the user's own
            // file without a row (its brands kept), and nothing more.
            std::set<std::string> expected;
            for (const auto& [name, data] : files)
                if (!name.ends_with(".qf3")) expected.insert(name);
            for (const auto& [name, codes] : shown)
                expected.insert(name + ".qf3");
            expected.insert("orphan.qf3");
            const std::vector<std::string> listed = platform::fs::ListDirectory(m_profile.Path());
            EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
            EXPECT_NE(m_profile.Read("orphan.qf3").find("6758\r\n"), std::string::npos);
            EXPECT_FALSE(HasTable("PendingBookmarkFile"));
            // The name is free: no file holds it for a copy or a new
            // bookmark, and a new bookmark renamed to it starts empty.
            if (!shown.contains(c.freed)) {
                EXPECT_EQ(MakeUniqueTreeName("Bookmark", c.base), c.freed);
                CBTIBookmarkItem* made = next.NewBookmark();
                ASSERT_NE(made, nullptr);
                next.SetPendingRename(made);
                String label;
                EXPECT_EQ(next.EndRename(c.freed, false, label), TreeNameCheck::kAccepted);
                EXPECT_EQ(made->GetName(), c.freed);
                EXPECT_TRUE(made->GetBookmark()->empty());
            }
            if (!killed) break;
        }
        // Every step of the action was reached.
        EXPECT_GT(kills, 3) << c.name;
    }
}

} // namespace
