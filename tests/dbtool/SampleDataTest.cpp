// The sample data folder read back through the library's own readers, as the
// chart program would read a real one, and its determinism.
#include "tools/samplegen/SampleData.h"

#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Divide.h"
#include "core/DivideLoaderDB2.h"
#include "core/Margin.h"
#include "core/PrivateBrand.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"

#include "../library/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

// Every price file and the quick price file must end on this day under SmallOptions, whose last
// date is the default.
constexpr int kLastBusinessDay = 20261130; // a Monday

// Seed 7 is fixed so the determinism test can regenerate the same folder byte for byte; the same
// test uses seed 8 for a folder that must differ.
SampleDataOptions SmallOptions() {
    SampleDataOptions options;
    options.brands = 12;
    options.years = 2;
    options.seed = 7;
    return options;
}

// One generated folder shared by the tests that only read it.
class SampleFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_scratch = new ScratchFolder;
        s_path = s_scratch->File("data");
        String error;
        // The generator's String error is copied into the std::string member that SetUp prints.
        s_written = WriteSampleDataFolder(s_path, SmallOptions(), &error);
        s_error = error;
    }
    static void TearDownTestSuite() { delete s_scratch; }

    void SetUp() override { ASSERT_TRUE(s_written) << s_error; }

    static std::string Daily() { return s_path + "/daily"; }
    static std::string MarginFolder() { return s_path + "/margin"; }

    static std::vector<CBrandRecord> Brands() {
        CRanzel3 db;
        std::vector<CBrandRecord> brands;
        EXPECT_TRUE(db.OpenDatabase(s_path + "/stock.mdb"));
        EXPECT_TRUE(db.GetAllBrands(brands));
        return brands;
    }

    // A count of 0 reads the whole file, where the quick file test passes a count to read only the
    // last bars; Load returns 0 on success.
    static CChart Prices(const std::string& code) {
        CChart chart;
        EXPECT_EQ(CChartLoaderFile(Daily(), code, 0).Load(chart), 0) << code;
        return chart;
    }

    // Plain static members, so each is defined once outside the class below.
    static ScratchFolder* s_scratch;
    static std::string s_path;
    static bool s_written;
    static std::string s_error;
};

ScratchFolder* SampleFolder::s_scratch = nullptr;
std::string SampleFolder::s_path;
bool SampleFolder::s_written = false;
std::string SampleFolder::s_error;

TEST_F(SampleFolder, DatabaseHoldsListedBrandsAndEveryPseudoBrand) {
    std::map<int, CPrivateBrandEntry> pseudo;
    CPrivateBrand::GetInstance().GetAll(pseudo);
    const std::vector<CBrandRecord> brands = Brands();
    // 12 listed brands plus every pseudo brand, each exactly once.
    ASSERT_EQ(brands.size(), 12 + pseudo.size());

    std::set<int> listedCategories;
    int letterCodes = 0;
    for (const CBrandRecord& brand : brands) {
        // A pseudo brand's row must copy category and name from CPrivateBrand's entry, found by
        // the code's leading number.
        if (IsPrivateCode(brand.code)) {
            const CPrivateBrandEntry entry = pseudo[LeadingInt(brand.code)];
            EXPECT_EQ(brand.category, entry.category) << brand.code;
            EXPECT_EQ(brand.name, entry.name) << brand.code;
            continue;
        }
        listedCategories.insert(brand.category);
        EXPECT_TRUE(IsStockCode(brand.code)) << brand.code;
        EXPECT_FALSE(brand.name.empty()) << brand.code;
        EXPECT_FALSE(brand.market.empty()) << brand.code;
        // The database tool stores ETFs and REITs without a business.
        EXPECT_EQ(brand.business.empty(), brand.category != 1) << brand.code;
        EXPECT_GT(brand.tradeUnit, 0) << brand.code;
        EXPECT_GT(brand.sharesIssued, 0) << brand.code;
        if (!IsAllDigits(brand.code)) ++letterCodes;
    }
    // The 12 listed brands must cover categories 1, 2 and 6, and at least one of them must have a
    // code that is not all digits.
    EXPECT_EQ(listedCategories, (std::set<int>{1, 2, 6}));
    EXPECT_GE(letterCodes, 1);

    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(s_path + "/stock.mdb"));
    StringList markets;
    ASSERT_TRUE(db.GetMarkets(markets));
    EXPECT_GE(markets.size(), 3u);
}

// Each bar must fall on a business day, after the one before it, with a volume of at least 0; a
// close of 0 marks a day without a trade, and the other fields must then sum to 0.
TEST_F(SampleFolder, PriceFilesAreWellFormedAndEndTogether) {
    for (const CBrandRecord& brand : Brands()) {
        const CChart chart = Prices(brand.code);
        ASSERT_FALSE(chart.empty()) << brand.code;
        EXPECT_EQ(chart.GetLastDate().ToInt(), kLastBusinessDay) << brand.code;
        for (size_t i = 0; i < chart.size(); ++i) {
            const CDayRecord& bar = chart[i];
            ASSERT_TRUE(bar.date.IsBusinessDay()) << brand.code << " " << bar.date.ToInt();
            if (i > 0) {
                ASSERT_LT(chart[i - 1].date.ToInt(), bar.date.ToInt()) << brand.code;
            }
            ASSERT_GE(bar.volume, 0) << brand.code;
            if (bar.close == 0) { // a day without a trade
                ASSERT_EQ(bar.open + bar.high + bar.low + bar.volume, 0) << brand.code;
                continue;
            }
            ASSERT_GT(bar.low, 0) << brand.code;
            ASSERT_LE(bar.low, std::min(bar.open, bar.close)) << brand.code;
            ASSERT_GE(bar.high, std::max(bar.open, bar.close)) << brand.code;
        }
    }
    // Two years of business days for a brand listed before the first day.
    EXPECT_GT(Prices("1001").size(), 480u);
}

// With a close of 1000 before a 2:1 split and 510 after, log(1000/510) = 0.67 lies within 0.2 of
// log 2 = 0.69; after adjustment it must be near 0. A tolerance of 0.2 in log terms allows about a
// 22% move across the split day.
TEST_F(SampleFolder, SplitsShowInTheRawFilesAndVanishWhenAdjusted) {
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(s_path + "/stock.mdb"));
    std::vector<CDivideRow> splits;
    ASSERT_TRUE(db.GetAllDivides(splits));
    ASSERT_FALSE(splits.empty());
    for (const CDivideRow& split : splits) {
        CChart raw = Prices(split.code);
        CDivide divide;
        ASSERT_TRUE(
            divide.Load(std::make_unique<CDivideLoaderDB2>(s_path + "/stock.mdb", split.code)));
        CChart adjusted = raw;
        divide.AdjustChart(adjusted, false);
        // The last traded close before the split and the first on or after it.
        auto closes = [&](const CChart& chart) {
            // before is overwritten up to the split date, so it ends as the last traded close;
            // after is set only once, at the first traded close on or after the date.
            double before = 0, after = 0;
            for (const CDayRecord& bar : chart) {
                if (bar.close == 0) continue;
                if (bar.date.ToInt() < split.date.ToInt())
                    before = bar.close;
                else if (after == 0)
                    after = bar.close;
            }
            return std::log(before / after);
        };
        EXPECT_NEAR(closes(raw), std::log(split.ratio), 0.2) << split.code;
        EXPECT_NEAR(closes(adjusted), 0, 0.2) << split.code;
    }
}

TEST_F(SampleFolder, MarginFilesAreWeeklyForListedBrandsOnly) {
    int withMargin = 0;
    for (const CBrandRecord& brand : Brands()) {
        CMargin margin;
        const int result = CMarginLoaderFile(MarginFolder(), brand.code, 0).Load(margin);
        // Pseudo brands and brands with a lending value of 0 must have no margin file, which the
        // loader reports as -1.
        if (IsPrivateCode(brand.code) || brand.lending == 0) {
            EXPECT_EQ(result, -1) << brand.code;
            continue;
        }
        ++withMargin;
        ASSERT_EQ(result, 0) << brand.code;
        ASSERT_FALSE(margin.empty()) << brand.code;
        // Friday 2026-11-27 closes the last finished week.
        EXPECT_EQ(margin.GetLastDate().ToInt(), 20261127) << brand.code;
        // One entry per Sunday-to-Saturday week, on the week's last session.
        for (size_t i = 0; i < margin.size(); ++i) {
            const CDate& date = margin[i].date;
            CDate next = date;
            next.NextBusinessDay();
            // Weekday plus the days to the next session must pass 6, so the next session falls in
            // a later week: a Friday (5) with Monday 3 days on gives 8.
            ASSERT_GT(date.GetWeekday() + next.DiffDays(date), 6)
                << brand.code << " " << date.ToInt();
            if (i == 0) continue;
            const CDate& previous = margin[i - 1].date;
            // Both dates are moved back to their week's Sunday, and the Sundays must lie 7 or 14
            // days apart, so at most one week is skipped.
            const int weeks = date.MinusDays(date.GetWeekday())
                                  .DiffDays(previous.MinusDays(previous.GetWeekday()));
            ASSERT_TRUE(weeks == 7 || weeks == 14) << brand.code << " " << date.ToInt();
        }
        for (const CMarginRecord& entry : margin)
            ASSERT_TRUE(entry.buy >= 0 && entry.sell >= 0) << brand.code;
    }
    EXPECT_GT(withMargin, 0);
}

TEST_F(SampleFolder, QuickFilesHoldTheTailsOfTheListedBrands) {
    CDate begin, end;
    std::set<String> codes;
    ASSERT_TRUE(CQuickDB2::ReadHeader(Daily() + "/quick2.dat", &begin, &end, &codes));
    EXPECT_EQ(end.ToInt(), kLastBusinessDay);
    std::set<String> listed;
    for (const CBrandRecord& brand : Brands())
        if (!IsPrivateCode(brand.code)) listed.insert(brand.code);
    EXPECT_EQ(codes, listed);
    // 319 business days between the first and last days puts 320 days in the quick file.
    EXPECT_EQ(end.CountBusinessDays(begin), 319); // 320 days in all

    std::map<String, CChart> quick;
    ASSERT_EQ(CQuickDB2::LoadValues(Daily() + "/quick2.dat", quick), 0);
    // Each quick series must equal the last series.size() bars of the brand's daily file, in date,
    // close and volume.
    for (const auto& [code, series] : quick) {
        CChart tail;
        ASSERT_EQ(CChartLoaderFile(Daily(), code, static_cast<int>(series.size())).Load(tail), 0);
        ASSERT_EQ(series.size(), tail.size()) << code;
        for (size_t i = 0; i < tail.size(); ++i) {
            ASSERT_EQ(series[i].date.ToInt(), tail[i].date.ToInt()) << code;
            ASSERT_EQ(series[i].close, tail[i].close) << code;
            ASSERT_EQ(series[i].volume, tail[i].volume) << code;
        }
    }

    std::set<String> marginCodes;
    ASSERT_TRUE(
        CQuickMarginDB2::ReadHeader(MarginFolder() + "/quickmg2.dat", nullptr, &end, &marginCodes));
    EXPECT_EQ(end.ToInt(), 20261127);
    // The quick margin file must list exactly the listed brands that have a margin file.
    for (const CBrandRecord& brand : Brands())
        EXPECT_EQ(marginCodes.count(brand.code),
                  !IsPrivateCode(brand.code) && brand.lending != 0 ? 1u : 0u)
            << brand.code;
    std::map<String, CMargin> margins;
    ASSERT_EQ(CQuickMarginDB2::LoadValues(MarginFolder() + "/quickmg2.dat", margins), 0);
    for (const auto& [code, series] : margins) {
        CMargin whole;
        ASSERT_EQ(CMarginLoaderFile(MarginFolder(), code, 0).Load(whole), 0);
        // Each quick margin series holds the last 50 weeks, or every week when the brand has
        // fewer.
        EXPECT_EQ(series.size(), std::min<size_t>(50, whole.size())) << code;
    }
}

// Only the daily and margin folders are compared byte for byte; a different seed must change at
// least 1001.dat.
TEST_F(SampleFolder, TheSameSeedGivesTheSameFilesAndAnotherSeedOthers) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteSampleDataFolder(scratch.File("again"), SmallOptions()));
    SampleDataOptions other = SmallOptions();
    other.seed = 8;
    ASSERT_TRUE(WriteSampleDataFolder(scratch.File("other"), other));

    for (const char* sub : {"daily", "margin"}) {
        const auto names = platform::fs::ListDirectory(s_path + "/" + sub);
        ASSERT_EQ(platform::fs::ListDirectory(scratch.File("again/") + sub), names);
        for (const std::string& name : names) {
            std::string first, second;
            ASSERT_TRUE(platform::fs::ReadFile(s_path + "/" + sub + "/" + name, first));
            ASSERT_TRUE(platform::fs::ReadFile(scratch.File("again/") + sub + "/" + name, second));
            EXPECT_EQ(first, second) << sub << "/" << name;
        }
    }
    std::string first, other1301;
    ASSERT_TRUE(platform::fs::ReadFile(Daily() + "/1001.dat", first));
    ASSERT_TRUE(platform::fs::ReadFile(scratch.File("other/daily/1001.dat"), other1301));
    EXPECT_NE(first, other1301);
}

// Writing over the shared folder must fail with an error and leave its files as they were.
TEST_F(SampleFolder, AFolderWithDataIsRefusedAndKept) {
    std::string before;
    ASSERT_TRUE(platform::fs::ReadFile(Daily() + "/1001.dat", before));
    String error;
    EXPECT_FALSE(WriteSampleDataFolder(s_path, SmallOptions(), &error));
    EXPECT_FALSE(error.empty());
    std::string after;
    ASSERT_TRUE(platform::fs::ReadFile(Daily() + "/1001.dat", after));
    EXPECT_EQ(after, before);

    // A stray file in "daily" alone is enough to refuse.
    ScratchFolder scratch;
    ASSERT_TRUE(platform::fs::MakeDirectories(scratch.File("data/daily")));
    scratch.Write("data/daily/7203.dat", "keep");
    // The refusal comes before anything is written, so not even stock.mdb appears.
    EXPECT_FALSE(WriteSampleDataFolder(scratch.File("data"), SmallOptions()));
    EXPECT_EQ(scratch.Read("data/daily/7203.dat"), "keep");
    EXPECT_FALSE(platform::fs::Exists(scratch.File("data/stock.mdb")));
}

// Each case starts from a fresh scratch folder and must fail before the data folder is even
// created.
TEST(SampleData, BadOptionsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        void (*change)(SampleDataOptions&);
    };
    const Case cases[] = {
        {"no brands", [](SampleDataOptions& o) { o.brands = 0; }},
        {"too many brands",
         [](SampleDataOptions& o) { o.brands = SampleDataOptions::kMaxBrands + 1; }},
        {"no years", [](SampleDataOptions& o) { o.years = 0; }},
        {"quick days below 10", [](SampleDataOptions& o) { o.quickDays = 9; }},
        {"quick weeks below 10", [](SampleDataOptions& o) { o.quickWeeks = 9; }},
        {"month 13", [](SampleDataOptions& o) { o.lastDate = 20261301; }},
        {"February 30", [](SampleDataOptions& o) { o.lastDate = 20260230; }},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        SampleDataOptions options = SmallOptions();
        c.change(options);
        String error;
        EXPECT_FALSE(WriteSampleDataFolder(scratch.File("data"), options, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(platform::fs::Exists(scratch.File("data"))) << c.name;
    }
}

TEST(SampleData, LastDateOnAHolidayEndsOnTheBusinessDayBefore) {
    ScratchFolder scratch;
    SampleDataOptions options;
    options.brands = 1;
    options.years = 1;
    options.lastDate = 20260103; // New Year holidays: the last session is 2025-12-30
    ASSERT_TRUE(WriteSampleDataFolder(scratch.File("data"), options));
    CDate end;
    // Null pointers skip the header fields not needed here; only the last day is read.
    ASSERT_TRUE(CQuickDB2::ReadHeader(scratch.File("data/daily/quick2.dat"), nullptr, &end));
    EXPECT_EQ(end.ToInt(), 20251230);
}

} // namespace
