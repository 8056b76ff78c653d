// CRanzel3 on a fresh stock database: each table's rows stored, read back,
// updated and deleted; list orders; what a locked or missing database gives;
// and the split loader that reads through it.
#include "core/Ranzel3.h"

#include "core/DivideLoaderDB2.h"

#include "ScratchFolder.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Builds a record whose numeric fields are fixed, so tests vary only code, market, business and
// name. sharesIssued 1234567.6 is off a whole number so the round trip can show it coming back as
// 1234568. lending 2 lets PutBrand (stores 2 as is) be told apart from InsertBrand (stores 1).
CBrandRecord Brand(const char* code, const char* market, const char* business,
                   const char* name = "名前") {
    CBrandRecord r;
    r.code = code;
    r.category = 1;
    r.market = market;
    r.business = business;
    r.name = name;
    r.tradeUnit = 100;
    r.lending = 2;
    r.sharesIssued = 1234567.6;
    r.dividend = 12.5;
    r.eps = -3.25;
    r.bps = 400.5;
    return r;
}

// Each test gets a new database file in its own scratch folder, opened and given its tables, so no
// rows carry over from one test to the next.
class Ranzel3Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the file must exist before OpenDatabase, and the tables before any
        // Put. A failed ASSERT here stops the test before its body runs.
        ASSERT_TRUE(CDBControl::CreateDatabase(m_path));
        ASSERT_TRUE(m_db.OpenDatabase(m_path));
        ASSERT_TRUE(m_db.CreateTables());
    }

    // Stores each record in turn and stops the test at the first failure, naming the failing code
    // in the message.
    void PutBrands(std::initializer_list<CBrandRecord> records) {
        for (const CBrandRecord& r : records)
            ASSERT_TRUE(m_db.PutBrand(r)) << r.code;
    }

    // m_folder is declared before m_path because members initialise in declaration order. m_path
    // calls m_folder.File, so swapping the two would use a folder not yet constructed.
    ScratchFolder m_folder;
    std::string m_path = m_folder.File("stock.mdb");
    CRanzel3 m_db;
};

} // namespace

// SetUp has already made the tables, so a second call finds them present and must report failure.
TEST_F(Ranzel3Test, CreateTablesStopsOnExistingTables) {
    EXPECT_FALSE(m_db.CreateTables());
}

TEST_F(Ranzel3Test, BrandRowsRoundTrip) {
    const CBrandRecord stored = Brand("1301", "東証1部", "水産・農林業", "極洋");
    PutBrands({stored});

    CBrandRecord got;
    ASSERT_TRUE(m_db.GetBrand("1301", got));
    EXPECT_EQ(got.code, "1301");
    EXPECT_EQ(got.category, 1);
    EXPECT_EQ(got.market, "東証1部");
    EXPECT_EQ(got.business, "水産・農林業");
    EXPECT_EQ(got.name, "極洋");
    EXPECT_EQ(got.tradeUnit, 100);
    EXPECT_EQ(got.lending, 2) << "PutBrand stores the flag unchanged";
    EXPECT_DOUBLE_EQ(got.sharesIssued, 1234568) << "shares issued are rounded";
    EXPECT_DOUBLE_EQ(got.dividend, 12.5);
    EXPECT_DOUBLE_EQ(got.eps, -3.25);
    EXPECT_DOUBLE_EQ(got.bps, 400.5);
    EXPECT_EQ(m_db.GetName("1301"), "極洋");
    EXPECT_EQ(m_db.GetMarket("1301"), "東証1部");
    EXPECT_EQ(m_db.GetBusiness("1301"), "水産・農林業");
    EXPECT_EQ(m_db.GetTradeUnit("1301"), 100);

    // An existing code updates the row.
    CBrandRecord changed = Brand("1301", "東証2部", "化学", "新名称");
    changed.tradeUnit = 1000;
    EXPECT_TRUE(m_db.PutBrand(changed));
    ASSERT_TRUE(m_db.GetBrand("1301", got));
    EXPECT_EQ(got.market, "東証2部");
    EXPECT_EQ(got.name, "新名称");
    EXPECT_EQ(got.tradeUnit, 1000);

    // After the delete, GetBrand reports false for the same code.
    EXPECT_TRUE(m_db.DeleteBrand("1301"));
    EXPECT_FALSE(m_db.GetBrand("1301", got));
}

// With the code absent, GetBrand returns false and leaves its output as it was, so the code stays
// "9999". The one-field getters fall back to an empty text, or -1 for the trade unit. UpdateBrand,
// unlike PutBrand, reports false when no row matched.
TEST_F(Ranzel3Test, MissingBrandGivesFallbacks) {
    CBrandRecord untouched = Brand("9999", "m", "b");
    EXPECT_FALSE(m_db.GetBrand("1301", untouched));
    EXPECT_EQ(untouched.code, "9999");
    EXPECT_EQ(m_db.GetName("1301"), "");
    EXPECT_EQ(m_db.GetMarket("1301"), "");
    EXPECT_EQ(m_db.GetTradeUnit("1301"), -1);
    EXPECT_FALSE(m_db.UpdateBrand(Brand("1301", "m", "b"))) << "no row changed";
}

// Padded texts are read back through different paths. GetMarket and GetBrand trim both sides,
// while GetName and GetAllBrands drop only trailing blanks of a name. The second code holds a
// quote and a semicolon, so storing and finding it by code shows they pass through as text.
TEST_F(Ranzel3Test, TextCleaningAndQuotedTexts) {
    PutBrands(
        {Brand("1301", "  東証1部  ", "\t化学 ", "  極洋  "), Brand("O'Ne;il", "m", "b", "a'b")});
    EXPECT_EQ(m_db.GetMarket("1301"), "東証1部");
    EXPECT_EQ(m_db.GetName("1301"), "  極洋") << "only trailing blanks go";
    CBrandRecord got;
    ASSERT_TRUE(m_db.GetBrand("1301", got));
    EXPECT_EQ(got.name, "極洋");
    EXPECT_EQ(got.business, "化学");
    std::vector<CBrandRecord> all;
    ASSERT_TRUE(m_db.GetAllBrands(all));
    // Exactly two rows come back, with "1301" first.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "  極洋") << "the whole-table read keeps leading blanks of names";
    EXPECT_EQ(all[1].code, "O'Ne;il");
    EXPECT_EQ(m_db.GetName("O'Ne;il"), "a'b");
}

// On success the output list is replaced, so an empty table gives an empty list. On failure, here
// a dropped table, the list keeps its one earlier entry.
TEST_F(Ranzel3Test, WholeTableReadsFollowTheListRule) {
    std::vector<CBrandRecord> list{Brand("x", "m", "b")};
    ASSERT_TRUE(m_db.GetAllBrands(list));
    EXPECT_TRUE(list.empty()) << "an empty table empties the list";

    list = {Brand("x", "m", "b")};
    ASSERT_TRUE(m_db.Execute("DROP TABLE 銘柄"));
    EXPECT_FALSE(m_db.GetAllBrands(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].code, "x");
}

// Seven brands, codes 1300 to 1306. Markets cycle through six entries, so i=6 reuses the first
// one, and one business repeats. The expected lists fix the order that GetMarkets and
// GetBusinesses return. Each distinct value appears once, and the padded market is listed trimmed.
TEST_F(Ranzel3Test, MarketAndBusinessOrders) {
    const char* markets[] = {"福証", "東証1部", "JASDAQ", "名証", "マザーズ", "  東証2部  "};
    const char* businesses[] = {"業種なし", "化学", "建設業", "水産・農林業", "化学", "B", "BA"};
    for (int i = 0; i < 7; ++i)
        PutBrands({Brand(FormatText("%d", 1300 + i).c_str(), markets[i % 6], businesses[i])});

    StringList list;
    ASSERT_TRUE(m_db.GetMarkets(list));
    EXPECT_EQ(list, (StringList{"東証1部", "東証2部", "マザーズ", "名証", "福証", "JASDAQ"}));
    ASSERT_TRUE(m_db.GetBusinesses(list));
    EXPECT_EQ(list, (StringList{"水産・農林業", "建設業", "化学", "BA", "B", "業種なし"}));
}

// Codes compare as texts, not numbers. "10000" falls inside the private range with "1001" to
// "1199", while "1200" is in no list. "999" sorts after "7203", so it counts as listed and is also
// returned by GetCodesFrom("7"), which gives codes from "7" upward.
TEST_F(Ranzel3Test, CodeRangesCompareAsTexts) {
    for (const char* code : {"1001", "1101", "1199", "1200", "10000", "1300", "7203", "999"})
        PutBrands({Brand(code, "m", "b")});
    StringList codes;
    ASSERT_TRUE(m_db.GetPrivateCodes(codes));
    EXPECT_EQ(codes, (StringList{"10000", "1001", "1101", "1199"}));
    ASSERT_TRUE(m_db.GetCurrencyCodes(codes));
    EXPECT_EQ(codes, (StringList{"1101", "1199"}));
    ASSERT_TRUE(m_db.GetListedCodes(codes));
    EXPECT_EQ(codes, (StringList{"1300", "7203", "999"}));
    ASSERT_TRUE(m_db.GetCodesFrom("7", codes));
    EXPECT_EQ(codes, (StringList{"7203", "999"}));
}

// InsertPrivateBrands adds a fixed set of 14 rows, from "1001" to "1109", with category 3 and
// trade unit 1. A second call meets an existing code first and reports failure.
TEST_F(Ranzel3Test, PrivateBrandsAreInsertedOnce) {
    ASSERT_TRUE(m_db.InsertPrivateBrands());
    std::vector<CBrandRecord> all;
    ASSERT_TRUE(m_db.GetAllBrands(all));
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all.front().code, "1001");
    EXPECT_EQ(all.front().name, "日経平均");
    EXPECT_EQ(all.front().category, 3);
    EXPECT_EQ(all.front().tradeUnit, 1);
    EXPECT_EQ(all.back().code, "1109");
    EXPECT_EQ(all.back().name, "香港ドル／円");
    EXPECT_FALSE(m_db.InsertPrivateBrands()) << "the first duplicate stops it";

    // lending starts at 2 from Brand(), but InsertBrand stores any set flag as 1, unlike PutBrand
    // above.
    CBrandRecord lending = Brand("1301", "m", "b");
    ASSERT_TRUE(m_db.InsertBrand(lending));
    ASSERT_TRUE(m_db.GetBrand("1301", lending));
    EXPECT_EQ(lending.lending, 1) << "InsertBrand stores a set flag as 1";
}

// A put on an existing code and date updates the ratio, so 7203 on 20240701 ends at 1.5, with
// three rows in all rather than four.
TEST_F(Ranzel3Test, SplitRows) {
    ASSERT_TRUE(m_db.PutDivide({"7203", CDate(20240701), 3}));
    ASSERT_TRUE(m_db.PutDivide({"7203", CDate(20240401), 2}));
    ASSERT_TRUE(m_db.PutDivide({"1301", CDate(20240501), 5}));
    ASSERT_TRUE(m_db.PutDivide({"7203", CDate(20240701), 1.5})) << "an existing date is updated";

    std::vector<CDivideRow> rows;
    // Rows come back in date order, although 20240701 was stored first.
    ASSERT_TRUE(m_db.GetDivides("7203", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, "7203");
    EXPECT_EQ(rows[0].date.ToInt(), 20240401);
    EXPECT_DOUBLE_EQ(rows[0].ratio, 2);
    EXPECT_EQ(rows[1].date.ToInt(), 20240701);
    EXPECT_DOUBLE_EQ(rows[1].ratio, 1.5);

    // The all-codes read is ordered by date across codes: 1301's 20240501 row lands between 7203's
    // two dates.
    ASSERT_TRUE(m_db.GetAllDivides(rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].code, "1301");

    ASSERT_TRUE(m_db.DeleteDivides("7203"));
    ASSERT_TRUE(m_db.GetAllDivides(rows));
    EXPECT_EQ(rows.size(), 1u);
}

// buy is the day of the month times 1000, so 20240105 gives 5000. The later put for 20240112
// replaces 12000 and 500 with 7 and 8.
TEST_F(Ranzel3Test, MarginRows) {
    for (int date : {20240105, 20240112, 20240119})
        ASSERT_TRUE(m_db.PutMargin({"7203", CDate(date), date % 100 * 1000.0, 500}));
    ASSERT_TRUE(m_db.PutMargin({"1301", CDate(20240112), 1, 2}));
    ASSERT_TRUE(m_db.PutMargin({"7203", CDate(20240112), 7, 8}));

    std::vector<CMarginRow> rows;
    ASSERT_TRUE(m_db.GetMargins("7203", rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].date.ToInt(), 20240105);
    EXPECT_DOUBLE_EQ(rows[0].buy, 5000);
    EXPECT_DOUBLE_EQ(rows[1].buy, 7);
    EXPECT_DOUBLE_EQ(rows[1].sell, 8);
    // The range includes both ends: 20240112 and 20240119 give two rows.
    ASSERT_TRUE(m_db.GetMarginsBetween("7203", CDate(20240112), CDate(20240119), rows));
    EXPECT_EQ(rows.size(), 2u);

    // The range 20240106 to 20240112 is not tied to a code. It removes 1301's only row and 7203's
    // 20240112 row.
    ASSERT_TRUE(m_db.DeleteMarginsBetween(CDate(20240106), CDate(20240112)));
    ASSERT_TRUE(m_db.GetMargins("1301", rows));
    EXPECT_TRUE(rows.empty()) << "every brand's rows in the range go";
    ASSERT_TRUE(m_db.DeleteMargins("7203"));
    ASSERT_TRUE(m_db.GetMargins("7203", rows));
    EXPECT_TRUE(rows.empty());
}

// Before any rows exist the fallbacks differ: 0 for one brand's last date and for its last close,
// and -1 for the reference date and the all-codes date.
TEST_F(Ranzel3Test, PriceRows) {
    EXPECT_EQ(m_db.GetLastPriceDate("7203"), 0);
    EXPECT_EQ(m_db.GetReferenceLastDate(), -1);
    EXPECT_EQ(m_db.GetLastPriceDateOfAll(), -1);
    EXPECT_DOUBLE_EQ(m_db.GetLastClose("7203"), 0);

    // The close is the day of the month plus 0.5, so the last date, 20240306, gives the 6.5 that
    // GetLastClose returns.
    for (int date : {20240304, 20240305, 20240306})
        ASSERT_TRUE(m_db.PutPrice({"7203", CDate(date), 10, 12, 9, date % 100 + 0.5, 1e6}));
    ASSERT_TRUE(m_db.PutPrice({"1301", CDate(20240307), 1, 1, 1, 1, 1}));
    ASSERT_TRUE(m_db.PutPrice({"7203", CDate(20240305), 20, 22, 19, 21, 2e6})) << "update";

    std::vector<CPriceRow> rows;
    ASSERT_TRUE(m_db.GetPrices("7203", rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].date.ToInt(), 20240305);
    EXPECT_DOUBLE_EQ(rows[1].open, 20);
    EXPECT_DOUBLE_EQ(rows[1].volume, 2e6);
    ASSERT_TRUE(m_db.GetPricesBetween("7203", CDate(20240305), CDate(20240306), rows));
    EXPECT_EQ(rows.size(), 2u);
    ASSERT_TRUE(m_db.GetPricesOn(CDate(20240307), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, "1301");
    EXPECT_EQ(rows[0].date.ToInt(), 20240307);

    CPriceRow last;
    ASSERT_TRUE(m_db.GetLastPrice("7203", last));
    EXPECT_EQ(last.date.ToInt(), 20240306);
    EXPECT_DOUBLE_EQ(m_db.GetLastClose("7203"), 6.5);
    EXPECT_EQ(m_db.GetLastPriceDate("7203"), 20240306);
    // The reference date stays at 20240306 while the all-codes read gives 1301's 20240307, so the
    // reference date is not the latest date across every code.
    EXPECT_EQ(m_db.GetReferenceLastDate(), 20240306);
    EXPECT_EQ(m_db.GetLastPriceDateOfAll(), 20240307);

    // HasPrice returns true when the query ran and reports through found whether a row exists.
    bool found = false;
    ASSERT_TRUE(m_db.HasPrice("7203", CDate(20240304), found));
    EXPECT_TRUE(found);
    ASSERT_TRUE(m_db.HasPrice("7203", CDate(20240307), found));
    EXPECT_FALSE(found);

    // Removing 20240304 and the inclusive range 20240306 to 20240307 leaves only 7203's 20240305
    // row, and takes 1301's row as well.
    ASSERT_TRUE(m_db.DeletePricesOn(CDate(20240304)));
    ASSERT_TRUE(m_db.DeletePricesBetween(CDate(20240306), CDate(20240307)));
    ASSERT_TRUE(m_db.GetPrices("7203", rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date.ToInt(), 20240305);
    // With 7203's last row gone the table is empty, so the all-codes date falls back to -1.
    ASSERT_TRUE(m_db.DeletePrices("7203"));
    EXPECT_EQ(m_db.GetLastPriceDateOfAll(), -1);
}

// An insert that fails for another reason than its key, with no row to update,
// must not be reported as stored.
TEST_F(Ranzel3Test, PutFailsWhenNothingWasStored) {
    // The tables are rebuilt with CHECK constraints, so each insert fails on a value and not on a
    // duplicate key. Because the tables are empty, there is no row for an update to fall back on
    // either.
    for (const char* table : {"銘柄", "分割", "信用残", "時系列"})
        ASSERT_TRUE(m_db.Execute(FormatText("DROP TABLE %s", table)));
    ASSERT_TRUE(
        m_db.Execute("CREATE TABLE 銘柄(銘柄コード CHAR(20), 種別 INTEGER, 市場 CHAR(20), "
                     "名称 VARCHAR(64), 売買単位 INTEGER CHECK(売買単位 > 0), 業種 "
                     "CHAR(20), 貸借 INTEGER, 発行済株式数 DOUBLE, 配当 REAL, EPS REAL, BPS "
                     "REAL, PRIMARY KEY(銘柄コード))"));
    ASSERT_TRUE(m_db.Execute("CREATE TABLE 分割(銘柄コード CHAR(20), 日付 INTEGER, 分割比 REAL "
                             "CHECK(分割比 > 0), PRIMARY KEY(銘柄コード,日付))"));
    ASSERT_TRUE(m_db.Execute("CREATE TABLE 信用残(銘柄コード CHAR(20), 日付 INTEGER, 買残 DOUBLE "
                             "CHECK(買残 >= 0), 売残 DOUBLE, PRIMARY KEY(銘柄コード,日付))"));
    ASSERT_TRUE(
        m_db.Execute("CREATE TABLE 時系列(銘柄コード CHAR(20), 足区分 INTEGER, 日時 "
                     "DATETIME, 始値 REAL CHECK(始値 > 0), 高値 REAL, 安値 REAL, 終値 REAL, "
                     "出来高 DOUBLE, PRIMARY KEY(銘柄コード,足区分,日時))"));
    CBrandRecord brand = Brand("1301", "m", "b");
    // A trade unit of 0 breaks its CHECK (> 0). The next three puts break theirs with -2, -1 and
    // -1.
    brand.tradeUnit = 0;
    EXPECT_FALSE(m_db.PutBrand(brand));
    EXPECT_FALSE(m_db.PutDivide({"1301", CDate(20240401), -2}));
    EXPECT_FALSE(m_db.PutMargin({"1301", CDate(20240401), -1, 0}));
    EXPECT_FALSE(m_db.PutPrice({"1301", CDate(20240401), -1, 0, 0, 0, 0}));
    String error;
    // The text read here is the error left by the last failure, the one from PutPrice.
    m_db.GetLastError(&error);
    EXPECT_NE(error.find("CHECK"), std::string::npos) << "the insert's reason stays readable";
}

// A second connection holds an exclusive transaction, so reads and writes through another CRanzel3
// fail. Once it commits, the rows stored before are unchanged.
TEST_F(Ranzel3Test, LockedDatabaseFailsAndKeepsItsRows) {
    PutBrands({Brand("1301", "m", "b")});
    ASSERT_TRUE(m_db.PutDivide({"1301", CDate(20240401), 2}));

    CDBControl holder;
    ASSERT_TRUE(holder.Connect(QuickConnectionText(m_path)));
    ASSERT_TRUE(holder.Execute("BEGIN EXCLUSIVE"));
    CRanzel3 locked;
    ASSERT_TRUE(locked.Connect(QuickConnectionText(m_path)));
    std::vector<CBrandRecord> list{Brand("keep", "m", "b")};
    EXPECT_FALSE(locked.GetAllBrands(list));
    // The failed read left the list as it was.
    EXPECT_EQ(list[0].code, "keep");
    EXPECT_EQ(locked.GetName("1301"), "");
    EXPECT_FALSE(locked.PutBrand(Brand("1301", "changed", "b")));
    EXPECT_FALSE(locked.PutDivide({"1301", CDate(20240401), 9}));
    EXPECT_FALSE(locked.DeleteBrand("1301"));
    // Ending the exclusive transaction releases the lock, so m_db can read the file again.
    ASSERT_TRUE(holder.Execute("COMMIT"));

    CBrandRecord got;
    ASSERT_TRUE(m_db.GetBrand("1301", got));
    EXPECT_EQ(got.market, "m");
    std::vector<CDivideRow> splits;
    ASSERT_TRUE(m_db.GetDivides("1301", splits));
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_DOUBLE_EQ(splits[0].ratio, 2);
}

// Without the fixture, OpenDatabase on a path with no file fails and creates no file. Each later
// call runs unconnected and gives its fallback.
TEST(Ranzel3Missing, UnconnectedOperationsGiveTheirFallbacks) {
    ScratchFolder folder;
    CRanzel3 db;
    EXPECT_FALSE(db.OpenDatabase(folder.File("stock.mdb")));
    EXPECT_FALSE(platform::fs::Exists(folder.File("stock.mdb")));
    StringList markets{"keep"};
    EXPECT_FALSE(db.GetMarkets(markets));
    EXPECT_EQ(markets, StringList{"keep"});
    EXPECT_EQ(db.GetName("1301"), "");
    EXPECT_EQ(db.GetTradeUnit("1301"), -1);
    EXPECT_EQ(db.GetLastPriceDate("1301"), 0);
    EXPECT_EQ(db.GetReferenceLastDate(), -1);
    bool found = true;
    EXPECT_FALSE(db.HasPrice("1301", CDate(20240401), found));
    // found was set to true before the call, so it stays true.
    EXPECT_TRUE(found) << "the flag is written only on success";
    EXPECT_FALSE(db.PutBrand(Brand("1301", "m", "b")));
    EXPECT_FALSE(db.CreateTables());
}

// A loader given a path opens that file and loads only its code's splits, in date order. The
// earlier entry (20000101, 9) is replaced, and the call returns 0.
TEST_F(Ranzel3Test, SplitLoaderReadsOneBrand) {
    ASSERT_TRUE(m_db.PutDivide({"7203", CDate(20240701), 3}));
    ASSERT_TRUE(m_db.PutDivide({"7203", CDate(20240401), 2}));
    ASSERT_TRUE(m_db.PutDivide({"1301", CDate(20240501), 5}));

    CDivideLoaderDB2 own(m_path, "7203");
    CDivide divide;
    divide.push_back({CDate(20000101), 9});
    ASSERT_EQ(own.Load(divide), 0);
    ASSERT_EQ(divide.size(), 2u);
    EXPECT_EQ(divide[0].date.ToInt(), 20240401);
    EXPECT_DOUBLE_EQ(divide[0].ratio, 2);
    EXPECT_EQ(divide[1].date.ToInt(), 20240701);

    // An empty path reads the process-wide database.
    CRanzel3& shared = CRanzel3::GetInstance();
    // The loader with an empty path below reads this shared instance, so it is opened first. It is
    // disconnected afterwards, which makes the later empty-path load fail.
    ASSERT_TRUE(shared.OpenDatabase(m_path));
    // divide.Load takes the loader by unique_ptr and returns true when loading succeeds.
    EXPECT_TRUE(divide.Load(std::make_unique<CDivideLoaderDB2>("", "1301")));
    shared.Disconnect();
    ASSERT_EQ(divide.size(), 1u);
    EXPECT_DOUBLE_EQ(divide[0].ratio, 5);

    // A path with no file gives -1. A closed shared database or a file without the split table
    // gives -2.
    EXPECT_EQ(CDivideLoaderDB2(m_folder.File("missing.mdb"), "7203").Load(divide), -1);
    EXPECT_EQ(CDivideLoaderDB2("", "7203").Load(divide), -2) << "the shared database is closed";
    const std::string empty = m_folder.File("empty.mdb");
    ASSERT_TRUE(CDBControl::CreateDatabase(empty));
    EXPECT_EQ(CDivideLoaderDB2(empty, "7203").Load(divide), -2) << "no split table";
    // After three failed loads, divide still holds 1301's single row from the last successful
    // load.
    EXPECT_EQ(divide.size(), 1u) << "failures leave the list alone";
}
