// The per-brand file savers against the library's readers: round trips,
// append, codes that must not become file names, and failed writes.
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"
#include "dbtool/ChartSaverFile.h"
#include "dbtool/MarginSaverFile.h"

#include "../library/ScratchFolder.h"
#include "../library/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

// Builds a bar whose open, high and low sit at fixed offsets from the close, so close 100 gives
// open 99, high 102 and low 97. Every price is nonzero whenever the close is above 3, and rawClose
// copies the close.
CDayRecord Bar(int date, double close, double volume = 1000) {
    CDayRecord bar;
    bar.date = CDate(date);
    bar.open = close - 1;
    bar.high = close + 2;
    bar.low = close - 3;
    bar.close = close;
    bar.volume = volume;
    bar.rawClose = close;
    return bar;
}

// Business days from 2024-03-04 (Monday) to 2024-03-08 (Friday).
CChart Week(double firstClose) {
    // Five dates starting on a Monday stay inside one month, so adding i to the integer date is a
    // valid date. Closes rise by one a day, so Week(100) closes at 100 through 104.
    CChart chart;
    for (int i = 0; i < 5; ++i)
        chart.push_back(Bar(20240304 + i, firstClose + i));
    return chart;
}

// Writes the loader's return code to `result` only when a pointer is given. The bars read are
// returned whatever that code is.
CChart LoadPrices(const std::string& folder, const std::string& code, int* result = nullptr) {
    CChart chart;
    const int r = CChartLoaderFile(folder, code, 0).Load(chart);
    if (result) *result = r;
    return chart;
}

// Reduces a series to its integer dates, so order and membership of a whole file can be checked
// with one comparison.
std::vector<int> Dates(const CChart& chart) {
    std::vector<int> dates;
    for (const CDayRecord& bar : chart)
        dates.push_back(bar.date.ToInt());
    return dates;
}

// Returns the saver's status: 0 on success, negative when the save is refused or fails, as the
// tests below expect.
int SavePrices(const std::string& folder, const std::string& code, bool append,
               const CChart& chart) {
    return CChartSaverFile(folder, code, append).Save(chart);
}

// A leading bar with any zero price counts as empty and is dropped, so the first two bars go. The
// zero-price bar of 2024-03-06 follows a kept bar and stays, leaving three records.
TEST(ChartSaverFile, RoundTripDropsLeadingEmptyBarsAndNarrowsToFloat) {
    ScratchFolder folder;
    CChart chart;
    CDayRecord empty = Bar(20240301, 0);
    empty.open = empty.high = empty.low = 0; // no trade yet
    chart.push_back(empty);
    CDayRecord partial = Bar(20240304, 500);
    partial.low = 0; // one price missing is enough to be dropped
    chart.push_back(partial);
    // 16777217 is 2^24 + 1, which a float cannot hold, so the stored volume comes back as
    // 16777216. The close 100.1 likewise returns as the nearest float.
    chart.push_back(Bar(20240305, 100.1, 16777217)); // neither value is a float
    CDayRecord zero = Bar(20240306, 0);
    zero.open = zero.high = zero.low = 0; // a later no-trade day stays
    chart.push_back(zero);
    chart.push_back(Bar(20240307, 101));

    EXPECT_TRUE(chart.Save(std::make_unique<CChartSaverFile>(folder.Path(), "1301", false)));
    // The size alone shows the two leading bars were not written: three records of
    // kPriceRecordSize bytes.
    EXPECT_EQ(folder.Read("1301.dat").size(), 3u * kPriceRecordSize);

    // Starts at 1 so the check fails unless Load really sets 0.
    int result = 1;
    const CChart loaded = LoadPrices(folder.Path(), "1301", &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Dates(loaded), (std::vector<int>{20240305, 20240306, 20240307}));
    EXPECT_EQ(loaded[0].close, static_cast<double>(100.1f));
    EXPECT_EQ(loaded[0].high, static_cast<double>(static_cast<float>(chart[2].high)));
    EXPECT_EQ(loaded[0].volume, 16777216.0);
    EXPECT_EQ(loaded[1].close, 0);
    EXPECT_EQ(loaded[2].low, 98);
    EXPECT_EQ(loaded[2].rawClose, 101);
}

TEST(ChartSaverFile, RewriteReplacesTheWholeFile) {
    ScratchFolder folder;
    ASSERT_EQ(SavePrices(folder.Path(), "1301", false, Week(100)), 0);
    // A rewrite with one bar must leave only that bar, not the week saved before it.
    ASSERT_EQ(SavePrices(folder.Path(), "1301", false, CChart{Bar(20240311, 7)}), 0);
    EXPECT_EQ(Dates(LoadPrices(folder.Path(), "1301")), (std::vector<int>{20240311}));

    // An empty series in rewrite mode truncates the file to zero bytes rather than removing it.
    EXPECT_EQ(SavePrices(folder.Path(), "1301", false, CChart()), 0);
    EXPECT_TRUE(platform::fs::Exists(folder.File("1301.dat")));
    EXPECT_EQ(folder.Read("1301.dat").size(), 0u);
}

// Each case must end with the same five dates. A missing or empty file takes the whole week, while
// a file ending on 2024-03-06 gains only the 7th and 8th.
TEST(ChartSaverFile, AppendAddsOnlyBarsAfterTheLastStoredDate) {
    struct Case {
        const char* name;
        bool existing;      // a file is there before the save
        std::string stored; // its bytes
        std::vector<int> dates;
    };
    // Three stored records with close 10, which cannot be confused with Week(100)'s closes.
    std::string threeDays;
    for (int date : {20240304, 20240305, 20240306})
        AppendPriceRecord(threeDays, Bar(date, 10));
    const std::vector<int> week{20240304, 20240305, 20240306, 20240307, 20240308};
    const Case cases[] = {
        {"missing file", false, "", week},
        {"empty file", true, "", week},
        {"three days stored", true, threeDays, week},
    };
    // A fresh folder per case, so no file carries over between cases.
    for (const Case& c : cases) {
        ScratchFolder folder;
        if (c.existing) folder.Write("1301.dat", c.stored);
        EXPECT_EQ(SavePrices(folder.Path(), "1301", true, Week(100)), 0) << c.name;
        EXPECT_EQ(Dates(LoadPrices(folder.Path(), "1301")), c.dates) << c.name;
    }

    // Stored bars are kept as they were, not compared with the series.
    ScratchFolder folder;
    folder.Write("1301.dat", threeDays);
    // After the append, record 2 (2024-03-06) keeps the stored close 10 although the series says
    // 102. Record 3 holds the series' 103.
    ASSERT_EQ(SavePrices(folder.Path(), "1301", true, Week(100)), 0);
    const CChart loaded = LoadPrices(folder.Path(), "1301");
    EXPECT_EQ(loaded[2].close, 10);
    EXPECT_EQ(loaded[3].close, 103);
}

// A file that already reaches or passes the series' last date returns 0. A file that does not end
// on a whole record returns -3. In every case the file is left byte for byte.
TEST(ChartSaverFile, AppendWithNothingNewOrAnUnreadableEndLeavesTheFile) {
    std::string week;
    for (const CDayRecord& bar : Week(50))
        AppendPriceRecord(week, bar);
    struct Case {
        const char* name;
        std::string stored;
        int result;
    };
    // The second case keeps four records, up to 2024-03-07, and ends on 2024-03-15. That is later
    // than the series' last date, 2024-03-08, so nothing is appended.
    const Case cases[] = {
        {"last stored date is the series' last", week, 0},
        {"last stored date is later",
         week.substr(0, 4 * kPriceRecordSize) +
             [] {
                 std::string later;
                 AppendPriceRecord(later, Bar(20240315, 9));
                 return later;
             }(),
         0},
        {"a cut record at the end", week + std::string(10, '\0'), -3},
        {"fewer bytes than one record", std::string(5, '\x01'), -3},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        folder.Write("1301.dat", c.stored);
        EXPECT_EQ(SavePrices(folder.Path(), "1301", true, Week(100)), c.result) << c.name;
        EXPECT_EQ(folder.Read("1301.dat"), c.stored) << c.name;
    }
}

// Each code is refused with -1 by rewrite, append and the margin saver alike. The empty folder and
// the unchanged parent listing show nothing was written, not even beside the folder through "..".
TEST(BrandFileSavers, UnsafeCodesTouchNoFile) {
    ScratchFolder parent;
    const std::string folder = parent.File("daily");
    ASSERT_TRUE(platform::fs::MakeDirectory(folder));
    const char* const codes[] = {"..",   "../1301",          "13/01", "123456789",
                                 "13 1", "\x82\x50\x82\x52", "1301\n"};
    for (const char* code : codes) {
        EXPECT_EQ(SavePrices(folder, code, false, Week(100)), -1) << code;
        EXPECT_EQ(SavePrices(folder, code, true, Week(100)), -1) << code;
        // One margin entry is enough for the save to attempt a write.
        CMargin margin{{CDate(20240308), 1, 2}};
        EXPECT_EQ(CMarginSaverFile(folder, code).Save(margin), -1) << code;
    }
    EXPECT_TRUE(platform::fs::ListDirectory(folder).empty());
    EXPECT_EQ(platform::fs::ListDirectory(parent.Path()), (std::vector<std::string>{"daily"}));

    // A path beyond the 255 bytes the file formats allow is refused too.
    const std::string deep = parent.File(std::string(250, 'd'));
    EXPECT_EQ(SavePrices(deep, "1301", false, Week(100)), -1);
}

// With an empty code, the folder argument is the whole file path for both savers, and the loader
// reads the same path back.
TEST(BrandFileSavers, AnEmptyCodeMakesTheFolderTheWholePath) {
    ScratchFolder folder;
    EXPECT_EQ(SavePrices(folder.File("prices.bin"), "", false, Week(100)), 0);
    EXPECT_EQ(LoadPrices(folder.File("prices.bin"), "").size(), 5u);

    CMargin margin{{CDate(20240308), 1, 2}};
    EXPECT_EQ(CMarginSaverFile(folder.File("margin.bin"), "").Save(margin), 0);
    EXPECT_EQ(folder.Read("margin.bin").size(), static_cast<size_t>(kMarginRecordSize));
}

// One-record files are saved first, so the size limit below sits above them but below a
// five-record week.
TEST(BrandFileSavers, AFailedWriteKeepsTheOldFile) {
    ScratchFolder folder;
    CChart small{Bar(20240301, 10)};
    ASSERT_EQ(SavePrices(folder.Path(), "1301", false, small), 0);
    CMargin oldMargin{{CDate(20240301), 5, 6}};
    ASSERT_EQ(CMarginSaverFile(folder.Path(), "1301").Save(oldMargin), 0);
    // These byte copies, taken before the failing saves, are what the files are compared with
    // afterwards.
    const std::string prices = folder.Read("1301.dat");
    const std::string margins = folder.Read("mg1301.dat");

    CMargin bigMargin;
    for (int i = 0; i < 10; ++i)
        bigMargin.push_back({CDate(20240304 + i), 1.0 * i, 2.0 * i});
    // Under the limit, a rewrite of five records and an append that would make six both exceed
    // three records, so each save returns -1.
    WithFileSizeLimit(3 * kPriceRecordSize, [&] {
        EXPECT_EQ(SavePrices(folder.Path(), "1301", false, Week(100)), -1);
        EXPECT_EQ(SavePrices(folder.Path(), "1301", true, Week(100)), -1);
        EXPECT_EQ(CMarginSaverFile(folder.Path(), "1301").Save(bigMargin), -1);
    });
    EXPECT_EQ(folder.Read("1301.dat"), prices);
    EXPECT_EQ(folder.Read("mg1301.dat"), margins);
    // No temporary file is left behind.
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()),
              (std::vector<std::string>{"1301.dat", "mg1301.dat"}));

    // A folder that does not exist cannot take the file.
    EXPECT_EQ(SavePrices(folder.File("missing"), "1301", false, small), -1);
    // A folder that does not exist makes both savers return -1.
    EXPECT_EQ(CMarginSaverFile(folder.File("missing"), "1301").Save(oldMargin), -1);
}

// A series that holds a date twice or dates out of order (a download that
// met one page in several windows) still gives a file of one record per
// date, ascending; of the entries of one date the later one is kept.
TEST(BrandFileSavers, FilesHoldOneRecordPerDateInDateOrder) {
    // The dates 2024-03-04 and 2024-03-06 each appear twice and out of order. Sorting and keeping
    // the later entry gives closes 5, 4, 3 for the 4th, 5th and 6th.
    const CChart prices{Bar(20240306, 1), Bar(20240304, 2), Bar(20240306, 3), Bar(20240305, 4),
                        Bar(20240304, 5)};
    std::string storedDay;
    AppendPriceRecord(storedDay, Bar(20240304, 9));
    struct Case {
        const char* name;
        bool append;
        std::string stored;
        std::vector<double> closes;
    };
    // A rewrite discards the stored day. In append mode the stored 2024-03-04 with close 9 stays,
    // because only dates after the last stored one are added.
    const Case cases[] = {
        {"rewrite", false, storedDay, {5, 4, 3}},
        {"append to an empty file", true, "", {5, 4, 3}},
        {"append after a stored day", true, storedDay, {9, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        folder.Write("1301.dat", c.stored);
        ASSERT_EQ(SavePrices(folder.Path(), "1301", c.append, prices), 0);
        EXPECT_EQ(folder.Read("1301.dat").size(), 3u * kPriceRecordSize);
        const CChart loaded = LoadPrices(folder.Path(), "1301");
        ASSERT_EQ(Dates(loaded), (std::vector<int>{20240304, 20240305, 20240306}));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(loaded[i].close, c.closes[i]) << i;
    }
}

// Two entries share 2024-03-01. The later one, with buy 5 and sell 6, is kept and sorted before
// 2024-03-08, so the file holds two records.
TEST(MarginSaverFile, RoundTripKeepsOnePerDateAndExactDoubles) {
    ScratchFolder folder;
    CMargin margin{
        {CDate(20240308), 1234567.125, 0.1}, {CDate(20240301), 3, 4}, {CDate(20240301), 5, 6}};
    EXPECT_TRUE(margin.Save(std::make_unique<CMarginSaverFile>(folder.Path(), "130A")));
    EXPECT_EQ(folder.Read("mg130A.dat").size(), 2u * kMarginRecordSize);

    CMargin loaded;
    EXPECT_EQ(CMarginLoaderFile(folder.Path(), "130A", 0).Load(loaded), 0);
    ASSERT_EQ(loaded.size(), 2u);
    // The expected order puts the kept 2024-03-01 entry first, then 2024-03-08. Buy and sell must
    // match exactly, e.g. 1234567.125 and 0.1.
    const CMarginRecord expected[] = {margin[2], margin[0]};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded[i].date.ToInt(), expected[i].date.ToInt());
        EXPECT_EQ(loaded[i].buy, expected[i].buy);
        EXPECT_EQ(loaded[i].sell, expected[i].sell);
    }

    // An empty margin series truncates the file to zero bytes.
    EXPECT_EQ(CMarginSaverFile(folder.Path(), "130A").Save(CMargin()), 0);
    EXPECT_EQ(folder.Read("mg130A.dat").size(), 0u);
}

} // namespace
