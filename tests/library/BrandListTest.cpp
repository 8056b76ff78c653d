// Brand lists: duplicate-free editing, the bookmark text file, parsing typed
// codes, the file operations, and the advance-decline statistics.
#include "core/BrandList.h"

#include "core/TextUtil.h"

#include "MarketFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Gives the codes in list order so that whole lists compare as vectors.
std::vector<String> Codes(const CBrandList& list) {
    std::vector<String> codes;
    for (const CBrand& brand : list)
        codes.push_back(brand.GetCode());
    return codes;
}

// Uses push_back, which skips Add's duplicate check, so tests can build lists that hold repeats.
CBrandList ListOf(std::initializer_list<const char*> codes) {
    CBrandList list;
    for (const char* code : codes)
        list.push_back(CBrand(code));
    return list;
}

TEST(BrandList, EditingKeepsTheFirstOccurrenceOfEveryCode) {
    CBrandList list;
    list.name = "お気に入り";
    // The second "7203" is skipped and the first one keeps its place.
    for (const char* code : {"7203", "1301", "7203", "9984"})
        list.Add(code);
    EXPECT_EQ(std::vector<String>({"7203", "1301", "9984"}), Codes(list));

    // Append adds codes in order, skipping codes already in the list and repeats inside the
    // argument.
    list.Append(ListOf({"6758", "1301", "6758", "8306"}));
    EXPECT_EQ(std::vector<String>({"7203", "1301", "9984", "6758", "8306"}), Codes(list));
    // Codes that are not in the list, such as "0000", are ignored.
    list.Remove(ListOf({"1301", "8306", "0000"}));
    EXPECT_EQ(std::vector<String>({"7203", "9984", "6758"}), Codes(list));

    // Brands pushed straight into the vector are checked at the next Add.
    list.push_back(CBrand("9984"));
    // After these pushes the vector holds "9984" twice and ends with "4063".
    list.push_back(CBrand("4063"));
    // Add drops the later "9984" and sees the pushed "4063", so nothing is doubled and the first
    // copy of each code wins.
    list.Add("4063");
    EXPECT_EQ(std::vector<String>({"7203", "9984", "6758", "4063"}), Codes(list));
    list.erase(list.begin());
    // Once "7203" has been erased from the front, Add appends it at the end.
    list.Add("7203");
    EXPECT_EQ(std::vector<String>({"9984", "6758", "4063", "7203"}), Codes(list));
    EXPECT_EQ("お気に入り", list.name);

    CBrandList many;
    // The values 1300 + i % 1500 run from 1300 to 2799, and i from 1500 on repeats i - 1500, so
    // only 1500 distinct codes remain.
    for (int i = 0; i < 2000; ++i)
        many.Add(IntToString(1300 + i % 1500));
    EXPECT_EQ(1500u, many.size());
}

// Direct changes to the vector that keep its size, each followed by Add: the
// code index kept by earlier Adds must not be believed.
TEST(BrandList, AddAfterDirectChangesNeitherDoublesNorDrops) {
    using Change = std::function<void(CBrandList&)>;
    struct Case {
        const char* name;
        Change change;
        const char* added;
        std::vector<String> codes;
    };
    // Each case changes the vector directly, then calls Add, and lists the codes expected
    // afterwards; a duplicate made by the change is removed at that Add.
    const Case cases[] = {
        {"replaced by index",
         [](CBrandList& l) { l[1] = CBrand("9984"); },
         "9984",
         {"7203", "9984", "6758"}},
        {"replaced through an iterator",
         [](CBrandList& l) { *l.begin() = CBrand("9984"); },
         "9984",
         {"9984", "1301", "6758"}},
        {"replaced at the back",
         [](CBrandList& l) { l.back() = CBrand("9984"); },
         "9984",
         {"7203", "1301", "9984"}},
        {"replaced by an algorithm",
         [](CBrandList& l) {
             std::replace_if(
                 l.begin(), l.end(), [](const CBrand& b) { return b.Code() == "1301"; },
                 CBrand("9984"));
         },
         "9984",
         {"7203", "9984", "6758"}},
        {"first erased, another pushed",
         [](CBrandList& l) {
             l.erase(l.begin());
             l.push_back(CBrand("9984"));
         },
         "7203",
         {"1301", "6758", "9984", "7203"}},
        {"last popped, another pushed",
         [](CBrandList& l) {
             l.pop_back();
             l.emplace_back("9984");
         },
         "9984",
         {"7203", "1301", "9984"}},
        {"assigned anew",
         [](CBrandList& l) {
             l.assign({CBrand("9984"), CBrand("1301"), CBrand("4063")});
         },
         "7203",
         {"9984", "1301", "4063", "7203"}},
        {"swapped with another list",
         [](CBrandList& l) {
             CBrandList other;
             for (const char* code : {"9984", "4063", "8306"})
                 other.Add(code);
             l.swap(other);
             other.Add("9984");
             // After the swap the other list holds the old codes, and Add still appends "9984" to
             // it, so neither list uses the index of the other.
             EXPECT_EQ(Codes(other), (std::vector<String>{"7203", "1301", "6758", "9984"}));
         },
         "7203",
         {"9984", "4063", "8306", "7203"}},
        {"through a plain vector",
         [](CBrandList& l) { static_cast<std::vector<CBrand>&>(l).push_back(CBrand("7203")); },
         "9984",
         {"7203", "1301", "6758", "9984"}},
    };
    // A fresh list of 7203, 1301 and 6758 is built through Add for each case.
    for (const Case& c : cases) {
        CBrandList list;
        for (const char* code : {"7203", "1301", "6758"})
            list.Add(code);
        c.change(list);
        list.Add(c.added);
        EXPECT_EQ(Codes(list), c.codes) << c.name;
    }
}

TEST(BrandList, LoadReadsOneCodePerLine) {
    ScratchFolder folder;
    struct Case {
        const char* text;
        std::vector<String> codes;
    } cases[] = {
        {"1301\n7203\n1301\n 9984\nabc\n130\n", {"1301", "7203", "9984"}},
        {"0001332\r\n1301A\r\n130A\r\n 130B \r\n", {"1332", "1301A", "130A", "130B"}},
        {"1301 極洋\r\n13.5\r\n1301AB\r\n", {"1301", "13"}},
        {"7203", {"7203"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        folder.Write("list.qf3", c.text);
        // The list starts with "9999" to show that Load replaces its contents, so the empty file
        // leaves it empty but still returns true.
        CBrandList list = ListOf({"9999"});
        ASSERT_TRUE(list.Load(folder.File("list.qf3"))) << c.text;
        EXPECT_EQ(c.codes, Codes(list)) << c.text;
        // Load stores the path it read from.
        EXPECT_EQ(folder.File("list.qf3"), list.path);
    }

    // A line longer than the reader's piece is judged piece by piece.
    folder.Write("long.qf3", std::string(254, ' ') + "7203\n");
    CBrandList list;
    ASSERT_TRUE(list.Load(folder.File("long.qf3")));
    // The 254 spaces and the code come out as the two codes shown, "0" and "7203".
    EXPECT_EQ(std::vector<String>({"0", "7203"}), Codes(list));

    list.path = "kept";
    // A missing file returns false and empties the list, but the path set just before stays.
    EXPECT_FALSE(list.Load(folder.File("missing.qf3")));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ("kept", list.path);
}

TEST(BrandList, SaveWritesCodesWithLineEndsAndRemembersThePath) {
    ScratchFolder folder;
    CBrandList list = ListOf({"7203", "130A", "7203"});
    EXPECT_FALSE(list.Save()) << "no path yet";
    // The duplicate "7203" is removed even though this Save fails for lack of a path.
    EXPECT_EQ(2u, list.size()) << "duplicates go first";

    ASSERT_TRUE(list.Save(folder.File("a.qf3")));
    // Every code is written with its own CRLF, the last one included.
    EXPECT_EQ("7203\r\n130A\r\n", folder.Read("a.qf3"));
    EXPECT_EQ(folder.File("a.qf3"), list.path);
    CBrandList back;
    ASSERT_TRUE(back.Load(list.path));
    EXPECT_EQ(Codes(list), Codes(back));

    list.Add("9984");
    // Save with no argument reuses the stored path.
    ASSERT_TRUE(list.Save());
    EXPECT_EQ("7203\r\n130A\r\n9984\r\n", folder.Read("a.qf3"));
    // A write to a folder that does not exist fails and keeps the earlier path.
    EXPECT_FALSE(list.Save(folder.File("no/such/folder.qf3")));
    EXPECT_EQ(folder.File("a.qf3"), list.path);
}

TEST(BrandList, ParseTakesCodesAsWritten) {
    struct Case {
        const char* text;
        bool result;
        std::vector<String> codes;
    } cases[] = {
        {"7203, 9984,,6758", true, {"7203", "9984", "6758"}},
        {"7203,7203", true, {"7203", "7203"}},
        {"0130a 1301", true, {"0130a", "1301"}},
        {" , ,", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // The list starts with "1111", and every case shows that Parse replaces it, even when it
        // returns false.
        CBrandList list = ListOf({"1111"});
        EXPECT_EQ(c.result, list.Parse(c.text)) << c.text;
        EXPECT_EQ(c.codes, Codes(list)) << c.text;
    }
}

TEST(BrandList, RenameNeverReplacesAnotherFile) {
    ScratchFolder folder;
    CBrandList list = ListOf({"7203"});
    // With no saved file there is nothing to rename or delete, so both calls return false.
    EXPECT_FALSE(list.RenameFile(folder.File("b.qf3"))) << "no file yet";
    EXPECT_FALSE(list.DeleteFile());
    ASSERT_TRUE(list.Save(folder.File("a.qf3")));
    folder.Write("other.qf3", "1301\r\n");

    // Renaming onto an existing file fails and leaves both files and the path as they were.
    EXPECT_FALSE(list.RenameFile(folder.File("other.qf3")));
    EXPECT_EQ("1301\r\n", folder.Read("other.qf3"));
    EXPECT_EQ(folder.File("a.qf3"), list.path);

    // A successful rename moves the file and updates the stored path.
    ASSERT_TRUE(list.RenameFile(folder.File("b.qf3")));
    EXPECT_EQ(folder.File("b.qf3"), list.path);
    EXPECT_EQ("7203\r\n", folder.Read("b.qf3"));
    EXPECT_FALSE(platform::fs::Exists(folder.File("a.qf3")));
    ASSERT_TRUE(list.DeleteFile());
    EXPECT_FALSE(platform::fs::Exists(folder.File("b.qf3")));
    // Once the file is deleted, a second delete returns false.
    EXPECT_FALSE(list.DeleteFile());
}

// 1301 to 1303 rise on each of ten days and 1304 and 1305 fall; 1306 stops a
// day early.
class BrandListStatistics : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* code : {"1301", "1302", "1303"})
            m_folder.WritePrices(code, BarsEndingOn(20240329, 11, 100));
        for (const char* code : {"1304", "1305"}) {
            // Each of these bars is rebuilt from its date with 200 - i as its first value, so the
            // values drop by one per bar.
            CChart bars = BarsEndingOn(20240329, 11, 100);
            for (size_t i = 0; i < bars.size(); ++i)
                bars[i] = Bar(bars[i].date.ToInt(), 200 - i, 1, 500);
            m_folder.WritePrices(code, bars);
        }
        // This series ends one business day before the others, so its latest bar is older than
        // theirs.
        m_folder.WritePrices("1306", BarsEndingOn(20240328, 11, 100));
    }

    HandMadeFolder m_folder;
    PoolBinding m_pool{m_folder.Path()};
};

TEST_F(BrandListStatistics, NamedStatistics) {
    const CBrandList market = ListOf({"1301", "1302", "1303", "1304", "1305"});
    const CBrandList rising = ListOf({"1301", "1302", "1303"});
    const CBrandList lagging = ListOf({"1301", "1302", "1303", "1304", "1305", "1306"});
    const CBrandList empty;
    const CVariant null;
    struct Case {
        const CBrandList& list;
        const char* text;
        CVariant value;
    } cases[] = {
        {market, "UpdownRatio(10)", 150.0},
        {market, "Up(10)", 30},
        {market, "Down(10)", 20},
        {market, "Up", 3},
        {market, "Down()", 2},
        {market, "UpdownRatio", 150.0},
        {market, "All", 5},
        {market, "Volume", 3 * 1000 + 2 * 500},
        {market, "Turnover", 3 * 110 * 1000 + 2 * 190 * 500},
        {market, "Foo", null},
        {market, "up(10)", null},
        {market, "Up(10", null},
        {market, "Up(-3)", null},
        {rising, "UpdownRatio(10)", null},
        {rising, "Up(10)", 30},
        {rising, "Down(10)", 0},
        {ListOf({"1304"}), "UpdownRatio(3)", 0.0},
        {lagging, "Up", null},
        {lagging, "UpdownRatio", null},
        {lagging, "Volume", 0.0},
        {lagging, "Turnover", 0.0},
        {lagging, "All", 6},
        {empty, "All", 0},
        {empty, "Up", null},
        {empty, "Volume", 0.0},
    };
    for (const Case& c : cases) {
        const CVariant got = c.list.GetStatistic(c.text);
        // Null and non-null results are compared first, and the value only when a value is
        // expected.
        EXPECT_EQ(c.value.IsNull(), got.IsNull()) << c.text << " on " << c.list.size();
        if (!c.value.IsNull()) {
            EXPECT_EQ(c.value.ToDouble(), got.ToDouble()) << c.text;
        }
    }
}

TEST_F(BrandListStatistics, CountsCoverageAndOffsets) {
    const CBrandList market = ListOf({"1301", "1302", "1303", "1304", "1305"});
    int rising = -1;
    int falling = -1;
    int unchanged = -1;
    // Counting five days on the five brands gives 15 rises and 10 falls, and 15 / 10 × 100 = 150.
    EXPECT_DOUBLE_EQ(150, market.CountUpDown(5, -1, &rising, &falling, &unchanged));
    EXPECT_EQ(15, rising);
    EXPECT_EQ(10, falling);
    EXPECT_EQ(0, unchanged);
    // Ten bars hold nine pairs: the tenth position back has no bar before it.
    EXPECT_DOUBLE_EQ(150, market.CountUpDown(20, -1, &rising, &falling));
    // Twenty positions find only nine pairs per rising brand, so the count is 3 × 9 = 27, and the
    // ratio stays 150 with 18 falls.
    EXPECT_EQ(27, rising);

    rising = falling = -1;
    for (auto [n, offset] : {std::pair{0, 0}, std::pair{5, 1}}) {
        // A count of 0 or an offset of 1 returns 0 and leaves the output counters at -1.
        EXPECT_EQ(0, market.CountUpDown(n, offset, &rising, &falling));
        EXPECT_EQ(-1, rising);
        EXPECT_EQ(-1, falling);
    }

    // Coverage is the share of brands whose data reaches the latest date: 5 of 6 when the
    // early-ending brand is added.
    EXPECT_DOUBLE_EQ(1, market.GetLatestDateCoverage());
    EXPECT_DOUBLE_EQ(
        5.0 / 6, ListOf({"1301", "1302", "1303", "1304", "1305", "1306"}).GetLatestDateCoverage());
    // "9999" has no data and is left out, so the early-ending brand alone is fully covered; a list
    // with no data at all gives -1.
    EXPECT_DOUBLE_EQ(1, ListOf({"1306", "9999"}).GetLatestDateCoverage());
    EXPECT_DOUBLE_EQ(-1, ListOf({"9999"}).GetLatestDateCoverage());

    // The statistics follow the cut-off date: every brand then ends on the
    // same day, and 1306 rises too.
    CStockPool::GetInstance().SetCutOffDate(CDate(20240328));
    // With the cut-off all six series end together, and four rising brands over two days give 8.
    EXPECT_EQ(
        8, ListOf({"1301", "1302", "1303", "1304", "1305", "1306"}).GetStatistic("Up(2)").ToInt());
}

TEST(BrandListSample, LoadAllStocksTakesEveryCodeOfTheBrandTable) {
    PoolBinding pool(SampleFolder());
    CBrandList list = ListOf({"9999"});
    list.name = "全銘柄";
    // The list is refilled from the brand table in sorted code order, replacing "9999" and keeping
    // its name.
    list.LoadAllStocks();
    ASSERT_GT(list.size(), 40u);
    EXPECT_EQ("1001", list.front().GetCode());
    EXPECT_EQ("全銘柄", list.name);
    std::vector<String> codes = Codes(list);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), "1109"));
    // "All" counts the brands in the list, so it equals the list size.
    EXPECT_EQ(static_cast<int>(list.size()), list.GetStatistic("All").ToInt());

    CRanzel3::GetInstance().Disconnect();
    CStockPool::GetInstance().ClearBrand("");
    // After the source is disconnected and the cached brands cleared, loading fails and leaves the
    // earlier codes in place.
    list.LoadAllStocks();
    EXPECT_EQ(codes, Codes(list)) << "an unreadable table leaves the list";
}

} // namespace
