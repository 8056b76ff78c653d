// The price and margin quick-file builders on a generated data folder: new
// files, extended files, short brands, the fragmentation tolerance, and
// failures that must leave the old quick file as it was.
#include "dbtool/ChartSaverFile.h"
#include "dbtool/MarginSaverFile.h"
#include "dbtool/QuickDBCreator2.h"
#include "dbtool/QuickMarginDBCreator2.h"
#include "tools/samplegen/SampleData.h"

#include "core/ChartLoader.h"
#include "core/PrivateBrand.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"

#include "../library/ScratchFolder.h"
#include "FakeEditorHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::ui::kAnswerNo;
using platform::ui::kButtonsOk;
using platform::ui::kButtonsYesNo;

constexpr int kLastDate = 20261130; // a Monday

class QuickDBCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SampleDataOptions options;
        options.brands = 12;
        options.years = 2;
        options.seed = 11;
        options.lastDate = kLastDate;
        String error;
        ASSERT_TRUE(WriteSampleDataFolder(m_folder, options, &error)) << error;
        CRanzel3 db;
        std::vector<CBrandRecord> records;
        ASSERT_TRUE(db.OpenDatabase(m_folder + "/stock.mdb"));
        ASSERT_TRUE(db.GetAllBrands(records));
        for (const CBrandRecord& record : records)
            (IsPrivateCode(record.code) ? m_private : m_listed).push_back(record.code);
        ASSERT_GE(m_listed.size(), 10u);
        ASSERT_FALSE(m_private.empty());
    }

    String Daily() const { return m_folder + "/daily"; }
    String MarginFolder() const { return m_folder + "/margin"; }
    String PriceQuick() const { return Daily() + "/quick2.dat"; }
    String MarginQuick() const { return MarginFolder() + "/quickmg2.dat"; }
    std::string Bytes(const String& path) const {
        std::string data;
        platform::fs::ReadFile(path, data);
        return data;
    }
    CBrandList Listed() const {
        CBrandList list;
        for (const String& code : m_listed)
            list.Add(code);
        return list;
    }
    CChart Prices(const String& code) const {
        CChart chart;
        CChartLoaderFile(Daily(), code, 0).Load(chart);
        return chart;
    }
    // The listed brands whose last 320 bars miss a business day, in list order.
    std::vector<String> Fragmented() const {
        std::vector<String> codes;
        for (const String& code : m_listed) {
            CChart chart;
            CChartLoaderFile(Daily(), code, 320).Load(chart);
            if (chart.FindGap()) codes.push_back(code);
        }
        return codes;
    }
    // Rewrites a brand's price file without its bar `fromEnd` places before the last.
    void DropBar(const String& code, int fromEnd) {
        CChart chart = Prices(code);
        ASSERT_GT(static_cast<int>(chart.size()), fromEnd);
        chart.erase(chart.end() - 1 - fromEnd);
        ASSERT_EQ(CChartSaverFile(Daily(), code, false).Save(chart), 0);
    }

    // Forgets the boxes, jobs and answers of the commands before.
    void ResetHost() {
        m_host.boxes.clear();
        m_host.jobs.clear();
        m_host.answers.clear();
    }

    ScratchFolder m_scratch;
    String m_folder = m_scratch.File("data");
    std::vector<String> m_listed;
    std::vector<String> m_private;
    FakeEditorHost m_host;
};

} // namespace

// The generator builds its quick files the way the tool does, so a rebuild
// from the same per-brand files gives the same bytes. Pseudo-brands are left
// out silently; a brand without a file, and a code that may not name a file,
// are short and asked about.
TEST_F(QuickDBCreatorTest, CreateRebuildsBothQuickFiles) {
    const std::string price = Bytes(PriceQuick());
    const std::string margin = Bytes(MarginQuick());
    ASSERT_TRUE(platform::fs::Remove(PriceQuick()));
    ASSERT_TRUE(platform::fs::Remove(MarginQuick()));

    CBrandList brands = Listed();
    brands.Add(m_private.front());
    brands.Add("9998"); // listed-looking, no file
    brands.Add("../9");
    CQuickDBCreator2(m_host, m_folder, 20).RunCreate(brands);
    ASSERT_EQ(m_host.jobs.size(), 1u);
    EXPECT_EQ(m_host.jobs[0].title, "クイックDBの作成");
    EXPECT_EQ(m_host.jobs[0].mode, 0);
    EXPECT_EQ(m_host.jobs[0].dialog, IEditorHost::WorkerDialog::Mini);
    EXPECT_EQ(m_host.lastProgress.total, static_cast<int>(brands.size()));
    EXPECT_EQ(m_host.lastProgress.current, static_cast<int>(brands.size()));
    EXPECT_EQ(m_host.lastProgress.GetStatus(), "銘柄コード ../9 のデータをロードしました");
    ASSERT_EQ(m_host.boxes.size(), 2u);
    EXPECT_EQ(m_host.boxes[0].text,
              "銘柄コード ../9 "
              "9998の銘柄がデータ不足のためクイックDBに追加できませんがよろしい"
              "ですか？");
    EXPECT_EQ(m_host.boxes[0].caption, "クイックDBの作成");
    EXPECT_EQ(m_host.boxes[0].buttons, kButtonsYesNo);
    EXPECT_FALSE(m_host.boxes[0].hasOwner);
    EXPECT_EQ(m_host.boxes[1].text, "クイックDBを作成しました");
    EXPECT_EQ(m_host.boxes[1].buttons, kButtonsOk);
    EXPECT_FALSE(m_host.boxes[1].hasOwner);
    EXPECT_TRUE(Bytes(PriceQuick()) == price) << "the same file as the generator's";
    EXPECT_FALSE(platform::fs::Exists(Daily() + "/9.dat"));

    // Brands without margin trading have no margin file: short, and dropped.
    ResetHost();
    CQuickMarginDBCreator2(m_host, m_folder).RunCreate(Listed());
    ASSERT_EQ(m_host.jobs.size(), 1u);
    EXPECT_EQ(m_host.jobs[0].title, "クイックDB(信用残)の作成");
    ASSERT_EQ(m_host.boxes.size(), 2u);
    EXPECT_EQ(m_host.boxes[0].caption, "クイックDB(信用残)の作成");
    EXPECT_EQ(m_host.boxes[1].text, "クイックDBを作成しました");
    EXPECT_TRUE(Bytes(MarginQuick()) == margin);
}

// Brand files that hold each date several times (as a faulty release wrote
// them) are read once per date: the rebuilt quick files are those of the
// files as they should be, with every brand's latest 320 days and 50 weeks.
TEST_F(QuickDBCreatorTest, RepeatedDatesInBrandFilesAreReadOncePerDate) {
    const std::string price = Bytes(PriceQuick());
    const std::string margin = Bytes(MarginQuick());
    const auto repeat = [](const String& path, size_t size, int times) {
        std::string records;
        ASSERT_TRUE(platform::fs::ReadFile(path, records));
        ASSERT_FALSE(records.empty());
        std::string repeated;
        for (size_t at = 0; at < records.size(); at += size)
            for (int i = 0; i < times; ++i)
                repeated += records.substr(at, size);
        ASSERT_TRUE(platform::fs::WriteFileAtomic(path, repeated));
    };
    int marginFiles = 0;
    for (const String& code : m_listed) {
        repeat(Daily() + "/" + code + ".dat", kPriceRecordSize, 2);
        const String marginFile = MarginFolder() + "/mg" + code + ".dat";
        if (!platform::fs::Exists(marginFile)) continue;
        repeat(marginFile, kMarginRecordSize, 5);
        ++marginFiles;
    }
    ASSERT_GT(marginFiles, 0);

    CQuickDBCreator2(m_host, m_folder, 20).RunCreate(Listed());
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"クイックDBを作成しました"});
    EXPECT_TRUE(Bytes(PriceQuick()) == price);
    ResetHost();
    CQuickMarginDBCreator2(m_host, m_folder).RunCreate(Listed());
    EXPECT_EQ(m_host.Texts().back(), "クイックDBを作成しました");
    EXPECT_TRUE(Bytes(MarginQuick()) == margin);
    std::map<String, CMargin> weeks;
    ASSERT_GE(CQuickMarginDB2::LoadValues(MarginQuick(), weeks), 0);
    for (const auto& [code, series] : weeks)
        for (size_t i = 1; i < series.size(); ++i)
            ASSERT_LT(series[i - 1].date.ToInt(), series[i].date.ToInt()) << code;
}

// A young brand's file starts with zero bars for the days before its first
// trade. Read whole again because it repeats a date, it must still lose them:
// the quick file is the one of the same file without the repeat.
TEST_F(QuickDBCreatorTest, RepeatedDateKeepsNoLeadingZeroBars) {
    std::string healed;
    std::string repeated;
    CDate date(20260618);
    for (int i = 0; i < 110; ++i, date.NextBusinessDay()) {
        CDayRecord bar;
        bar.date = date;
        if (i >= 10) bar.open = bar.high = bar.low = bar.close = bar.volume = 1000 + i;
        AppendPriceRecord(healed, bar);
        AppendPriceRecord(repeated, bar);
        if (i == 59) AppendPriceRecord(repeated, bar); // the 50th real bar twice
    }
    CBrandList brands;
    brands.Add("1301");
    const auto build = [&](const std::string& records) {
        ResetHost();
        EXPECT_TRUE(platform::fs::WriteFileAtomic(Daily() + "/1301.dat", records));
        CQuickDBCreator2(m_host, m_folder, 0).RunCreate(brands);
        EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"クイックDBを作成しました"});
        return Bytes(PriceQuick());
    };
    const std::string expected = build(healed);
    std::map<String, CChart> bars;
    ASSERT_GE(CQuickDB2::LoadValues(PriceQuick(), bars), 0);
    ASSERT_EQ(bars["1301"].size(), 100u);
    EXPECT_EQ(bars["1301"].front().close, 1010);
    EXPECT_TRUE(build(repeated) == expected) << "zero bars kept";
}

TEST_F(QuickDBCreatorTest, BrandsEndingTogetherNeedNoQuestionAndNoKeepsTheOldFile) {
    const std::string old = Bytes(PriceQuick());
    CQuickDBCreator2(m_host, m_folder, 20).RunCreate(Listed());
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"クイックDBを作成しました"});

    // One brand ends a day early: "no" writes nothing and says nothing more.
    CChart chart = Prices(m_listed[3]);
    chart.pop_back();
    ASSERT_EQ(CChartSaverFile(Daily(), m_listed[3], false).Save(chart), 0);
    ASSERT_TRUE(platform::fs::Remove(PriceQuick()));
    ASSERT_TRUE(platform::fs::WriteFileAtomic(PriceQuick(), old));
    ResetHost();
    m_host.answers.push_back(kAnswerNo);
    CQuickDBCreator2(m_host, m_folder, 20).RunCreate(Listed());
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].text, "銘柄コード " + m_listed[3] +
                                        "の銘柄がデータ不足のためクイックDBに追加できませんがよろ"
                                        "しいですか？");
    EXPECT_TRUE(Bytes(PriceQuick()) == old);
}

TEST(QuickDBCreatorQuestion, ListsTwentyOneCodesThenTheCount) {
    const std::string tail = "の銘柄がデータ不足のためクイックDBに追加できませんがよろしいですか？";
    struct Case {
        int codes;
        const char* listed; // the codes' part of the question
    };
    const Case cases[] = {
        {1, " 1001"},
        {20, " 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 1014 1015 1016 "
             "1017 1018 1019 1020"},
        {21, " 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 1014 1015 1016 "
             "1017 1018 1019 1020 1021...他計21個"},
        {30, " 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 1014 1015 1016 "
             "1017 1018 1019 1020 1021...他計30個"},
    };
    for (const Case& c : cases) {
        StringList codes;
        for (int i = 1; i <= c.codes; ++i)
            codes.push_back(FormatText("%d", 1000 + i));
        EXPECT_EQ(CQuickDBCreator2::ShortBrandQuestion(codes),
                  std::string("銘柄コード") + c.listed + tail)
            << c.codes;
    }
}

// Exactly N brands with a missing business day pass; one more ends the job
// with that brand and its first missing day, and nothing is written.
TEST_F(QuickDBCreatorTest, FragmentationToleranceCountsBrands) {
    DropBar(m_listed[2], 10);
    DropBar(m_listed[5], 20);
    const std::vector<String> fragmented = Fragmented();
    ASSERT_GE(fragmented.size(), 2u);
    const int n = static_cast<int>(fragmented.size());

    CQuickDBCreator2(m_host, m_folder, n).RunCreate(Listed());
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"クイックDBを作成しました"});

    const std::string old = Bytes(PriceQuick());
    ResetHost();
    CQuickDBCreator2(m_host, m_folder, n - 1).RunCreate(Listed());
    const String last = fragmented.back();
    CChart chart;
    CChartLoaderFile(Daily(), last, 320).Load(chart);
    CDate missing;
    ASSERT_TRUE(chart.FindGap(&missing));
    const std::string text = "銘柄コード " + last + " のデータは断片化しています\n\n少なくとも " +
                             missing.Format(3) + " のデータが抜けています";
    ASSERT_EQ(m_host.jobs.size(), 1u);
    EXPECT_EQ(m_host.jobs[0].error, text);
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].text, text);
    EXPECT_EQ(m_host.boxes[0].caption, "クイックDBの作成");
    EXPECT_FALSE(m_host.boxes[0].hasOwner);
    EXPECT_LE(m_host.lastProgress.current, m_host.lastProgress.total);
    EXPECT_TRUE(Bytes(PriceQuick()) == old);
}

// Hundreds of brands are read on several threads; the result and the brand
// an error names are those of one reader going down the list.
TEST_F(QuickDBCreatorTest, ManyBrandsGiveWhatOneReaderWould) {
    const std::string price = Bytes(PriceQuick());
    // Codes without files spread the listed brands over the reading threads.
    CBrandList brands;
    for (size_t i = 0; i < m_listed.size(); ++i) {
        brands.Add(m_listed[i]);
        for (int k = 0; k < 60; ++k)
            brands.Add(FormatText("%d", 5000 + 60 * static_cast<int>(i) + k));
    }
    CQuickDBCreator2(m_host, m_folder, 20).RunCreate(brands);
    ASSERT_FALSE(m_host.boxes.empty());
    EXPECT_EQ(m_host.boxes.back().text, "クイックDBを作成しました");
    EXPECT_EQ(m_host.lastProgress.current, static_cast<int>(brands.size()));
    EXPECT_TRUE(Bytes(PriceQuick()) == price);

    DropBar(m_listed.back(), 10);
    DropBar(m_listed[1], 20);
    const std::vector<String> fragmented = Fragmented();
    ResetHost();
    CQuickDBCreator2(m_host, m_folder, 0).RunCreate(brands);
    ASSERT_EQ(m_host.jobs.size(), 1u);
    EXPECT_TRUE(m_host.jobs[0].error.starts_with("銘柄コード " + fragmented.front() + " "))
        << m_host.jobs[0].error;
    EXPECT_TRUE(Bytes(PriceQuick()) == price);
}

// A file that exists but cannot be read is no brand without data: the job
// ends, naming it, and the quick file stays.
TEST_F(QuickDBCreatorTest, UnreadableBrandFileEndsTheJob) {
    const std::string old = Bytes(PriceQuick());
    // A record cut short at the end, and a folder where the file should be.
    const String cut = m_listed[4];
    const String folder = m_listed[6];
    const String cutPath = Daily() + "/" + cut + ".dat";
    ASSERT_TRUE(platform::fs::WriteFileAtomic(cutPath, Bytes(cutPath) + "1234567"));
    ASSERT_TRUE(platform::fs::Remove(Daily() + "/" + folder + ".dat"));
    ASSERT_TRUE(platform::fs::MakeDirectory(Daily() + "/" + folder + ".dat"));
    for (const String& code : {cut, folder}) {
        CBrandList brands;
        brands.Add(m_listed[0]);
        brands.Add(code);
        ResetHost();
        CQuickDBCreator2(m_host, m_folder, 20).RunCreate(brands);
        EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"銘柄コード " + code +
                                                           " のデータを読み出せませんでした"});
        EXPECT_TRUE(Bytes(PriceQuick()) == old);
    }
}

TEST_F(QuickDBCreatorTest, WriterFailureIsShownWithItsNumber) {
    ASSERT_TRUE(platform::fs::Remove(PriceQuick()));
    ASSERT_TRUE(platform::fs::MakeDirectory(PriceQuick()));
    CQuickDBCreator2(m_host, m_folder, 20).RunCreate(Listed());
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_TRUE(m_host.boxes[0].text.starts_with("クイックDBを作成できませんでした(-"))
        << m_host.boxes[0].text;
    EXPECT_TRUE(platform::fs::IsDirectory(PriceQuick()));
}

// Two new days reach every brand but one: that one is asked about and left
// as it was; the others gain the days.
TEST_F(QuickDBCreatorTest, AddExtendsThePriceQuickFile) {
    CDate begin;
    ASSERT_TRUE(CQuickDB2::ReadHeader(PriceQuick(), &begin));
    const String behind = m_listed[1];
    for (const String& code : m_listed) {
        if (code == behind) continue;
        CChart chart = Prices(code);
        for (int date : {20261201, 20261202}) {
            CDayRecord bar = chart.back();
            bar.date = CDate(date);
            bar.close += 1;
            bar.high = std::max(bar.high, bar.close);
            chart.push_back(bar);
        }
        ASSERT_EQ(CChartSaverFile(Daily(), code, true).Save(chart), 0);
    }
    CQuickDBCreator2(m_host, m_folder, 20).RunAdd();
    ASSERT_EQ(m_host.jobs.size(), 1u);
    EXPECT_EQ(m_host.jobs[0].title, "クイックDBの追加");
    EXPECT_EQ(m_host.jobs[0].mode, 1);
    EXPECT_EQ(m_host.lastProgress.total, static_cast<int>(m_listed.size()));
    EXPECT_EQ(m_host.lastProgress.current, static_cast<int>(m_listed.size()));
    ASSERT_EQ(m_host.boxes.size(), 2u);
    EXPECT_EQ(m_host.boxes[0].text, "銘柄コード " + behind +
                                        "の銘柄がデータ不足のためクイックDBに追加できませんがよろ"
                                        "しいですか？");
    EXPECT_EQ(m_host.boxes[0].caption, "クイックDBの追加");
    EXPECT_EQ(m_host.boxes[1].text, "クイックDBにデータ追加しました");

    CDate newBegin;
    CDate end;
    ASSERT_TRUE(CQuickDB2::ReadHeader(PriceQuick(), &newBegin, &end));
    EXPECT_EQ(end.ToInt(), 20261202);
    EXPECT_EQ(newBegin.ToInt(), begin.ToInt());
    std::map<String, CChart> stored;
    ASSERT_EQ(CQuickDB2::LoadValues(PriceQuick(), stored), 0);
    for (const String& code : m_listed) {
        const CChart file = Prices(code);
        const CChart& quick = stored[code];
        ASSERT_FALSE(quick.empty()) << code;
        EXPECT_EQ(quick.GetLastDate().ToInt(), code == behind ? kLastDate : 20261202) << code;
        EXPECT_DOUBLE_EQ(quick.back().close, file.back().close) << code;
    }

    // Nothing new since: the job says so and the file stays.
    const std::string extended = Bytes(PriceQuick());
    ResetHost();
    CQuickDBCreator2(m_host, m_folder, 20).RunAdd();
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"クイックDBにデータ追加の必要はありません"});
    EXPECT_TRUE(Bytes(PriceQuick()) == extended);
}

TEST_F(QuickDBCreatorTest, AddWithoutAReadableQuickFileFails) {
    ASSERT_TRUE(platform::fs::WriteFileAtomic(MarginQuick(), "not a quick file"));
    CQuickMarginDBCreator2(m_host, m_folder).RunAdd();
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].text, "クイックDBを読み出せませんでした");
    EXPECT_EQ(m_host.boxes[0].caption, "クイックDB(信用残)の追加");
    EXPECT_EQ(Bytes(MarginQuick()), "not a quick file");
}

TEST_F(QuickDBCreatorTest, AddExtendsTheMarginQuickFile) {
    std::set<String> codes;
    CDate end;
    ASSERT_TRUE(CQuickMarginDB2::ReadHeader(MarginQuick(), nullptr, &end, &codes));
    ASSERT_FALSE(codes.empty());
    m_host.answers.push_back(kAnswerNo); // nothing to ask: the answer is never taken
    CQuickMarginDBCreator2(m_host, m_folder).RunAdd();
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"クイックDBにデータ追加の必要はありません"});

    const CDate week = end.PlusDays(7);
    for (const String& code : codes) {
        CMargin margin;
        ASSERT_EQ(CMarginLoaderFile(MarginFolder(), code, 0).Load(margin), 0);
        CMarginRecord entry = margin.back();
        entry.date = week;
        margin.push_back(entry);
        ASSERT_EQ(CMarginSaverFile(MarginFolder(), code).Save(margin), 0);
    }
    ResetHost();
    CQuickMarginDBCreator2(m_host, m_folder).RunAdd();
    EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"クイックDBにデータ追加しました"});
    EXPECT_EQ(m_host.boxes[0].caption, "クイックDB(信用残)の追加");
    CDate newEnd;
    ASSERT_TRUE(CQuickMarginDB2::ReadHeader(MarginQuick(), nullptr, &newEnd));
    EXPECT_EQ(newEnd.ToInt(), week.ToInt());
}

TEST(QuickDBCreatorRecords, AddModeReadsFivePlusTheStepsToToday) {
    struct Case {
        int end;
        int today;
        int records;
    };
    const Case cases[] = {
        {20261127, 20261129, 6}, // Friday to the next Sunday: one step
        {20261127, 20261127, 5}, // already today
        {20261127, 20261120, 5}, // a clock behind the file
        {20261126, 20261127, 6}, // Thursday to Friday
        {20261127, 20261202, 8}, // Friday to Wednesday: Monday, Tuesday, Wednesday
        {20261229, 20270105, 8}, // across the year-end closure: 12/30, 1/4, 1/5
        {0, 20261127, 5},        // no end date
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQuickDBCreator2::AddModeRecordCount(CDate(c.end), CDate(c.today)), c.records)
            << c.end << " to " << c.today;
    }
}
