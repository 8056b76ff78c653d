// The price editor's jobs against a scripted facade and a generated data
// folder: merges by date, fillers only for days the file lacks, split
// reversal, cancel, failures that leave files whole, deletion.
#include "dbtool/PriceEditor.h"

#include "core/Divide.h"
#include "core/Ranzel3.h"

#include "EditorDataFolder.h"

#include <memory>

namespace {

class PriceEditorTest : public EditorDataFolder {
protected:
    void SetUp() override {
        EditorDataFolder::SetUp();
        editor = std::make_unique<CPriceEditor>(host, Market());
        editor->SetDataFolder(Data());
        // Progress is checked whenever the job asks the facade.
        market->onCall = [this](const std::string&) {
            EXPECT_LE(host.lastProgress.current.load(), host.lastProgress.total.load());
        };
    }

    String Error() const { return host.jobs.empty() ? String() : String(host.jobs.back().error); }

    std::unique_ptr<CPriceEditor> editor;
};

// The stored bars on 11-11 and 11-13 are absent from the download, so they survive. The downloaded
// bars on 11-10 and 11-12 replace stored ones without changing the count. The five new bars are
// 11-16 to 11-20.
TEST_F(PriceEditorTest, PeriodMergeKeepsHistoryAndFillsOnlyMissingDays) {
    const std::string code = codes[0];
    const CChart before = Prices(code);
    ASSERT_EQ(before.back().date.ToInt(), kSampleLastDate);
    const CDayRecord stored11 = *BarOn(before, 20261111);
    const CDayRecord stored13 = *BarOn(before, 20261113);
    // 11-11 and 11-13 are stored real bars the download skips; 11-17 is in
    // neither; the period runs two business days past the last download.
    market->prices[code] = {
        FakeMarket::Bar(code, 20261110, 500), FakeMarket::Bar(code, 20261112, 510),
        FakeMarket::Bar(code, 20261116, 520), FakeMarket::Bar(code, 20261118, 530)};
    market->daysPerCall = 3;
    editor->Download(Period(20261109, 20261120), Codes({code}));

    ASSERT_EQ(host.jobs.size(), 1u);
    // A period download runs as an untitled mode-0 job with a cancellable dialog.
    EXPECT_EQ(host.jobs[0].title, "");
    EXPECT_EQ(host.jobs[0].mode, 0);
    EXPECT_EQ(host.jobs[0].dialog, IEditorHost::WorkerDialog::Cancellable);
    EXPECT_EQ(Error(), "");
    // 12 is one count per calendar day from 11-09 to 11-20 for the single code.
    EXPECT_EQ(host.lastProgress.total.load(), 12);
    EXPECT_EQ(host.lastProgress.current.load(), 12);
    EXPECT_EQ(
        host.lastProgress.GetStatus(),
        FormatText("銘柄コード%sの2026/11/20までの株価データをダウンロードしました", code.c_str()));

    const CChart after = Prices(code);
    ASSERT_EQ(after.size(), before.size() + 5);
    for (size_t i = 0; i + 5 < before.size(); ++i)
        ASSERT_EQ(after[i].date.ToInt(), before[i].date.ToInt()) << i;
    // The earliest stored bar is untouched, so the merge only rewrites the period's overlap.
    EXPECT_EQ(after.front().close, before.front().close);
    EXPECT_EQ(BarOn(after, 20261110)->close, 500);
    EXPECT_EQ(BarOn(after, 20261110)->open, 500);
    EXPECT_EQ(BarOn(after, 20261111)->close, stored11.close);
    EXPECT_EQ(BarOn(after, 20261111)->volume, stored11.volume);
    EXPECT_EQ(BarOn(after, 20261113)->close, stored13.close);
    struct Expected {
        int date;
        double close;
        double volume;
    };
    // Downloaded bars carry volume 1000. Each missing business day gets a filler with volume 0,
    // whose close and open copy the previous bar's close: 11-17 copies 520, and 11-19 and 11-20
    // copy 530.
    for (const Expected& e :
         {Expected{20261116, 520, 1000}, Expected{20261117, 520, 0}, Expected{20261118, 530, 1000},
          Expected{20261119, 530, 0}, Expected{20261120, 530, 0}}) {
        const CDayRecord* bar = BarOn(after, e.date);
        ASSERT_NE(bar, nullptr) << e.date;
        EXPECT_EQ(bar->close, e.close) << e.date;
        EXPECT_EQ(bar->volume, e.volume) << e.date;
        if (e.volume == 0) {
            EXPECT_EQ(bar->open, e.close) << e.date;
        }
    }
}

// Every asked brand counts each day of the period, whether or not it has data. A brand gets a file
// only when a bar names its own code.
TEST_F(PriceEditorTest, PeriodCountsEveryBrandAndLeavesBrandsWithoutDataAlone) {
    const std::string fresh = "9990";
    ASSERT_FALSE(platform::fs::Exists(PricePath(fresh)));
    ASSERT_FALSE(platform::fs::Exists(PricePath("9991")));
    const std::string untouched = Bytes(PricePath(codes[1]));
    market->prices[codes[0]] = {FakeMarket::Bar(codes[0], 20261117, 700)};
    market->prices["9991"] = {FakeMarket::Bar("9991", 20261117, 50)};
    // codes[2]'s answer holds another code's bar, which names no file.
    market->prices[codes[2]] = {FakeMarket::Bar("9992", 20261117, 60)};
    editor->Download(Period(20261116, 20261122),
                     Codes({codes[0], codes[1], fresh, "9991", "../x", codes[2]}));

    EXPECT_EQ(Error(), "");
    // The period is seven days (11-16 to 11-22) over five asked codes, so 7 * 5 = 35. "../x" is
    // skipped before any call.
    EXPECT_EQ(host.lastProgress.total.load(), 7 * 5); // the unsafe code is never asked for
    EXPECT_EQ(host.lastProgress.current.load(), 7 * 5);
    EXPECT_EQ(
        (std::vector<std::string>{"Prices " + codes[0] + " 20261116",
                                  "Prices " + codes[1] + " 20261116", "Prices 9990 20261116",
                                  "Prices 9991 20261116", "Prices " + codes[2] + " 20261116"}),
        market->calls);
    // codes[1] got no bars, so its file is byte-identical. 9990 got none either, so no file
    // appears. The 9992 bar in codes[2]'s answer is dropped, so codes[2] still ends on its stored
    // date.
    EXPECT_EQ(Bytes(PricePath(codes[1])), untouched);
    EXPECT_FALSE(platform::fs::Exists(PricePath(fresh)));
    EXPECT_FALSE(platform::fs::Exists(PricePath("9992")));
    EXPECT_EQ(Prices(codes[2]).back().date.ToInt(), kSampleLastDate);
    // A new brand's file starts at its first bar, extended to the period's
    // last business day (the period ends on a Sunday).
    const CChart created = Prices("9991");
    // Four bars: the real one on 11-17, then fillers for 11-18, 11-19 and 11-20.
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(created.front().date.ToInt(), 20261117);
    EXPECT_EQ(created.back().date.ToInt(), 20261120);
    EXPECT_EQ(Prices(codes[0]).back().date.ToInt(), 20261120);
}

// A 2-for-1 divide takes effect on 11-17, and the facade flags the code's prices as adjusted. The
// bar before the divide is stored at twice the price (100 to 200) and half the volume (1000 to
// 500). The bar after it is stored as given.
TEST_F(PriceEditorTest, AdjustedPricesAreStoredAsTraded) {
    const std::string code = codes[0];
    {
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(Data() + "/stock.mdb"));
        ASSERT_TRUE(db.DeleteDivides(code));
        ASSERT_TRUE(db.PutDivide({code, CDate(20261117), 2}));
    }
    market->needsAdjustment.insert(code);
    market->prices[code] = {FakeMarket::Bar(code, 20261116, 100, 1000),
                            FakeMarket::Bar(code, 20261118, 100, 1000)};
    editor->Download(Period(20261116, 20261118), Codes({code}));
    ASSERT_EQ(Error(), "");
    const CChart after = Prices(code);
    EXPECT_EQ(BarOn(after, 20261116)->close, 200);
    EXPECT_EQ(BarOn(after, 20261116)->high, 200);
    EXPECT_EQ(BarOn(after, 20261116)->volume, 500);
    EXPECT_EQ(BarOn(after, 20261117)->close, 200); // the filler follows the traded close
    EXPECT_EQ(BarOn(after, 20261118)->close, 100);
    EXPECT_EQ(BarOn(after, 20261118)->volume, 1000);
}

// Latest-day prices arrive in batches of two for three codes, so the total is 3. Only asked codes
// are merged: the stray 8888 and "../x" bars create no files.
TEST_F(PriceEditorTest, LatestDayMergesOnlyTheAskedCodesBatchByBatch) {
    const std::string fresh = "9990";
    const CChart before = Prices(codes[1]);
    market->lastPricesBatch = 2;
    market->lastPrices[codes[0]] = FakeMarket::Bar(codes[0], 20261116, 800);
    // This bar falls on the stored last date, so it replaces that bar and the file length stays
    // the same.
    market->lastPrices[codes[1]] = FakeMarket::Bar(codes[1], kSampleLastDate, 900); // replaces
    market->lastPrices[fresh] = FakeMarket::Bar(fresh, 20261116, 40);
    market->strayLastPrices = {FakeMarket::Bar("8888", 20261116, 1),
                               FakeMarket::Bar("../x", 20261116, 1)};
    CDownloadPeriod period = Period(20261116, 20261116, true);
    editor->Download(period, Codes({codes[0], codes[1], fresh}));

    EXPECT_EQ(Error(), "");
    EXPECT_EQ(host.lastProgress.total.load(), 3);
    EXPECT_EQ(host.lastProgress.current.load(), 3);
    EXPECT_EQ(host.lastProgress.GetStatus(), "3個めの株価データをデータベースに追加しました");
    EXPECT_EQ(Prices(codes[0]).back().close, 800);
    const CChart replaced = Prices(codes[1]);
    ASSERT_EQ(replaced.size(), before.size());
    EXPECT_EQ(replaced.back().close, 900);
    EXPECT_EQ(replaced.back().open, 900);
    const CChart created = Prices(fresh);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].date.ToInt(), 20261116);
    EXPECT_FALSE(platform::fs::Exists(PricePath("8888")));
    EXPECT_FALSE(platform::fs::Exists(Data() + "/x.dat"));
}

// With a stalled facade, both modes must end without an error and without progress passing its
// total.
TEST_F(PriceEditorTest, AStalledFacadeEndsTheJob) {
    market->stall = true;
    market->lastPrices[codes[0]] = FakeMarket::Bar(codes[0], 20261116, 800);
    editor->Download(Period(20261116, 20261116, true), Codes({codes[0], codes[1]}));
    EXPECT_EQ(Error(), "");
    editor->Download(Period(20261116, 20261120), Codes({codes[0], codes[1]}));
    EXPECT_EQ(Error(), "");
    EXPECT_LE(host.lastProgress.current.load(), host.lastProgress.total.load());
}

// Cancel is raised on the first call for codes[1]. codes[0] keeps its extension to 11-20, codes[1]
// keeps its old bytes, and codes[2] is never asked. This onCall drops the fixture's progress
// check.
TEST_F(PriceEditorTest, CancelKeepsFinishedBrandsAndDropsTheOneInProgress) {
    const std::string second = Bytes(PricePath(codes[1]));
    for (int i = 0; i < 2; ++i)
        market->prices[codes[i]] = {FakeMarket::Bar(codes[i], 20261116, 300),
                                    FakeMarket::Bar(codes[i], 20261119, 310)};
    market->daysPerCall = 2;
    market->onCall = [&](const std::string& call) {
        if (call.find(" " + codes[1] + " ") != std::string::npos) host.lastProgress.cancel = true;
    };
    editor->Download(Period(20261116, 20261120), Codes({codes[0], codes[1], codes[2]}));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Prices(codes[0]).back().date.ToInt(), 20261120);
    EXPECT_EQ(Bytes(PricePath(codes[1])), second);
    EXPECT_EQ(market->calls.back(), "Prices " + codes[1] + " 20261116");
}

TEST_F(PriceEditorTest, FailuresStopTheJobAndLeaveFilesWhole) {
    // A facade failure: the brand before it keeps its new bar.
    market->prices[codes[0]] = {FakeMarket::Bar(codes[0], 20261116, 300)};
    // A -404 result for codes[1] stops the job. codes[0], handled first, keeps its 11-16 bar, and
    // codes[2] is not reached.
    market->priceResults[codes[1]] = -404;
    editor->Download(Period(20261116, 20261116), Codes({codes[0], codes[1], codes[2]}));
    EXPECT_EQ(Error(), "ダウンロードに失敗したので処理を中断します。\n\nerror -404");
    EXPECT_EQ(Prices(codes[0]).back().date.ToInt(), 20261116);
    market->priceResults.clear();

    // A brand file that is there but cannot be read is never rewritten from
    // the new bars alone, in either mode.
    const std::string cut = Bytes(PricePath(codes[1])).substr(0, 24 * 5 + 10);
    scratch.Write("data/daily/" + codes[1] + ".dat", cut);
    market->prices[codes[1]] = {FakeMarket::Bar(codes[1], 20261116, 300)};
    market->lastPrices[codes[1]] = FakeMarket::Bar(codes[1], 20261116, 300);
    for (bool latest : {false, true}) {
        editor->Download(Period(20261116, 20261116, latest), Codes({codes[1]}));
        EXPECT_EQ(Error(), FormatText("銘柄コード%sのDBの読み出しに失敗したので処理を中断します",
                                      codes[1].c_str()))
            << latest;
        EXPECT_EQ(Bytes(PricePath(codes[1])), cut) << latest;
    }

    // No daily folder: the file cannot be written.
    std::filesystem::remove_all(Daily());
    editor->Download(Period(20261116, 20261116), Codes({codes[0]}));
    EXPECT_EQ(Error(), "DBへの書き込みに失敗したので処理を中断します");

    // Nothing to download.
    editor->Download(Period(20261116, 20261116), Codes({"../x"}));
    EXPECT_EQ(Error(), "ダウンロード対象銘柄がひとつも存在しません");
}

// Unlike margins, price deletion runs as a titled mode-1 job with a mini dialog, then shows an
// ownerless completion box. 11-09 to 11-11 removes three bars from codes[0], and progress counts
// the two codes.
TEST_F(PriceEditorTest, DeleteRemovesThePeriodOrTheLastBar) {
    const CChart first = Prices(codes[0]);
    const CChart second = Prices(codes[1]);
    scratch.Write("data/daily/9990.dat", "");
    editor->Delete(Period(20261109, 20261111), Codes({codes[0], "9991"}));
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].title, "株価データの削除");
    EXPECT_EQ(host.jobs[0].mode, 1);
    EXPECT_EQ(host.jobs[0].dialog, IEditorHost::WorkerDialog::Mini);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "削除を完了しました");
    EXPECT_EQ(host.boxes[0].caption, "株価データの削除");
    EXPECT_FALSE(host.boxes[0].hasOwner);
    EXPECT_EQ(host.lastProgress.GetStatus(), "銘柄コード9991のデータを削除しました");
    EXPECT_EQ(host.lastProgress.current.load(), 2);
    EXPECT_FALSE(platform::fs::Exists(PricePath("9991")));
    const CChart cut = Prices(codes[0]);
    EXPECT_EQ(cut.size(), first.size() - 3);
    EXPECT_EQ(BarOn(cut, 20261110), nullptr);
    EXPECT_NE(BarOn(cut, 20261112), nullptr);

    // In latest-day mode the dates are ignored: only codes[1]'s last bar goes, and 9990's empty
    // file stays empty.
    editor->Delete(Period(20261109, 20261111, true), Codes({codes[1], "9990"}));
    const CChart shorter = Prices(codes[1]);
    ASSERT_EQ(shorter.size(), second.size() - 1);
    EXPECT_EQ(shorter.back().date.ToInt(), second[second.size() - 2].date.ToInt());
    EXPECT_EQ(platform::fs::FileSize(PricePath("9990")), 0);

    // Deleting every date leaves a zero-length file.
    editor->Delete(Period(19900101, 20301231), Codes({codes[1]}));
    EXPECT_EQ(platform::fs::FileSize(PricePath(codes[1])), 0);
    EXPECT_EQ(host.boxes.back().text, "削除を完了しました");
}

// Display, CSV export and quick files are handed to the host or the daily folder. The price editor
// reports a period and a quick DB, and does not allow selecting all listed brands.
TEST_F(PriceEditorTest, DisplayCsvAndQuickFilesGoToTheirOwners) {
    editor->Display();
    ASSERT_EQ(host.displays.size(), 1u);
    EXPECT_EQ(host.displays[0], IEditorHost::TableKind::Price);
    EXPECT_EQ(editor->GetFileFolder(), Daily());
    EXPECT_EQ(editor->GetDailyFolder(), Daily());
    EXPECT_TRUE(editor->HasPeriod());
    EXPECT_TRUE(editor->HasQuickDB());
    EXPECT_FALSE(editor->CanSelectAllListed());

    host.saveCsvPath = scratch.File("prices.csv");
    editor->ExportCsv(Period(19900101, 20301231), Codes({codes[0]}));
    EXPECT_NE(Bytes(host.saveCsvPath).find(codes[0] + ","), std::string::npos);

    // The quick file is removed first, so its return proves CreateQuickDB wrote it.
    ASSERT_TRUE(platform::fs::Remove(Daily() + "/quick2.dat"));
    editor->CreateQuickDB(Codes(codes));
    EXPECT_TRUE(platform::fs::Exists(Daily() + "/quick2.dat"));
    EXPECT_EQ(host.jobs.back().title, "クイックDBの作成");
    editor->AddQuickDB();
    EXPECT_EQ(host.jobs.back().title, "クイックDBの追加");
}

} // namespace
