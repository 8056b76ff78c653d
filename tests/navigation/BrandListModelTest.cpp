// The brand list's rows without a window: filling for bookmarks, rankings
// and groups, the header sort, cell colours, the CSV table, bookmark removal,
// the column-width write-back, the forgotten tree item and column spec, and
// the reload as a training moves the pool's cut-off date.
#include "../library/MarketFolder.h"
#include "navigation/BrandListModel.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/BrandTreeModel.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/FilterRankings.h"
#include "navigation/GroupColumnSpec.h"
#include "navigation/GroupFilters.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

const char kSpec[] = "<Columns>\r\n名,NAME(),5,100,0\r\n前日比,CHANGE(),4,70,1\r\n"
                     "終値,CLOSE(),7,-1,1\r\n";

// Every shown row's texts, one line each, cells joined by "|".
std::vector<String> Rows(const CBrandListModel& model) {
    std::vector<String> rows;
    for (int position = 0; position < model.GetRowCount(); ++position) {
        String row;
        for (size_t column = 0; column < model.GetColumns().size(); ++column)
            row += (column ? "|" : "") + model.GetCellText(position, static_cast<int>(column));
        rows.push_back(row);
    }
    return rows;
}

class BrandListModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetListShownItem(nullptr);
        // 1001 is an index; 0000 and 12345 lie outside the stock codes.
        AddBrand("1001", 3, "指数", Bars(20241001, {500, 510}));
        AddBrand("1301", 1, "水産", Bars(20241001, {50, 50}));
        AddBrand("7203", 1, "トヨタ", Bars(20241001, {200, 199.4}));
        AddBrand("9984", 1, "ソフト", Bars(20241001, {1000, 1030}));
        AddBrand("2001", 1, "価格なし", CChart());
        m_binding = std::make_unique<PoolBinding>(m_data.Path());
        m_profile.Write("t.qf5", kSpec);
        m_profile.Write("bm.qf3", "9984\r\n7203\r\n0000\r\n12345\r\n1301\r\n");
        ASSERT_TRUE(CColumnSpecManager::Instance().LoadAll(m_profile.Path()));
        ASSERT_TRUE(CUserFilterManager::Instance().LoadAll(m_profile.Path()));
        m_bookmark = CUserFilterManager::Instance().FindBookmark("bm");
        ASSERT_NE(m_bookmark, nullptr);
    }
    void TearDown() override {
        SetListShownItem(nullptr);
        CColumnSpecManager::Instance().Clear();
        CUserFilterManager::Instance().Clear();
    }

    void AddBrand(const char* code, int category, const char* name, const CChart& bars) {
        CBrandRecord r;
        r.code = code;
        r.category = category;
        r.market = category == 3 ? "指数" : "東証P";
        r.business = "水産・農林業";
        r.name = name;
        r.tradeUnit = 100;
        EXPECT_TRUE(m_data.Database().PutBrand(r)) << code;
        if (!bars.empty()) m_data.WritePrices(code, bars);
    }

    CBrandColumnSpec* Spec() const { return CColumnSpecManager::Instance().Find("t"); }

    HandMadeFolder m_data;
    std::unique_ptr<PoolBinding> m_binding;
    ScratchFolder m_profile;
    CFilterBookmark* m_bookmark = nullptr;
};

TEST_F(BrandListModelTest, BookmarkShowsItsStockCodesInCodeOrderWithTheSpecColumns) {
    CBrandListModel model;
    ASSERT_EQ(model.GetColumns().size(), 1u);
    EXPECT_EQ(model.GetColumns()[0].name, "No.");
    EXPECT_FALSE(model.ShowTreeItem(nullptr, {})); // nothing shown yet

    CBrandTreeItem item(m_bookmark, Spec());
    ASSERT_TRUE(model.ShowTreeItem(&item, {40}));
    EXPECT_EQ(GetListShownItem(), &item);
    EXPECT_TRUE(model.IsBrandView());
    EXPECT_EQ(model.GetBookmarkName(), "bm");
    std::vector<std::tuple<String, int, int>> columns;
    for (const BrandListColumn& column : model.GetColumns())
        columns.emplace_back(column.name, column.alignment, column.width);
    EXPECT_EQ(columns, (std::vector<std::tuple<String, int, int>>{
                           {"No.", 1, 40}, {"名", 0, 100}, {"前日比", 1, 70}, {"終値", 1, 80}}));
    EXPECT_EQ(Rows(model), (std::vector<String>{"1|水産|0.00|50", "2|トヨタ|-0.30|199.40",
                                                "3|ソフト|+3.00|1,030"}));
    EXPECT_EQ(model.GetBrandCode(2), "9984");
    EXPECT_EQ(model.GetBrandCode(3), "");
    EXPECT_EQ(model.GetBrandCode(-1), "");
    EXPECT_EQ(model.GetCellText(3, 1), "");
    EXPECT_EQ(model.GetCellText(0, 4), "");

    CCsvTable table;
    model.FillCsvTable(table);
    EXPECT_EQ(table.Format(), "No.,名,前日比,終値\r\n1,水産,0.00,50\r\n2,トヨタ,-0.30,199.40\r\n"
                              "3,ソフト,+3.00,\"1,030\"\r\n");
}

TEST_F(BrandListModelTest, CellColoursFollowTheRowAndTheNumberInTheText) {
    CBrandListModel model;
    CBrandTreeItem item(m_bookmark, Spec());
    ASSERT_TRUE(model.ShowTreeItem(&item, {}));
    CVariantMap style;
    style.Set("CR_List_Back", CVariant(0x111111));
    style.Set("CR_List_Back2", CVariant(0x222222));
    style.Set("CR_List_Plus", CVariant(0x0000AA));
    style.Set("CR_List_Minus", CVariant(0xAA0000));
    style.Set("CR_List_Char", CVariant(0x00AA00));
    struct Case {
        int position, column;
        BrandListCellColours colours;
    } cases[] = {
        {0, 0, {0x222222, 0x00AA00}}, // row numbers are plain numbers
        {0, 1, {0x222222, -1}},       // a name
        {0, 2, {0x222222, -1}},       // 0.00
        {1, 2, {0x111111, 0xAA0000}}, // -0.30
        {2, 2, {0x222222, 0x0000AA}}, // +3.00
        {2, 3, {0x222222, 0x00AA00}}, // 1,030
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.GetCellColours(c.position, c.column, style), c.colours)
            << c.position << "," << c.column;
    // The defaults: white rows, red plus, blue minus.
    EXPECT_EQ(model.GetCellColours(1, 2, CVariantMap()),
              (BrandListCellColours{0xFFFFFF, 0xFF0000}));
    EXPECT_EQ(model.GetCellColours(2, 2, CVariantMap()),
              (BrandListCellColours{0xFFFFFF, 0x0000FF}));
}

TEST_F(BrandListModelTest, HeaderClicksShareOneDirectionFlagAndMoveTheSelection) {
    // 2001 has no prices: its change is null.
    m_bookmark->Add("2001");
    CBrandListModel model;
    CBrandTreeItem item(m_bookmark, Spec());
    ASSERT_TRUE(model.ShowTreeItem(&item, {}));
    auto codes = [&] {
        String text;
        for (int position = 0; position < model.GetRowCount(); ++position)
            text += (position ? " " : "") + model.GetBrandCode(position);
        return text;
    };
    ASSERT_EQ(codes(), "1301 2001 7203 9984");

    std::vector<int> selected = {3, 1}; // 9984, 2001
    EXPECT_FALSE(model.SortByColumn(0, &selected));
    EXPECT_FALSE(model.IsAscending());
    EXPECT_TRUE(model.SortByColumn(2, &selected)); // change, ascending, null first
    EXPECT_TRUE(model.IsAscending());
    EXPECT_EQ(codes(), "2001 7203 1301 9984");
    EXPECT_EQ(selected, (std::vector<int>{3, 0}));
    EXPECT_EQ(model.GetCellText(0, 0), "1"); // numbers follow the position
    EXPECT_TRUE(model.SortByColumn(3));      // closes, descending, null last
    EXPECT_EQ(codes(), "9984 7203 1301 2001");
    EXPECT_FALSE(model.SortByColumn(4));
    EXPECT_FALSE(model.IsAscending());

    // A refill is in filter order again; the flag keeps its value.
    ASSERT_TRUE(model.ShowTreeItem(nullptr, {}));
    EXPECT_EQ(codes(), "1301 2001 7203 9984");
    EXPECT_TRUE(model.SortByColumn(2));
    EXPECT_EQ(codes(), "2001 7203 1301 9984");
}

TEST_F(BrandListModelTest, RankingKeepsItsOrderAndGroupsShowOneRowPerChild) {
    CBrandListModel model;
    CFilterRankingIncrease ranking;
    CBrandTreeItem item(&ranking, Spec());
    ASSERT_TRUE(model.ShowTreeItem(&item, {}));
    ASSERT_EQ(model.GetRowCount(), 4); // the index is no stock
    EXPECT_EQ(model.GetBrandCode(0), "9984");
    EXPECT_EQ(model.GetBrandCode(1), "1301");
    EXPECT_EQ(model.GetCellText(0, 0), "1");
    EXPECT_EQ(model.GetBookmarkName(), "");

    ScratchFolder folder;
    folder.Write("市場ビュー.qf6", "<Columns>\r\n市場,GroupName,3,120,0\r\n数,All,0,-1,1\r\n");
    CGroupColumnSpec groupSpec(folder.File("市場ビュー.qf6"));
    CFilterMarket prime("東証P");
    CFilterMarket index("指数");
    CBrandTreeItem primeItem(&prime, Spec());
    CBrandTreeItem indexItem(&index, Spec());
    CBTIGroup group;
    group.AddChild(&primeItem);
    group.AddChild(&indexItem);
    group.SetGroupColumnSpec(&groupSpec);
    ASSERT_TRUE(model.ShowTreeItem(&group, {}));
    EXPECT_TRUE(model.IsGroupView());
    EXPECT_EQ(Rows(model), (std::vector<String>{"1|東証P|4", "2|指数|1"}));
    EXPECT_EQ(model.GetBrandCode(0), "");
    EXPECT_TRUE(model.GetBrands({0, 1}).empty());
    EXPECT_TRUE(model.SortByColumn(2));
    EXPECT_EQ(Rows(model), (std::vector<String>{"1|指数|1", "2|東証P|4"}));

    // A group without a group spec shows nothing; null shows the group again.
    CBTIGroup bare;
    ASSERT_TRUE(model.ShowTreeItem(&bare, {}));
    EXPECT_TRUE(model.GetColumns().empty());
    EXPECT_EQ(model.GetRowCount(), 0);
    EXPECT_FALSE(model.HasCsvRows());
    CCsvTable table;
    table.Parse("old\r\n");
    model.FillCsvTable(table);
    EXPECT_TRUE(table.GetRows().empty());
    EXPECT_EQ(GetListShownItem(), &group);
    ASSERT_TRUE(model.ShowTreeItem(nullptr, {}));
    EXPECT_EQ(model.GetRowCount(), 2);
}

TEST_F(BrandListModelTest, UnknownSpecShowsNothingAndADeletedItemIsForgotten) {
    CBrandListModel model;
    auto item = std::make_unique<CBrandTreeItem>(m_bookmark, Spec());
    ASSERT_TRUE(model.ShowTreeItem(item.get(), {}));
    CBrandColumnSpec other;
    other.SetName("none");
    CBrandTreeItem unknown(m_bookmark, &other);
    ASSERT_TRUE(model.ShowTreeItem(&unknown, {}));
    EXPECT_TRUE(model.GetColumns().empty());
    EXPECT_EQ(model.GetBookmarkName(), "");
    EXPECT_EQ(GetListShownItem(), item.get());

    item.reset();
    EXPECT_EQ(GetListShownItem(), nullptr);
    EXPECT_FALSE(model.ShowTreeItem(nullptr, {}));
}

TEST_F(BrandListModelTest, ChangedWidthsGoBackToTheSpecFileButNeverAfterAReload) {
    CBrandListModel model;
    CBrandTreeItem item(m_bookmark, Spec());
    ASSERT_TRUE(model.ShowTreeItem(&item, {}));
    const String path = m_profile.File("t.qf5");
    std::string before = m_profile.Read("t.qf5");

    // The column without a width keeps the one it was shown with.
    model.SaveColumnWidths({40, 100, 70, 80});
    ASSERT_NE(m_profile.Read("t.qf5"), before);
    EXPECT_EQ(CBrandColumnSpec(path)[2]->width, 80);
    before = m_profile.Read("t.qf5");
    model.SaveColumnWidths({55, 100, 70, 80}); // "No." alone changed
    EXPECT_EQ(m_profile.Read("t.qf5"), before);
    model.SaveColumnWidths({40, 100, 70}); // does not fit the spec
    EXPECT_EQ(m_profile.Read("t.qf5"), before);

    // The next item's fill writes the shown widths first.
    ASSERT_TRUE(model.ShowTreeItem(&item, {40, 120, 70, 80}));
    CBrandColumnSpec written(path);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0]->width, 120);
    EXPECT_EQ(model.GetColumns()[1].width, 120);

    // The reload destroyed the spec the list showed: nothing is written.
    const std::string saved = m_profile.Read("t.qf5");
    ASSERT_TRUE(CColumnSpecManager::Instance().Reload());
    ASSERT_TRUE(model.ShowTreeItem(nullptr, {40, 300, 300, 300}));
    EXPECT_EQ(m_profile.Read("t.qf5"), saved);
    EXPECT_EQ(model.GetColumns()[1].width, 120);
}

TEST_F(BrandListModelTest, RemovingRowsTakesThemOutOfTheBookmarkAndItsFile) {
    CBrandListModel model;
    CBrandTreeItem item(m_bookmark, Spec());
    m_bookmark->Add("2001");
    ASSERT_TRUE(model.ShowTreeItem(&item, {}));
    ASSERT_EQ(model.GetRowCount(), 4);

    EXPECT_EQ(model.GetBrands({3, 0, 9}).size(), 2u);
    ASSERT_TRUE(model.RemoveFromBookmark({0, 2, 3, 17, -1}));
    EXPECT_EQ(Rows(model), (std::vector<String>{"1|価格なし|---|---"}));
    // 2001 and the code no list shows stay.
    CBrandList file;
    ASSERT_TRUE(file.Load(m_profile.File("bm.qf3")));
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].Code(), "12345");
    EXPECT_EQ(file[1].Code(), "2001");

    // Only a shown bookmark that the manager holds loses rows.
    CFilterRankingIncrease ranking;
    CBrandTreeItem rankingItem(&ranking, Spec());
    ASSERT_TRUE(model.ShowTreeItem(&rankingItem, {}));
    EXPECT_FALSE(model.RemoveFromBookmark({0}));
    ASSERT_TRUE(model.ShowTreeItem(&item, {}));
    CUserFilterManager::Instance().Remove(m_bookmark);
    EXPECT_FALSE(model.RemoveFromBookmark({0}));
    EXPECT_EQ(model.GetRowCount(), 1);
}

// The nodes of the tree, as far as the list needs them.
class TreeNodes : public CBrandTreeNodes {
public:
    void AddNode(CBrandTreeItem& item, const String&, CBTIGroup*) override { item.SetNode(&item); }
    void RemoveNode(CBrandTreeItem& item) override { item.SetNode(nullptr); }
};

// The list shows rd (1301 7203) and rd is renamed rdx in the tree; then
// the old name is given to another bookmark, or to none, or rd goes: the
// list's 削除 takes 1301 out of the bookmark it shows, whatever its name
// is now, and never out of another; once that bookmark is gone it takes
// nothing. The files are read back.
TEST_F(BrandListModelTest, RemovalActsOnTheShownBookmarkWhateverItIsNamedNow) {
    const auto renameTo = [](CBrandTreeModel& tree, CBrandTreeItem* item, const char* name) {
        tree.SetPendingRename(item);
        String label;
        EXPECT_EQ(tree.EndRename(name, false, label), TreeNameCheck::kAccepted);
        EXPECT_EQ(label, name);
    };
    const struct {
        const char* what;
        std::function<void(CBrandTreeModel&)> act;
        bool shownGone;
        std::map<std::string, std::string> files; // after the removal
    } cases[] = {
        {"the old name given to a copy",
         [&](CBrandTreeModel& tree) { renameTo(tree, tree.CopyBookmark("rdx"), "rd"); },
         false,
         {{"rdx.qf3", "7203\r\n"}, {"rd.qf3", "1301\r\n7203\r\n"}}},
        {"the old name given to a new bookmark",
         [&](CBrandTreeModel& tree) { renameTo(tree, tree.NewBookmark(), "rd"); },
         false,
         {{"rdx.qf3", "7203\r\n"}, {"rd.qf3", ""}}},
        {"no bookmark of the old name", [](CBrandTreeModel&) {}, false, {{"rdx.qf3", "7203\r\n"}}},
        {"the shown bookmark deleted, a new one named as it was holding 1301",
         [&](CBrandTreeModel& tree) {
             EXPECT_TRUE(tree.DeleteBookmark("rdx"));
             CBTIBookmarkItem* made = tree.NewBookmark();
             renameTo(tree, made, "rdx");
             CBrandList dropped;
             dropped.Add("1301");
             EXPECT_TRUE(CBrandTreeModel::DropBrands(made, dropped));
         },
         true,
         {{"rdx.qf3", "1301\r\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingsDocument::GetInstance().Load(m_profile.File("none.ini"));
        for (const char* name : {"rd.qf3", "rdx.qf3", "bm(2).qf3", "新規お気に入り.qf3"})
            platform::fs::Remove(m_profile.File(name));
        m_profile.Write("rd.qf3", "1301\r\n7203\r\n");
        CCsvTable& rows = CSettingsDocument::GetInstance().GetList("Bookmark");
        for (const char* name : {"rd", "bm"}) {
            rows.AddRow(CVariant(name), 2);
            rows.SetCell(CVariant(name), 1, CVariant("t"));
        }
        CUserFilterManager::Instance().Clear();
        ASSERT_TRUE(CUserFilterManager::Instance().LoadAll(m_profile.Path()));
        TreeNodes nodes;
        CBrandTreeModel tree(nodes);
        tree.Build();
        CBrandListModel list;
        ASSERT_TRUE(list.ShowTreeItem(tree.FindBookmarkItem("rd"), {}));
        ASSERT_EQ(Rows(list), (std::vector<String>{"1|水産|0.00|50", "2|トヨタ|-0.30|199.40"}));

        renameTo(tree, tree.FindBookmarkItem("rd"), "rdx");
        EXPECT_EQ(list.GetBookmarkName(), "rdx");
        c.act(tree);
        EXPECT_EQ(list.RemoveFromBookmark({0}), !c.shownGone);
        EXPECT_EQ(list.GetBookmarkName(), c.shownGone ? "" : "rdx");
        EXPECT_EQ(Rows(list).size(), c.shownGone ? 2u : 1u);
        for (const auto& [file, codes] : c.files)
            EXPECT_EQ(m_profile.Read(file), codes) << file;
        if (!c.files.contains("rd.qf3")) {
            EXPECT_FALSE(platform::fs::StandsAt(m_profile.File("rd.qf3")));
        }
    }
    CSettingsDocument::GetInstance().Load(m_profile.File("none.ini"));
}

// The pool as the chart program's start-up leaves it: both quick files and
// the default cut-off date.
void StartUpPool() {
    CStockPool& pool = CStockPool::GetInstance();
    pool.ClearAll();
    pool.SetCutOffDate(CDate());
    ASSERT_TRUE(pool.LoadQuickFile());
    ASSERT_TRUE(pool.LoadQuickMarginFile());
    pool.SetCutOffDate(CDate(99991231));
}

// Whole bars compared field by field.
bool SameBars(const CChart& a, const std::vector<CDayRecord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.date.ToInt() == y.date.ToInt() && x.open == y.open && x.high == y.high &&
               x.low == y.low && x.close == y.close && x.volume == y.volume;
    });
}

class TrainingDayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetListShownItem(nullptr);
        m_profile.Write("t.qf5", "<Columns>\r\n名,NAME(),5,100,0\r\n前日比,CHANGE(),4,70,1\r\n"
                                 "終値,CLOSE(),7,-1,1\r\n指数平滑,EMA(12),2,-1,1\r\n");
        ASSERT_TRUE(CColumnSpecManager::Instance().LoadAll(m_profile.Path()));
    }
    void TearDown() override {
        SetListShownItem(nullptr);
        CColumnSpecManager::Instance().Clear();
    }

    PoolBinding m_binding{SampleFolder()};
    ScratchFolder m_profile;
};

// A training moves the pool's cut-off date while the list stays shown: each
// reload shows the rows a list made fresh at that day shows, through steps
// forward, a date picked back, a day past the bars read ahead of the first
// and the training's end, and the series the chart was handed at one day
// stays as it was at the next.
TEST_F(TrainingDayListTest, ReloadedRowsEqualThoseOfAListMadeFreshAtTheDay) {
    CBrandColumnSpec* spec = CColumnSpecManager::Instance().Find("t");
    ASSERT_NE(spec, nullptr);
    CFilterScreening screening("PRICE() >= 1000", "s");
    CFilterRankingIncrease ranking;
    CBrandTreeItem screeningItem(&screening, spec);
    CBrandTreeItem rankingItem(&ranking, spec);
    auto show = [](CBrandListModel& model, CBrandTreeItem& item) {
        EXPECT_TRUE(model.ShowTreeItem(&item, {}));
        return Rows(model);
    };

    StartUpPool();
    CStockPool& pool = CStockPool::GetInstance();
    StringList codes;
    ASSERT_TRUE(pool.GetCodes(codes, 1300, 9999));
    const String charted = codes.front();
    const ChartPtr whole = pool.GetDailyChart(charted, 0, true);
    int index = 0;
    ASSERT_TRUE(whole && whole->FindIndex(20250801, index, kFindAtOrAfter));
    ASSERT_LT(index + 261, static_cast<int>(whole->size()));
    const auto day = [&](int step) { return (*whole)[index + step].date; };
    // Day 260 lies past the bars read ahead of the first day.
    const CDate days[] = {day(0), day(1),   day(2),   day(3),
                          day(1), day(260), day(261), CDate(99991231)};

    CBrandListModel screeningList;
    CBrandListModel rankingList;
    show(screeningList, screeningItem);
    show(rankingList, rankingItem);
    std::vector<std::vector<String>> reloaded;
    ChartPtr held;
    std::vector<CDayRecord> heldBars;
    for (const CDate& date : days) {
        pool.SetCutOffDate(date);
        reloaded.push_back(show(screeningList, screeningItem));
        reloaded.push_back(show(rankingList, rankingItem));
        if (held) {
            EXPECT_TRUE(SameBars(*held, heldBars)) << date.ToInt();
        }
        held = pool.GetDailyChart(charted, 0);
        ASSERT_TRUE(held);
        heldBars.assign(held->begin(), held->end());
    }

    for (size_t i = 0; i < std::size(days); ++i) {
        SCOPED_TRACE(days[i].ToInt());
        StartUpPool();
        pool.SetCutOffDate(days[i]);
        CBrandListModel freshScreening;
        CBrandListModel freshRanking;
        const std::vector<String> screeningRows = show(freshScreening, screeningItem);
        EXPECT_GT(screeningRows.size(), 0u);
        EXPECT_LT(screeningRows.size(), codes.size());
        EXPECT_EQ(reloaded[2 * i], screeningRows);
        EXPECT_EQ(reloaded[2 * i + 1], show(freshRanking, rankingItem));
    }
}

} // namespace
