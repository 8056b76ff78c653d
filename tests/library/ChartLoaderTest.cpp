// Per-brand price and margin files: the record layouts, reading from the end,
// cut and stray bytes, bad dates and codes that must not become file names.
#include "core/BrandCode.h"
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"

#include "ScratchFolder.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Fixtures are packed by hand, independently of the encoders under test.
void PutRaw(std::string& out, const void* value, size_t size) {
    out.append(static_cast<const char*>(value), size);
}

void PutPrice(std::string& out, int32_t date, float open, float high, float low, float close,
              float volume) {
    PutRaw(out, &date, 4);
    for (float v : {open, high, low, close, volume})
        PutRaw(out, &v, 4);
}

void PutMargin(std::string& out, int32_t date, double buy, double sell) {
    PutRaw(out, &date, 4);
    PutRaw(out, &buy, 8);
    PutRaw(out, &sell, 8);
}

// n records on consecutive days from 2024-01-01 (calendar days are enough for
// a reader), record i closing at i + 1.
std::string PriceRecords(int n) {
    std::string out;
    CDate date(20240101);
    for (int i = 0; i < n; ++i) {
        const float close = static_cast<float>(i + 1);
        PutPrice(out, date.ToInt(), close, close + 1, close - 0.5f, close, 1000.0f * (i + 1));
        date.NextDay();
    }
    return out;
}

int Load(const ScratchFolder& folder, const std::string& code, int count, CChart& chart) {
    chart.clear();
    return CChartLoaderFile(folder.Path(), code, count).Load(chart);
}

TEST(PriceFile, ReadsTheLastCountWholeRecords) {
    ScratchFolder folder;
    struct Case {
        std::string tail; // bytes after the 100 whole records
        int count;
        int result;
        size_t bars;
    };
    const Case cases[] = {
        {"", 30, 0, 30},
        {"", 0, 0, 100},
        {"", 200, 0, 100},
        {"", 100, 0, 100},
        {"abc", 0, 0, 100},
        {"abc", 30, 0, 30},
        {std::string(10, 'x'), 0, -2, 100},
        // Counted from the start of the file, stray bytes cannot misalign
        // the last records.
        {std::string(10, 'x'), 30, -2, 30},
    };
    for (const Case& c : cases) {
        folder.Write("7203.dat", PriceRecords(100) + c.tail);
        CChart chart;
        EXPECT_EQ(Load(folder, "7203", c.count, chart), c.result)
            << c.tail.size() << "/" << c.count;
        ASSERT_EQ(chart.size(), c.bars) << c.tail.size() << "/" << c.count;
        EXPECT_EQ(chart.back().close, 100);
        EXPECT_EQ(chart.back().date.ToInt(), 20240409);
        EXPECT_EQ(chart.front().close, static_cast<double>(100 - c.bars + 1));
    }
}

TEST(PriceFile, RecordFieldsAndRawClose) {
    ScratchFolder folder;
    std::string data;
    PutPrice(data, 20240304, 101.5f, 110, 99.25f, 105.75f, 123456);
    folder.Write("1301A.dat", data);
    CChart chart;
    ASSERT_EQ(Load(folder, "1301A", 0, chart), 0);
    ASSERT_EQ(chart.size(), 1u);
    const CDayRecord& bar = chart[0];
    EXPECT_EQ(bar.date.ToInt(), 20240304);
    EXPECT_EQ(bar.open, 101.5);
    EXPECT_EQ(bar.high, 110);
    EXPECT_EQ(bar.low, 99.25);
    EXPECT_EQ(bar.close, 105.75);
    EXPECT_EQ(bar.volume, 123456);
    EXPECT_EQ(bar.rawClose, 105.75);
}

TEST(PriceFile, LeadingZeroBarsAndBadDates) {
    ScratchFolder folder;
    std::string data;
    PutPrice(data, 20240301, 0, 0, 0, 0, 0);
    PutPrice(data, 20240304, 0, 0, 0, 0, 5);
    PutPrice(data, 20240305, 10, 11, 9, 10, 5);
    PutPrice(data, 20241305, 11, 12, 10, 11, 5); // month 13: skipped
    PutPrice(data, 0, 11, 12, 10, 11, 5);        // no date: skipped
    PutPrice(data, 20240306, 0, 0, 0, 0, 0);     // inside the series: kept
    folder.Write("1000.dat", data);
    CChart chart;
    ASSERT_EQ(Load(folder, "1000", 0, chart), 0);
    ASSERT_EQ(chart.size(), 2u);
    EXPECT_EQ(chart[0].date.ToInt(), 20240305);
    EXPECT_EQ(chart[1].date.ToInt(), 20240306);

    std::string zeros;
    PutPrice(zeros, 20240301, 0, 0, 0, 0, 0);
    folder.Write("1001.dat", zeros);
    EXPECT_EQ(Load(folder, "1001", 0, chart), 0);
    EXPECT_TRUE(chart.empty());
    folder.Write("1002.dat", "");
    EXPECT_EQ(Load(folder, "1002", 5, chart), 0);
    EXPECT_TRUE(chart.empty());
}

TEST(PriceFile, MissingFilesUnsafeCodesAndLongPaths) {
    ScratchFolder folder;
    folder.Write("7203.dat", PriceRecords(3));
    CChart chart;
    EXPECT_EQ(Load(folder, "9999", 0, chart), -1);
    // An empty code makes the folder text the whole path.
    EXPECT_EQ(CChartLoaderFile(folder.File("7203.dat"), "", 0).Load(chart), 0);
    EXPECT_EQ(chart.size(), 3u);
    for (const char* code : {"../7203", "7203/..", "7203.dat", "72 03", "123456789"}) {
        chart.clear();
        EXPECT_EQ(Load(folder, code, 0, chart), -1) << code;
        EXPECT_TRUE(chart.empty());
    }
    // A folder where the file should be reports a wild size: no throw, no bars.
    ASSERT_TRUE(platform::fs::MakeDirectory(folder.File("8301.dat")));
    for (int count : {0, 5}) {
        chart.clear();
        EXPECT_LT(Load(folder, "8301", count, chart), 0) << count;
        EXPECT_TRUE(chart.empty());
    }
    const std::string deep = folder.Path() + "/" + std::string(250, 'd');
    EXPECT_EQ(CChartLoaderFile(deep, "7203", 0).Load(chart), -1);
    // Through the series: the loader's result decides, the series is emptied.
    CChart series;
    EXPECT_TRUE(series.Load(std::make_unique<CChartLoaderFile>(folder.Path(), "7203", 2)));
    EXPECT_EQ(series.size(), 2u);
    EXPECT_FALSE(series.Load(std::make_unique<CChartLoaderFile>(folder.Path(), "9999", 2)));
    EXPECT_TRUE(series.empty());
}

TEST(MarginFile, ReadsExactDoublesAndTheSameResults) {
    ScratchFolder folder;
    std::string data;
    PutMargin(data, 20240301, 123456789.125, 0.1);
    PutMargin(data, 20240308, 2.5, 3.75);
    PutMargin(data, 20240315, 1e12 + 1, 7);
    folder.Write("mg7203.dat", data);
    CMargin margin;
    ASSERT_EQ(CMarginLoaderFile(folder.Path(), "7203", 0).Load(margin), 0);
    ASSERT_EQ(margin.size(), 3u);
    EXPECT_EQ(margin[0].buy, 123456789.125);
    EXPECT_EQ(margin[0].sell, 0.1);
    EXPECT_EQ(margin[2].buy, 1e12 + 1);
    EXPECT_EQ(margin[2].date.ToInt(), 20240315);

    margin.clear();
    ASSERT_EQ(CMarginLoaderFile(folder.Path(), "7203", 2).Load(margin), 0);
    ASSERT_EQ(margin.size(), 2u);
    EXPECT_EQ(margin[0].date.ToInt(), 20240308);

    folder.Write("mg7204.dat", data + std::string(12, '\0'));
    margin.clear();
    EXPECT_EQ(CMarginLoaderFile(folder.Path(), "7204", 0).Load(margin), -2);
    EXPECT_EQ(margin.size(), 3u);
    margin.clear();
    EXPECT_EQ(CMarginLoaderFile(folder.Path(), "7203.", 0).Load(margin), -1);
    EXPECT_EQ(CMarginLoaderFile(folder.Path(), "7205", 0).Load(margin), -1);
}

TEST(RecordCodec, EncodersWriteTheFileLayout) {
    CDayRecord bar;
    bar.date = CDate(20240304);
    bar.open = 1.5;
    bar.high = 2;
    bar.low = 1;
    bar.close = 1.75;
    bar.volume = 300;
    std::string encoded;
    AppendPriceRecord(encoded, bar);
    std::string expected;
    PutPrice(expected, 20240304, 1.5f, 2, 1, 1.75f, 300);
    EXPECT_EQ(encoded, expected);

    CMarginRecord entry;
    entry.date = CDate(20240308);
    entry.buy = 0.1;
    entry.sell = 7;
    encoded.clear();
    AppendMarginRecord(encoded, entry);
    expected.clear();
    PutMargin(expected, 20240308, 0.1, 7);
    EXPECT_EQ(encoded, expected);
    EXPECT_EQ(kPriceRecordSize, 24);
    EXPECT_EQ(kMarginRecordSize, 20);
}

TEST(BrandCode, OnlyShortAlphanumericCodesBecomeFileNames) {
    struct Case {
        const char* code;
        bool safe;
    };
    const Case cases[] = {
        {"7203", true},       {"1301A", true},  {"ABCDEFGH", true}, {"abc1", true},
        {"ABCDEFGHI", false}, {"", false},      {"..", false},      {"../1", false},
        {"72 3", false},      {"72\\3", false}, {"7203.T", false},  {"日経", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeFileCode(c.code), c.safe) << c.code;
    EXPECT_FALSE(IsSafeFileCode(std::string_view("72\0"
                                                 "3",
                                                 4)));

    String path;
    EXPECT_TRUE(PriceFilePath("/data/daily", "7203", path));
    EXPECT_EQ(path, "/data/daily/7203.dat");
    EXPECT_TRUE(MarginFilePath("/data/margin", "7203", path));
    EXPECT_EQ(path, "/data/margin/mg7203.dat");
    EXPECT_FALSE(MarginFilePath("/data/margin", "../x", path));
}

// A merge must know a missing file (start empty) from one it cannot read
// (stop, or the rewrite would drop the file's history).
TEST(BrandFile, WholeReadTellsMissingFromUnreadable) {
    ScratchFolder folder;
    folder.Write("7203.dat", PriceRecords(3));
    folder.Write("7204.dat", PriceRecords(3).substr(0, 60)); // cut inside a record
    ASSERT_TRUE(platform::fs::MakeDirectory(folder.File("7205.dat")));
    std::string margins;
    PutMargin(margins, 20240301, 1, 2);
    folder.Write("mg7203.dat", margins);
    folder.Write("mg7204.dat", margins + std::string(12, '\0'));
    ASSERT_TRUE(platform::fs::MakeDirectory(folder.File("mg7205.dat")));
    struct Case {
        const char* code;
        BrandFileRead read;
        size_t bars;
    };
    const Case cases[] = {
        {"7203", BrandFileRead::Read, 3},       {"9999", BrandFileRead::Missing, 0},
        {"7204", BrandFileRead::Unreadable, 0}, {"7205", BrandFileRead::Unreadable, 0},
        {"../x", BrandFileRead::Unreadable, 0},
    };
    for (const Case& c : cases) {
        CChart chart(2); // a stale series is emptied first
        EXPECT_EQ(LoadWholePriceFile(folder.Path(), c.code, chart), c.read) << c.code;
        EXPECT_EQ(chart.size(), c.bars) << c.code;
        CMargin margin(2);
        EXPECT_EQ(LoadWholeMarginFile(folder.Path(), c.code, margin), c.read) << c.code;
        EXPECT_EQ(margin.size(), c.bars == 0 ? 0u : 1u) << c.code;
    }
    // A folder on the way that does not exist is still a missing file.
    CChart chart;
    EXPECT_EQ(LoadWholePriceFile(folder.File("nowhere"), "7203", chart), BrandFileRead::Missing);
}

} // namespace

// An empty code makes the folder text the whole path: a folder is no price
// file, whatever size the system gives it.
TEST(PriceFile, AFolderIsNotAPriceFile) {
    ScratchFolder folder;
    CChart chart;
    EXPECT_EQ(CChartLoaderFile(folder.Path(), "", 0).Load(chart), -1);
    EXPECT_TRUE(chart.empty());
}
