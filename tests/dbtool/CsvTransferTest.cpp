// CSV import and export of the four tables: round trips through the
// generated data folder, the exact text of exported rows, merges into
// per-brand files, the files and rows an import refuses, and imports on a
// nearly full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "EditorFixture.h"
#include "OpenHook.h"
#include "../common/SmallDisk.h"
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"
#include "dbtool/BrandEditor.h"
#include "dbtool/ChartSaverFile.h"
#include "dbtool/CsvTransfer.h"
#include "dbtool/DivideEditor.h"
#include "dbtool/MarginSaverFile.h"
#include "platform/fs.h"

namespace {

// Builds a chart with one bar per pair, in the order given and without sorting. Open, high, low,
// close and rawClose all take the pair's price, so each exported price column repeats it.
CChart Bars(std::initializer_list<std::pair<int, double>> bars) {
    CChart chart;
    for (const auto& [date, price] : bars) {
        CDayRecord bar;
        bar.date = CDate(date);
        bar.open = bar.high = bar.low = bar.close = bar.rawClose = price;
        // Every bar's volume is 1500, which is why the expected price rows end in ",1500".
        bar.volume = 1500;
        chart.push_back(bar);
    }
    return chart;
}

// Adds path and file helpers to EditorFixture, whose host, scratch, Data(), Database(), Market(),
// ListedCodes() and List() the tests use throughout.
class CsvTransferTest : public EditorFixture {
protected:
    // Stored price files sit here as "<code>.dat". Stored margin files sit in MarginFolder() as
    // "mg<code>.dat", as the tests read them.
    std::string Daily() const { return Data() + "/daily"; }
    std::string MarginFolder() const { return Data() + "/margin"; }
    std::string Out() const { return scratch.File("out.csv"); }

    // ASSERT_TRUE in a void helper ends only this helper on failure. The calling test goes on and
    // fails later on the missing data.
    void WritePrices(const std::string& code, CChart chart) {
        ASSERT_TRUE(chart.Save(std::make_unique<CChartSaverFile>(Daily(), code, false)));
    }
    // EXPECT rather than ASSERT, so a failed load returns an empty chart. The callers' size
    // assertions then stop the test.
    CChart ReadPrices(const std::string& code) {
        CChart chart;
        EXPECT_TRUE(chart.Load(std::make_unique<CChartLoaderFile>(Daily(), code, 0)));
        return chart;
    }
    // The read's result is not checked. Callers compare the returned text against what they
    // expect, so a failed read shows up as a mismatch.
    std::string ReadFile(const std::string& path) {
        std::string data;
        platform::fs::ReadFile(path, data);
        return data;
    }
    // Sets the file an import reads.
    void ImportFile(const std::string& text) {
        // Writes the text to in.csv and points openCsvPath at it, so the import's file chooser is
        // answered with that file.
        scratch.Write("in.csv", text);
        host.openCsvPath = scratch.File("in.csv");
    }
    // Text and caption of the last box.
    std::pair<std::string, std::string> Last() const {
        // An empty pair when no box was shown, so comparing it with a Reply fails instead of
        // reading past the end.
        if (host.boxes.empty()) return {};
        return {host.boxes.back().text, host.boxes.back().caption};
    }
    // A brand list in ListedCodes() order, used as the brands to export.
    CBrandList ListedList() {
        CBrandList list;
        for (const std::string& code : ListedCodes())
            list.push_back(CBrand(code));
        return list;
    }
};

using Reply = std::pair<std::string, std::string>;
// The text and caption every successful export shows; each export in these tests is checked
// against it.
const Reply kExported{"エクスポートしました", "エクスポート"};

} // namespace

TEST_F(CsvTransferTest, BrandsAndSplitsRoundTripThroughTheirEditors) {
    CBrandEditor brands(host, Market());
    CDivideEditor divides(host, Market());
    brands.SetDataFolder(Data());
    divides.SetDataFolder(Data());
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(Database()));
    // Snapshot of every brand before the round trip, to compare field by field after the import.
    std::vector<CBrandRecord> before;
    ASSERT_TRUE(db.GetAllBrands(before));
    // Adds a split with known values for the first listed code, so the export is sure to hold one
    // row whose exact text can be checked.
    CDivideRow added;
    added.code = ListedCodes().front();
    added.date = CDate(20240105);
    added.ratio = 1.5;
    ASSERT_TRUE(db.PutDivide(added));
    std::vector<CDivideRow> splitsBefore;
    ASSERT_TRUE(db.GetAllDivides(splitsBefore));

    // The save chooser is answered with out.csv; both exports in this test write there.
    host.saveCsvPath = Out();
    brands.ExportCsv(CDownloadPeriod(), ListedList());
    EXPECT_EQ(kExported, Last());
    // The success box is shown without an owner.
    EXPECT_FALSE(host.boxes.back().hasOwner);
    const std::string text = ReadFile(Out());
    // Only the first line is compared: eleven columns, with CRLF line ends.
    EXPECT_EQ("コード,分類,市場,業種,名称,単元数,貸借,発行済株式数,配当,EPS,BPS\r\n",
              text.substr(0, text.find('\n') + 1));

    // Empties the brand table so the rows found afterwards can only have come from the import.
    ASSERT_TRUE(db.DeleteAllBrands());
    host.openCsvPath = Out();
    // openCsvPath is out.csv, which still holds the brand export just written.
    brands.ImportCsv();
    EXPECT_EQ(Reply("インポートに成功しました", "銘柄データのインポート"), Last());
    std::vector<CBrandRecord> after;
    ASSERT_TRUE(db.GetAllBrands(after));
    // Only listed brands were exported. The expected rows are those of before whose code sorts at
    // or above "1300" as strings, and the index-by-index comparison below needs both lists in the
    // same order.
    std::vector<CBrandRecord> listed;
    for (const CBrandRecord& r : before)
        if (r.code >= "1300") listed.push_back(r);
    ASSERT_EQ(listed.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].code);
        EXPECT_EQ(listed[i].code, after[i].code);
        EXPECT_EQ(listed[i].category, after[i].category);
        EXPECT_EQ(listed[i].market, after[i].market);
        EXPECT_EQ(listed[i].business, after[i].business);
        EXPECT_EQ(listed[i].name, after[i].name);
        EXPECT_EQ(listed[i].tradeUnit, after[i].tradeUnit);
        EXPECT_EQ(listed[i].lending, after[i].lending);
        EXPECT_EQ(listed[i].sharesIssued, after[i].sharesIssued);
        // Floating-point fields are compared with FLOAT_EQ, since passing through text may drop
        // low-order digits.
        EXPECT_FLOAT_EQ(listed[i].dividend, after[i].dividend);
        EXPECT_FLOAT_EQ(listed[i].eps, after[i].eps);
        EXPECT_FLOAT_EQ(listed[i].bps, after[i].bps);
    }

    divides.ExportCsv(CDownloadPeriod(), ListedList());
    EXPECT_EQ(kExported, Last());
    // A split row prints its date without zero padding ("2024/1/5") and its ratio with six
    // decimals ("1.500000").
    EXPECT_NE(std::string::npos,
              ReadFile(Out()).find("\r\n" + added.code + ",2024/1/5,1.500000\r\n"));
    ASSERT_TRUE(db.DeleteAllDivides());
    // openCsvPath still points at out.csv, now overwritten by the split export, so this import
    // reads the splits back.
    divides.ImportCsv();
    EXPECT_EQ(Reply("インポートに成功しました", "分割データのインポート"), Last());
    std::vector<CDivideRow> splitsAfter;
    ASSERT_TRUE(db.GetAllDivides(splitsAfter));
    ASSERT_EQ(splitsBefore.size(), splitsAfter.size());
    for (size_t i = 0; i < splitsAfter.size(); ++i) {
        EXPECT_EQ(splitsBefore[i].code, splitsAfter[i].code);
        EXPECT_EQ(splitsBefore[i].date.ToInt(), splitsAfter[i].date.ToInt());
        EXPECT_FLOAT_EQ(splitsBefore[i].ratio, splitsAfter[i].ratio);
    }
}

TEST_F(CsvTransferTest, AnExportThatStopsLeavesTheChosenFileAsItWasAndNoTemporaryFile) {
    CBrandEditor brands(host, Market());
    brands.SetDataFolder(Data());
    scratch.Write("out.csv", "old");
    host.saveCsvPath = Out();
    const std::string first = ListedCodes().front();
    // "9990" is not in the database, so the export stops on it with a message naming the code.
    brands.ExportCsv(CDownloadPeriod(), List({first.c_str(), "9990"}));
    EXPECT_EQ(Reply("銘柄コード9990の銘柄はDBにありません", ""), Last());
    EXPECT_EQ(0, host.saveChoices); // the user was never asked for a file
    EXPECT_EQ("old", ReadFile(Out()));
    // Nothing besides the data folder and the untouched out.csv is left in the scratch folder, so
    // the stopped export left no temporary file.
    EXPECT_EQ((std::vector<std::string>{"data", "out.csv"}),
              platform::fs::ListDirectory(scratch.Path()));

    // The user cancels the chooser: nothing is written and nothing is said.
    host.boxes.clear();
    // An empty save path stands for the user cancelling the chooser.
    host.saveCsvPath.clear();
    brands.ExportCsv(CDownloadPeriod(), List({first.c_str()}));
    EXPECT_TRUE(host.boxes.empty());

    // A file that cannot be made, and a database that does not open.
    host.saveCsvPath = scratch.File("missing/out.csv");
    // The parent folder "missing" does not exist, so the file cannot be created and the export
    // reports failure with the export caption.
    brands.ExportCsv(CDownloadPeriod(), List({first.c_str()}));
    EXPECT_EQ(Reply("エクスポートできませんでした", "エクスポート"), Last());
    // A data folder that does not exist makes the database fail to open. That message has an empty
    // caption.
    brands.SetDataFolder(scratch.File("missing"));
    brands.ExportCsv(CDownloadPeriod(), List({first.c_str()}));
    EXPECT_EQ(Reply("データベースへの接続ができませんでした", ""), Last());
    // After every failed or cancelled export, out.csv still holds "old".
    EXPECT_EQ("old", ReadFile(Out()));
}

TEST_F(CsvTransferTest, PriceRowsFollowThePeriodAndTheNumberForms) {
    // 9001 gets bars on 2026/1/5, 1/6 and 1/7.
    WritePrices("9001", Bars({{20260105, 123.4}, {20260106, 125}, {20260107, 126}}));
    host.saveCsvPath = Out();
    const char* header = "コード,日付,始値,高値,安値,終値,出来高\r\n";

    // The period 2026/1/1 to 1/6 selects the 1/5 and 1/6 bars and leaves out 1/7.
    CDownloadPeriod period;
    period.from = CDate(20260101);
    period.to = CDate(20260106);
    // 9002 has no stored file and adds no rows. 9001's rows still come out, so a brand without
    // data does not stop the export.
    CCsvTransfer::ExportPrices(host, Data(), period, List({"9002", "9001"}));
    EXPECT_EQ(kExported, Last());
    // 123.4 comes back as 123.400002, the single-precision value nearest 123.4 printed with six
    // decimals. Whole prices such as 125 print with no decimals.
    EXPECT_EQ(std::string(header) +
                  "9001,2026/1/5,123.400002,123.400002,123.400002,123.400002,1500\r\n"
                  "9001,2026/1/6,125,125,125,125,1500\r\n",
              ReadFile(Out()));

    // With latestDayOnly set, only the latest bar comes out: 1/7, although the period still ends
    // on 1/6.
    period.latestDayOnly = true;
    CCsvTransfer::ExportPrices(host, Data(), period, List({"9001", "9002"}));
    EXPECT_EQ(std::string(header) + "9001,2026/1/7,126,126,126,126,1500\r\n", ReadFile(Out()));

    // The rows are read before the chooser opens: a file removed while the
    // user chooses still gives its rows.
    host.whileChoosingSave = [&] { platform::fs::Remove(Daily() + "/9001.dat"); };
    CCsvTransfer::ExportPrices(host, Data(), period, List({"9001"}));
    host.whileChoosingSave = nullptr;
    EXPECT_EQ(std::string(header) + "9001,2026/1/7,126,126,126,126,1500\r\n", ReadFile(Out()));

    // Brands that give no rows still give a file with the header.
    CCsvTransfer::ExportPrices(host, Data(), period, List({"9002"}));
    EXPECT_EQ(kExported, Last());
    EXPECT_EQ(header, ReadFile(Out()));
}

TEST_F(CsvTransferTest, PricesAndMarginsRoundTripThroughTheirFiles) {
    // A period wide enough to take in every stored bar, so the round trip covers whole files.
    CDownloadPeriod all;
    all.from = CDate(19000101);
    all.to = CDate(29991231);
    const CBrandList list = ListedList();
    host.saveCsvPath = Out();
    // The margin import reads out.csv, which then holds the margin export.
    host.openCsvPath = Out();

    // Raw bytes of each listed brand's stored price and margin files, compared byte for byte after
    // the round trip.
    std::map<std::string, std::string> prices;
    std::map<std::string, std::string> margins;
    for (const CBrand& brand : list) {
        prices[brand.Code()] = ReadFile(Daily() + "/" + brand.Code() + ".dat");
        margins[brand.Code()] = ReadFile(MarginFolder() + "/mg" + brand.Code() + ".dat");
    }

    CCsvTransfer::ExportPrices(host, Data(), all, list);
    EXPECT_EQ(kExported, Last());
    // Keeps the price export, because the margin export that follows overwrites out.csv.
    scratch.Write("prices.csv", ReadFile(Out()));
    CCsvTransfer::ExportMargins(host, Data(), all, list);
    EXPECT_EQ(kExported, Last());
    for (const CBrand& brand : list) {
        // Deletes the stored files so the imports must create them from the CSV alone.
        platform::fs::Remove(Daily() + "/" + brand.Code() + ".dat");
        platform::fs::Remove(MarginFolder() + "/mg" + brand.Code() + ".dat");
    }
    CCsvTransfer::ImportMargins(host, Data());
    EXPECT_EQ(Reply("インポートに成功しました", "信用残データのインポート"), Last());
    host.openCsvPath = scratch.File("prices.csv");
    CCsvTransfer::ImportPrices(host, Data());
    EXPECT_EQ(Reply("インポートに成功しました", "株価データのインポート"), Last());

    int withMargins = 0;
    for (const CBrand& brand : list) {
        SCOPED_TRACE(brand.Code());
        EXPECT_FALSE(prices[brand.Code()].empty());
        // The rebuilt price file must equal the original byte for byte.
        EXPECT_EQ(prices[brand.Code()], ReadFile(Daily() + "/" + brand.Code() + ".dat"));
        EXPECT_EQ(margins[brand.Code()], ReadFile(MarginFolder() + "/mg" + brand.Code() + ".dat"));
        // Counts brands that had margin data, so the margin comparison cannot pass only because
        // every file was empty.
        withMargins += !margins[brand.Code()].empty();
    }
    EXPECT_GT(withMargins, 0);
}

TEST_F(CsvTransferTest, ImportedBarsMergeIntoTheStoredSeriesOneBarPerDate) {
    WritePrices("9001", Bars({{20260105, 100}, {20260106, 101}}));
    // Columns in another order and one more column; 9003 has no file yet;
    // a day listed twice keeps its last row.
    ImportFile("出来高,日付,メモ,コード,始値,高値,安値,終値\r\n"
               "10,2026/1/7,x,9001,107,107,107,107\r\n"
               "20,2026/1/6,x,9001,111,112,110,111\r\n"
               "30,2026/1/2,x,9001,99,99,99,99\r\n"
               "40,2026/1/7,x,9001,108,108,108,108\r\n"
               "50,2026/1/9,x,9003,5,5,5,5\r\n"
               "60,2026/1/8,x,9003,4,4,4,4\r\n");
    // 9001's stored bars are 1/5 (close 100) and 1/6 (close 101). The import adds 1/2, replaces
    // 1/6, and adds 1/7 twice, of which the later row (108) stays.
    CCsvTransfer::ImportPrices(host, Data());
    EXPECT_EQ(Reply("インポートに成功しました", "株価データのインポート"), Last());

    const CChart merged = ReadPrices("9001");
    // Four bars in date order. The 1/2 bar is inserted ahead of the stored ones, and 1/5 keeps its
    // stored close of 100.
    ASSERT_EQ(4u, merged.size());
    const int dates[] = {20260102, 20260105, 20260106, 20260107};
    const double closes[] = {99, 100, 111, 108};
    for (size_t i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(dates[i], merged[i].date.ToInt());
        EXPECT_EQ(closes[i], merged[i].close);
    }
    // The 1/6 bar is taken whole from the imported row, with high 112 and volume 20 read from the
    // first column, not merged field by field with the stored bar.
    EXPECT_EQ(112, merged[2].high);
    EXPECT_EQ(20, merged[2].volume);
    // 9003 had no file. It is created with its bars sorted by date, so 1/8 comes first although
    // 1/9 came first in the file.
    const CChart created = ReadPrices("9003");
    ASSERT_EQ(2u, created.size());
    EXPECT_EQ(20260108, created[0].date.ToInt());
    EXPECT_EQ(5, created[1].close);
}

TEST_F(CsvTransferTest, ImportsRefuseBrokenFilesAndStopAtABadRow) {
    struct Case {
        const char* name;
        void (*import)(IEditorHost&, const String&);
        bool database;    // takes the database path, not the data folder
        const char* file; // null: no such file
        const char* text;
        const char* caption;
    };
    // The brand header without the final BPS column, for the missing-column case.
    const char* brandHeader = "コード,分類,市場,業種,名称,単元数,貸借,発行済株式数,配当,EPS\r\n";
    // The cases include "bad date, then a short line". The short line is reported, not the bad
    // date, although the bad date comes first in the file, so the whole file's shape is checked
    // before any row is written.
    const Case cases[] = {
        {"no file", CCsvTransfer::ImportBrands, true, nullptr, "ファイルを読み込めませんでした",
         "銘柄データのインポート"},
        {"empty file", CCsvTransfer::ImportDivides, true, "", "ファイル形式が壊れています",
         "分割データのインポート"},
        {"short last line", CCsvTransfer::ImportPrices, false,
         "コード,日付,始値,高値,安値,終値,出来高\r\n9001,2026/1/5,1,1,1,1,1\r\n9001,2026/1/6\r\n",
         "ファイル形式が壊れています", "株価データのインポート"},
        {"no BPS", CCsvTransfer::ImportBrands, true, brandHeader,
         "ファイルに必要な列項目がありません", "銘柄データのインポート"},
        {"bad date", CCsvTransfer::ImportPrices, false,
         "コード,日付,始値,高値,安値,終値,出来高\r\n9001,2026/1/5,1,1,1,1,1\r\n"
         "9002,yesterday,1,1,1,1,1\r\n9001,2026/1/6,1,1,1,1,1\r\n",
         "銘柄コード9002のデータをDBへ書き込みできませんでした", "株価データのインポート"},
        {"bad margin date", CCsvTransfer::ImportMargins, false,
         "コード,日付,買い残,売り残\r\n9001,(null),1,1\r\n",
         "銘柄コード9001のデータをDBへ書き込みできませんでした", "信用残データのインポート"},
        {"bad date, then a short line", CCsvTransfer::ImportPrices, false,
         "コード,日付,始値,高値,安値,終値,出来高\r\n9002,yesterday,1,1,1,1,1\r\n9001,2026/1/6\r\n",
         "ファイル形式が壊れています", "株価データのインポート"},
        {"no volume, then a short line", CCsvTransfer::ImportPrices, false,
         "コード,日付,始値,高値,安値,終値\r\n9001,2026/1/5,1,1,1,1\r\n9001\r\n",
         "ファイル形式が壊れています", "株価データのインポート"},
        {"unsafe code", CCsvTransfer::ImportPrices, false,
         "コード,日付,始値,高値,安値,終値,出来高\r\n../../evil,2026/1/5,1,1,1,1,1\r\n",
         "銘柄コード../../evilのデータをDBへ書き込みできませんでした", "株価データのインポート"},
        {"unreadable stored file", CCsvTransfer::ImportPrices, false,
         "コード,日付,始値,高値,安値,終値,出来高\r\n9004,2026/1/5,1,1,1,1,1\r\n",
         "銘柄コード9004のデータをDBへ書き込みできませんでした", "株価データのインポート"},
    };
    // A stored price file that exists but cannot be read.
    ASSERT_TRUE(platform::fs::MakeDirectory(Daily() + "/9004.dat"));
    // After each case the daily folder must list exactly these entries, with no brand file and no
    // temporary file added.
    const std::vector<std::string> dailyBefore = platform::fs::ListDirectory(Daily());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each time so that the size check below means each import shows exactly one
        // message.
        host.boxes.clear();
        if (c.file)
            ImportFile(c.file);
        else
            host.openCsvPath = scratch.File("none.csv");
        // Database imports take the database path and file imports take the data folder, as the
        // case's flag says.
        c.import(host, c.database ? Database() : Data());
        ASSERT_EQ(1u, host.boxes.size());
        EXPECT_EQ(Reply(c.text, c.caption), Last());
        EXPECT_EQ(dailyBefore, platform::fs::ListDirectory(Daily()));
    }
    // The directory standing in for 9004's stored file is still there after the failed import.
    EXPECT_TRUE(platform::fs::IsDirectory(Daily() + "/9004.dat"));

    // A bad split date stops the import; the rows before it stay.
    ImportFile("コード,日付,分割比\r\n9001,2026/1/5,2\r\n9002,2026/13/45,2\r\n9003,2026/1/5,2\r\n");
    // Unlike the file imports above, the database import keeps the 9001 row that came before the
    // bad date (month 13, day 45). It does not reach 9003, which follows the bad row.
    CCsvTransfer::ImportDivides(host, Database());
    EXPECT_EQ(
        Reply("銘柄コード9002のデータをDBへ書き込みできませんでした", "分割データのインポート"),
        Last());
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(Database()));
    std::vector<CDivideRow> rows;
    ASSERT_TRUE(db.GetDivides("9001", rows));
    EXPECT_EQ(1u, rows.size());
    ASSERT_TRUE(db.GetDivides("9003", rows));
    EXPECT_TRUE(rows.empty());

    // The user cancels the chooser.
    host.boxes.clear();
    // An empty open path stands for a cancelled chooser, and the import then shows no message at
    // all.
    host.openCsvPath.clear();
    CCsvTransfer::ImportPrices(host, Data());
    EXPECT_TRUE(host.boxes.empty());
}

// An import file changed by someone else after it was checked, before its
// rows are read again, is no longer the file checked: the import ends with
// "ファイルを読み込めませんでした" and writes nothing of the brands in it.
TEST_F(CsvTransferTest, AFileChangedBetweenItsTwoPassesWritesNothing) {
    const std::string priceHeader = "コード,日付,始値,高値,安値,終値,出来高\r\n";
    // Three rows for 1/5 to 1/7, each price equal to first plus the day. prices("9101", 100) gives
    // closes 105, 106 and 107.
    const auto prices = [](const char* code, int first) {
        std::string rows;
        for (int day = 5; day <= 7; ++day)
            rows += FormatText("%s,2026/1/%d,%d,%d,%d,%d,1000\r\n", code, day, first + day,
                               first + day, first + day, first + day);
        return rows;
    };
    const std::string first = prices("9101", 100);
    const std::string second = prices("9102", 200);
    // Rows alternating between 9101 and 9102 day by day, each close equal to the day.
    std::string mixed;
    for (int day = 5; day <= 7; ++day)
        for (const char* code : {"9101", "9102"})
            mixed += FormatText("%s,2026/1/%d,1,1,1,%d,1000\r\n", code, day, day);
    std::string renamed = mixed;
    // Gives the 9101 row of 1/6 the code 9103. The text keeps its length.
    renamed.replace(renamed.find("9101,2026/1/6"), 4, "9103");
    std::string edited = priceHeader + first + second;
    // The first ",107," is in 9101's 1/7 row. Replacing it with ",999," keeps the length.
    edited.replace(edited.find(",107,"), 5, ",999,");
    const std::string margins = "コード,日付,買い残,売り残\r\n"
                                "9101,2026/1/9,100,110\r\n9101,2026/1/16,101,111\r\n"
                                "9102,2026/1/9,200,210\r\n9102,2026/1/16,201,211\r\n";
    std::string swappedMargins = margins;
    // Swaps 9101 and 9102 by flipping the fourth character of each "910" match between '1' and
    // '2'. The step of 4 moves past the code just changed.
    for (size_t at = 0; (at = swappedMargins.find("910", at)) != std::string::npos; at += 4)
        swappedMargins[at + 3] = swappedMargins[at + 3] == '1' ? '2' : '1';

    struct Case {
        const char* name;
        void (*import)(IEditorHost&, const String&);
        std::string checked; // the file as the first pass reads it
        std::string changed; // and as it is afterwards
        bool touched;        // its modification time moves on
        const char* caption;
    };
    const Case cases[] = {
        {"two brands' blocks swapped", CCsvTransfer::ImportPrices, priceHeader + first + second,
         priceHeader + second + first, false, "株価データのインポート"},
        {"a mixed row given another code", CCsvTransfer::ImportPrices, priceHeader + mixed,
         priceHeader + renamed, false, "株価データのインポート"},
        {"a price edited in place", CCsvTransfer::ImportPrices, priceHeader + first + second,
         edited, true, "株価データのインポート"},
        {"two brands' margin rows swapped", CCsvTransfer::ImportMargins, margins, swappedMargins,
         false, "信用残データのインポート"},
    };
    // Each brand starts with one stored bar (2025/12/30) and one stored margin row (2025/12/26).
    // After every rejected import, these files must still be exactly as written here.
    ASSERT_TRUE(platform::fs::MakeDirectories(MarginFolder()));
    for (const char* code : {"9101", "9102"}) {
        WritePrices(code, Bars({{20251230, 50}}));
        CMargin margin{{CDate(20251226), 1, 2}};
        ASSERT_TRUE(margin.Save(std::make_unique<CMarginSaverFile>(MarginFolder(), code)));
    }
    const std::vector<std::string> files{Daily() + "/9101.dat", Daily() + "/9102.dat",
                                         MarginFolder() + "/mg9101.dat",
                                         MarginFolder() + "/mg9102.dat"};
    std::vector<std::string> before;
    for (const std::string& file : files)
        before.push_back(ReadFile(file));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every changed file keeps the checked file's size, so the change cannot be seen from the
        // size alone.
        ASSERT_EQ(c.checked.size(), c.changed.size());
        host.boxes.clear();
        ImportFile(c.checked);
        bool changed = false;
        // The first opening is the check; the change comes before the next.
        SetOpenHook(host.openCsvPath, 2, [&] {
            scratch.Write("in.csv", c.changed);
            // Only the "edited in place" case moves the modification time: it leaves the access
            // time as it was and sets the modification time 10 seconds later, with zero
            // nanoseconds.
            struct stat info {};
            if (c.touched && ::stat(host.openCsvPath.c_str(), &info) == 0) {
                const timespec times[] = {info.st_atim, {info.st_mtim.tv_sec + 10, 0}};
                ::utimensat(AT_FDCWD, host.openCsvPath.c_str(), times, 0);
            }
            changed = true;
        });
        c.import(host, Data());
        // Shows the import did open the file a second time, so the change really happened between
        // the two passes.
        EXPECT_TRUE(changed);
        EXPECT_EQ(Reply("ファイルを読み込めませんでした", c.caption), Last());
        EXPECT_EQ(1u, host.boxes.size());
        // No stored price or margin file was changed by the rejected import.
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(before[i], ReadFile(files[i])) << files[i];
    }

    // Unchanged, the same files import.
    ImportFile(priceHeader + first + second);
    CCsvTransfer::ImportPrices(host, Data());
    EXPECT_EQ(Reply("インポートに成功しました", "株価データのインポート"), Last());
    // With the file unchanged, each brand's last close is first + 7: 107 for 9101 and 207 for
    // 9102.
    EXPECT_EQ(107, ReadPrices("9101").back().close);
    EXPECT_EQ(207, ReadPrices("9102").back().close);
}

TEST_F(CsvTransferTest, ALongDatabaseImportKeepsEveryRowBeforeTheRowThatStopsIt) {
    std::string text = "コード,日付,分割比\r\n";
    // Codes 8000 + i/28 and days 1 + i%28 give 43 codes, 8000 to 8042, with up to 28 dates each.
    // No pair repeats, so all 1200 rows are distinct.
    for (int i = 0; i < 1200; ++i)
        text += FormatText("%d,2020/1/%d,2\r\n", 8000 + i / 28, 1 + i % 28);
    text += "9999,no date,2\r\n";
    ImportFile(text);
    CCsvTransfer::ImportDivides(host, Database());
    EXPECT_EQ(
        Reply("銘柄コード9999のデータをDBへ書き込みできませんでした", "分割データのインポート"),
        Last());
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(Database()));
    std::vector<CDivideRow> rows;
    // Every one of the 1200 rows before the failing 9999 row must be in the database, counted by
    // string range 8000 to 9000.
    ASSERT_TRUE(db.GetAllDivides(rows));
    int imported = 0;
    for (const CDivideRow& row : rows)
        imported += row.code >= "8000" && row.code < "9000";
    EXPECT_EQ(1200, imported);
}

TEST_F(CsvTransferTest, AFileNotGroupedByBrandMergesEveryRowInFileOrder) {
    // Three brands' rows in turn, more rows than an import holds at once; each
    // brand's twenty dates come round again and again, the last row of a
    // date in the file being the one that stays.
    constexpr int kRows = 300000;
    std::string text = "コード,日付,始値,高値,安値,終値,出来高\r\n";
    for (int i = 0; i < kRows; ++i) {
        // Rows come in triples, one per brand (9001 + i%3), sharing a day. The days cycle through
        // 20 values every 60 rows, the close is the row index i and the volume is the day.
        const int day = 1 + (i / 3) % 20;
        text += FormatText("%d,2026/1/%d,1,2,1,%d,%d\r\n", 9001 + i % 3, day, i, day);
    }
    ImportFile(text);
    CCsvTransfer::ImportPrices(host, Data());
    EXPECT_EQ(Reply("インポートに成功しました", "株価データのインポート"), Last());
    for (int brand = 0; brand < 3; ++brand) {
        SCOPED_TRACE(brand);
        const CChart chart = ReadPrices(std::to_string(9001 + brand));
        ASSERT_EQ(20u, chart.size());
        for (int day = 1; day <= 20; ++day) {
            // Each brand has 100000 rows, and its k-th row has day 1 + k%20. The last k for a day
            // is 20·lastRound + day − 1. For day 1, lastRound = 99999/20 = 4999, so k = 99980 and
            // brand 0's row is 299940.
            const int lastRound = (kRows / 3 - day) / 20;
            const int row = 3 * (lastRound * 20 + day - 1) + brand;
            EXPECT_EQ(20260100 + day, chart[day - 1].date.ToInt());
            // The close is the file row index, so it proves the last row of each date in file
            // order is the one kept.
            EXPECT_EQ(row, chart[day - 1].close);
        }
    }
}

TEST_F(CsvTransferTest, AFileThatCannotBeWrittenLeavesTheFilesBeforeItOnly) {
    // 9002's stored file cannot be read; the brands after it are not written
    // even when they were ready first, and no temporary file stays.
    ASSERT_TRUE(platform::fs::MakeDirectory(Daily() + "/9002.dat"));
    std::string text = "コード,日付,始値,高値,安値,終値,出来高\r\n";
    for (int code = 9000; code < 9040; ++code)
        text += FormatText("%d,2026/1/5,1,1,1,1,1\r\n", code);
    ImportFile(text);
    const std::vector<std::string> before = platform::fs::ListDirectory(Daily());
    CCsvTransfer::ImportPrices(host, Data());
    EXPECT_EQ(
        Reply("銘柄コード9002のデータをDBへ書き込みできませんでした", "株価データのインポート"),
        Last());
    // Only 9000 and 9001, which come before 9002 in the file, may be added. The other 37 brands
    // must not appear, and neither may a temporary file.
    std::vector<std::string> expected = before;
    for (const char* written : {"9000.dat", "9001.dat"})
        if (std::find(expected.begin(), expected.end(), written) == expected.end())
            expected.push_back(written);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> after = platform::fs::ListDirectory(Daily());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(expected, after);
    EXPECT_EQ(1u, ReadPrices("9001").size());
}

// Price imports onto a small disk: forty brands whose files of 170 bars
// (4,080 bytes, one page of the disk each) the import replaces day for day.
class CsvImportRoomTest : public CsvTransferTest {
protected:
    static constexpr int kFirst = 9000;
    static constexpr int kBrands = 40;
    static constexpr int kDays = 170;

    void SetUp() override {
        CsvTransferTest::SetUp();
        // A 1 MiB disk mounted at scratch/small. The test is skipped where it cannot be mounted.
        disk = std::make_unique<SmallDisk>(scratch.File("small"), 1 << 20);
        if (!disk->Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        ASSERT_TRUE(platform::fs::MakeDirectory(SmallDaily()));
        ASSERT_TRUE(platform::fs::MakeDirectory(scratch.File("expected")));
        for (int code = kFirst; code < kFirst + kBrands; ++code) {
            // Each of the forty brands starts with the 170-bar series priced from 100.
            ASSERT_TRUE(Series(100).Save(
                std::make_unique<CChartSaverFile>(SmallDaily(), std::to_string(code), false)));
            oldFile[code] = ReadFile(SmallFile(code));
            // 24 bytes per bar times 170 bars is 4080, just under the 4096-byte page the comments
            // count in.
            ASSERT_EQ(24u * kDays, oldFile[code].size());
        }
    }
    void TearDown() override { disk.reset(); }

    std::string SmallDaily() const { return scratch.File("small/daily"); }
    std::string SmallFile(int code) const { return SmallDaily() + FormatText("/%d.dat", code); }
    // kDays bars and `extra` more, one a day from 2025/1/1 (28 days a
    // month), day i priced base + i.
    static CChart Series(int base, int extra = 0) {
        CChart chart;
        for (int i = 0; i < kDays + extra; ++i)
            chart.push_back(
                Bars({{20250101 + 10000 * (i / 336) + 100 * (i % 336 / 28) + i % 28, base + i}})
                    .front());
        return chart;
    }
    // The CSV rows of every brand's new series, and the file each should end as.
    std::string Rows(int bigCode, int extra) {
        std::string text = "コード,日付,始値,高値,安値,終値,出来高\r\n";
        for (int code = kFirst; code < kFirst + kBrands; ++code) {
            // Brand 9000 is priced from 1000, 9001 from 1001, and so on. Only bigCode gets the
            // extra bars.
            CChart bars = Series(code - 8000, code == bigCode ? extra : 0);
            for (const CDayRecord& bar : bars)
                text +=
                    FormatText("%d,%s,%.0f,%.0f,%.0f,%.0f,1500\r\n", code,
                               bar.date.Format(0).c_str(), bar.open, bar.high, bar.low, bar.close);
            // Saves the same series through the normal saver so newFile holds the exact bytes the
            // import should leave.
            EXPECT_TRUE(bars.Save(std::make_unique<CChartSaverFile>(scratch.File("expected"),
                                                                    std::to_string(code), false)));
            newFile[code] = ReadFile(scratch.File(FormatText("expected/%d.dat", code)));
        }
        return text;
    }
    // What the brand's file holds now: "new", "old", or something else.
    std::string Held(int code) {
        const std::string held = ReadFile(SmallFile(code));
        // Compares against the recorded new and old bytes. Anything else is reported with its
        // size, so a partly written file shows in the failure.
        if (held == newFile[code]) return "new";
        if (held == oldFile[code]) return "old";
        return FormatText("%zu other bytes", held.size());
    }
    // The files of the daily folder that are not brand files.
    std::vector<std::string> Strays() const {
        std::vector<std::string> strays;
        for (const std::string& name : platform::fs::ListDirectory(SmallDaily()))
            if (!name.ends_with(".dat") || name.size() != 8) strays.push_back(name);
        return strays;
    }

    std::unique_ptr<SmallDisk> disk;
    std::map<int, std::string> oldFile, newFile;
};

TEST_F(CsvImportRoomTest, AnImportShortOfRoomForFilesAheadWritesEveryFileThatFitsAlone) {
    // No brand has code 0, so every brand gets 170 new bars.
    ImportFile(Rows(0, 0));
    // Room for two files: each new file fits beside the old one it replaces,
    // but not beside the files written ahead of it.
    ASSERT_TRUE(disk->LeaveFree(2 * 4096));
    // The small disk's folder serves as the data folder, so the files are written under
    // small/daily.
    CCsvTransfer::ImportPrices(host, scratch.File("small"));
    EXPECT_EQ(Reply("インポートに成功しました", "株価データのインポート"), Last());
    for (int code = kFirst; code < kFirst + kBrands; ++code)
        EXPECT_EQ("new", Held(code)) << code;
    // The import also leaves no temporary files on the disk.
    EXPECT_EQ(std::vector<std::string>(), Strays());
}

TEST_F(CsvImportRoomTest, AFileThatDoesNotFitAloneStopsTheImportWithNoTemporaryFileLeft) {
    // 9020's new file (1,370 bars, nine pages) does not fit in four pages.
    ImportFile(Rows(9020, 1200));
    // Four free pages hold any 170-bar file but not 9020's nine-page file.
    ASSERT_TRUE(disk->LeaveFree(4 * 4096));
    std::vector<std::vector<std::string>> straysWhileShown;
    // Records the strays at the moment the message is on screen, not only after the import
    // returns.
    host.whileShowingBox = [&](const FakeEditorHost::Box&) {
        straysWhileShown.push_back(Strays());
    };
    CCsvTransfer::ImportPrices(host, scratch.File("small"));
    EXPECT_EQ(
        Reply("銘柄コード9020のデータをDBへ書き込みできませんでした", "株価データのインポート"),
        Last());
    // Nothing holds the disk full while the message is up.
    EXPECT_EQ(std::vector<std::vector<std::string>>{{}}, straysWhileShown);
    // Brands before 9020 in the file were replaced; 9020 and every brand after it keep their old
    // files.
    for (int code = kFirst; code < kFirst + kBrands; ++code)
        EXPECT_EQ(code < 9020 ? "new" : "old", Held(code)) << code;
}
