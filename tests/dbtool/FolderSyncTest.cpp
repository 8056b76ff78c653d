// The tool's saves where the data folder cannot be synced (a NAS share that
// answers EINVAL, a gocryptfs mount that answers ENOTSUP): price and margin
// files, a CSV import and export and the quick files land and are reported
// done; a disk's real error (EIO) is reported.
#include "EditorFixture.h"
#include "../common/FolderSyncs.h"
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"
#include "core/QuickDB.h"
#include "dbtool/ChartSaverFile.h"
#include "dbtool/CsvTransfer.h"
#include "dbtool/MarginSaverFile.h"
#include "dbtool/QuickDBCreator2.h"
#include "dbtool/QuickMarginDBCreator2.h"
#include "platform/fs.h"

#include <cerrno>
#include <set>
#include <functional>
#include <memory>

namespace {

// Public, for the table of jobs.
class FolderSyncTest : public EditorFixture {
public:
    using EditorFixture::Data;
    using EditorFixture::host;
    using EditorFixture::scratch;
    // Same layout as the data folder the sample generator writes: prices under daily, balances
    // under margin.
    std::string Daily() const { return Data() + "/daily"; }
    std::string MarginFolder() const { return Data() + "/margin"; }
    // An empty string when no box was shown, so comparisons fail instead of indexing an empty
    // vector.
    std::string LastBox() const { return host.boxes.empty() ? "" : host.boxes.back().text; }
    CBrandList Listed() {
        CBrandList list;
        for (const std::string& code : ListedCodes())
            list.push_back(CBrand(code));
        return list;
    }
    // Writes the CSV into scratch and points the host's open chooser at it, so the next import
    // reads this text; it shows no box itself.
    void Import(const std::string& text) {
        scratch.Write("in.csv", text);
        host.openCsvPath = scratch.File("in.csv");
    }
};

// One save path under test, paired with a check of what it wrote.
struct Job {
    const char* name;
    // Runs the job under the folder syncs' answer; true when it says done.
    std::function<bool(FolderSyncTest&)> run;
    // Reads back what a job that said done wrote.
    std::function<void(FolderSyncTest&)> readBack;
};

CChart Bars() {
    CChart chart;
    for (int date : {20260105, 20260106}) {
        CDayRecord bar;
        bar.date = CDate(date);
        // Every price is the day of the month, so the bars close at 5 and 6; the read-back expects
        // 6 from the second bar.
        bar.open = bar.high = bar.low = bar.close = bar.rawClose = date % 100;
        bar.volume = 1500;
        chart.push_back(bar);
    }
    return chart;
}

const Job kJobs[] = {
    {"price file",
     [](FolderSyncTest& t) { return CChartSaverFile(t.Daily(), "9001", false).Save(Bars()) == 0; },
     [](FolderSyncTest& t) {
         CChart chart;
         ASSERT_TRUE(chart.Load(std::make_unique<CChartLoaderFile>(t.Daily(), "9001", 0)));
         ASSERT_EQ(chart.size(), 2u);
         EXPECT_EQ(chart[1].close, 6);
     }},
    {"margin file",
     [](FolderSyncTest& t) {
         CMargin margin;
         CMarginRecord entry;
         entry.date = CDate(20260109);
         entry.buy = 300;
         entry.sell = 200;
         margin.push_back(entry);
         return CMarginSaverFile(t.MarginFolder(), "9001").Save(margin) == 0;
     },
     [](FolderSyncTest& t) {
         CMargin margin;
         ASSERT_TRUE(margin.Load(std::make_unique<CMarginLoaderFile>(t.MarginFolder(), "9001", 0)));
         ASSERT_EQ(margin.size(), 1u);
         EXPECT_EQ(margin[0].buy, 300);
     }},
    {"CSV import",
     [](FolderSyncTest& t) {
         // A header row and 40 rows, codes 9100 to 9139, each priced at its own code, with CRLF
         // line ends.
         std::string text = "コード,日付,始値,高値,安値,終値,出来高\r\n";
         for (int code = 9100; code < 9140; ++code)
             text += FormatText("%d,2026/1/5,%d,%d,%d,%d,1\r\n", code, code, code, code, code);
         t.Import(text);
         CCsvTransfer::ImportPrices(t.host, t.Data());
         text = "コード,日付,買い残,売り残\r\n9001,2026/1/9,30,20\r\n";
         t.Import(text);
         // Read after the second Import but before ImportMargins; Import shows no box, so LastBox
         // is still the price import's result.
         const bool prices = t.LastBox() == "インポートに成功しました";
         CCsvTransfer::ImportMargins(t.host, t.Data());
         return prices && t.LastBox() == "インポートに成功しました";
     },
     [](FolderSyncTest& t) {
         for (int code = 9100; code < 9140; ++code) {
             CChart chart;
             ASSERT_TRUE(chart.Load(
                 std::make_unique<CChartLoaderFile>(t.Daily(), std::to_string(code), 0)));
             ASSERT_EQ(chart.size(), 1u);
             EXPECT_EQ(chart[0].close, code);
         }
         CMargin margin;
         ASSERT_TRUE(margin.Load(std::make_unique<CMarginLoaderFile>(t.MarginFolder(), "9001", 0)));
         ASSERT_EQ(margin.size(), 1u);
         EXPECT_EQ(margin[0].sell, 20);
     }},
    {"CSV export",
     [](FolderSyncTest& t) {
         // A period wide enough that every stored bar falls inside it.
         CDownloadPeriod all;
         all.from = CDate(19000101);
         all.to = CDate(29991231);
         // A non-empty path, so the save chooser does not act as a cancel.
         t.host.saveCsvPath = t.Data() + "/out.csv";
         CCsvTransfer::ExportPrices(t.host, t.Data(), all, t.Listed());
         return t.LastBox() == "エクスポートしました";
     },
     [](FolderSyncTest& t) {
         std::string text;
         ASSERT_TRUE(platform::fs::ReadFile(t.Data() + "/out.csv", text));
         EXPECT_TRUE(text.starts_with("コード,日付,")) << text.substr(0, 40);
     }},
    {"quick files",
     [](FolderSyncTest& t) {
         // Removed first so the read-back sees headers written by this run.
         platform::fs::Remove(t.Daily() + "/quick2.dat");
         platform::fs::Remove(t.MarginFolder() + "/quickmg2.dat");
         CQuickDBCreator2(t.host, t.Data(), 20).RunCreate(t.Listed());
         const bool prices = t.LastBox() == "クイックDBを作成しました";
         CQuickMarginDBCreator2(t.host, t.Data()).RunCreate(t.Listed());
         return prices && t.LastBox() == "クイックDBを作成しました";
     },
     [](FolderSyncTest& t) {
         std::set<String> prices, margins;
         EXPECT_TRUE(CQuickDB2::ReadHeader(t.Daily() + "/quick2.dat", nullptr, nullptr, &prices));
         EXPECT_TRUE(CQuickMarginDB2::ReadHeader(t.MarginFolder() + "/quickmg2.dat", nullptr,
                                                 nullptr, &margins));
         // The price quick file's header should list one code for each listed brand.
         EXPECT_EQ(prices.size(), t.Listed().size());
         EXPECT_FALSE(margins.empty());
     }},
};

TEST_F(FolderSyncTest, JobsSayDoneWhereTheFolderCannotBeSyncedAndTellARealError) {
    // Brands without margin trading are asked about; the host answers yes.
    for (const int answer : {EINVAL, ENOTSUP, EIO}) {
        for (const Job& job : kJobs) {
            SCOPED_TRACE(std::string(job.name) + " " + std::to_string(answer));
            bool done;
            {
                // The braces end the syncs object's life before the done check and the read-back.
                const FolderSyncs syncs(answer);
                done = job.run(*this);
                // The jobs save into different folders, so the counts are summed: at least one
                // sync of any of them must have been tried.
                EXPECT_GE(syncs.CountOf(Daily().c_str()) + syncs.CountOf(MarginFolder().c_str()) +
                              syncs.CountOf(Data().c_str()),
                          1);
            }
            // On a mismatch the last box's text is printed to show what the job reported.
            EXPECT_EQ(done, answer != EIO) << LastBox();
            if (done) job.readBack(*this);
        }
    }
}

// An import of many brands syncs their folder once, not once a file, and
// says done only after that sync.
TEST_F(FolderSyncTest, AnImportSyncsItsFolderOnceBeforeItSaysDone) {
    std::string text = "コード,日付,始値,高値,安値,終値,出来高\r\n";
    for (int code = 9100; code < 9200; ++code)
        text += FormatText("%d,2026/1/5,%d,%d,%d,%d,1\r\n", code, code, code, code, code);
    Import(text);
    // Built without an answer, only to count syncs.
    const FolderSyncs syncs;
    int syncedAtBox = -1;
    // Records the sync count at the moment the result box is shown, proving the sync came before
    // the done message.
    host.whileShowingBox = [&](const FakeEditorHost::Box&) {
        syncedAtBox = syncs.CountOf(Daily().c_str());
    };
    CCsvTransfer::ImportPrices(host, Data());
    EXPECT_EQ(LastBox(), "インポートに成功しました");
    EXPECT_EQ(syncedAtBox, 1);
    // Still one after all 100 files: one sync per folder, not per file.
    EXPECT_EQ(syncs.CountOf(Daily().c_str()), 1);
    CChart chart;
    ASSERT_TRUE(chart.Load(std::make_unique<CChartLoaderFile>(Daily(), "9199", 0)));
    EXPECT_EQ(chart.back().close, 9199);
}

} // namespace
