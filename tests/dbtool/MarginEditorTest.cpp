// The margin editor's download and deletion against a scripted facade and a
// generated data folder.
#include "dbtool/MarginEditor.h"

#include "EditorDataFolder.h"

#include <memory>

namespace {

class MarginEditorTest : public EditorDataFolder {
protected:
    void SetUp() override {
        EditorDataFolder::SetUp();
        // The editor is built over the fixture's host and facade, then pointed at the generated
        // folder; every test below relies on both steps having run.
        editor = std::make_unique<CMarginEditor>(host, Market());
        editor->SetDataFolder(Data());
    }

    // Gives the error text of the newest job, or an empty String when no job ran, so a refusal
    // made before any job also reads as no error.
    String Error() const { return host.jobs.empty() ? String() : String(host.jobs.back().error); }

    std::unique_ptr<CMarginEditor> editor;
};

// The third Period argument selects latest-day-only mode, which margins refuse with an ownerless
// box before a job starts, so host.jobs stays empty.
TEST_F(MarginEditorTest, LatestDayOnlyIsRefusedBeforeAnyJob) {
    editor->Download(Period(20261116, 20261120, true), Codes({codes[0]}));
    EXPECT_TRUE(host.jobs.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "信用残データの直近日のみダウンロードはできません(期間指定をしてください)");
    EXPECT_EQ(host.boxes[0].caption, "信用残データのダウンロード");
    EXPECT_FALSE(host.boxes[0].hasOwner);
}

// The facade answers for codes[0] with one balance after the stored ones, one on the last stored
// date and one a day before the first stored date. The editor merges by date, so the file gains
// two entries and the stored date takes the new values.
TEST_F(MarginEditorTest, DownloadMergesByDateAndCreatesMissingFiles) {
    const CMargin before = Margins(codes[0]);
    ASSERT_GE(before.size(), 2u);
    const int stored = before.back().date.ToInt();
    const int older = before.front().date.MinusDays(1).ToInt();
    market->margins[codes[0]] = {FakeMarket::Balance(20261120, 30, 40),
                                 FakeMarket::Balance(stored, 10, 20),
                                 FakeMarket::Balance(older, 1, 2)};
    market->margins["9990"] = {FakeMarket::Balance(20261120, 5, 6)};
    const std::string untouched = Bytes(MarginPath(codes[1]));
    market->daysPerCall = 3;
    ASSERT_FALSE(platform::fs::Exists(MarginPath("9990")));
    editor->Download(Period(older, 20261120), Codes({codes[0], codes[1], "9990", "9991"}));

    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].dialog, IEditorHost::WorkerDialog::Cancellable);
    EXPECT_EQ(Error(), "");
    // Progress counts every calendar day of the period for each of the four codes, including 9991,
    // which has no data. For example, if older were 20261101, days would be 20 and both totals 80.
    const int days = CDate(20261120).DiffDays(CDate(older)) + 1;
    EXPECT_EQ(host.lastProgress.total.load(), days * 4);
    EXPECT_EQ(host.lastProgress.current.load(), days * 4);
    // The status names the last code in the list, even though that code produced nothing.
    EXPECT_EQ(host.lastProgress.GetStatus(),
              "銘柄コード9991の2026/11/20までの信用残データをダウンロードしました");

    const CMargin after = Margins(codes[0]);
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after.front().date.ToInt(), older);
    EXPECT_EQ(after.front().buy, 1);
    EXPECT_EQ(after[after.size() - 2].date.ToInt(), stored);
    EXPECT_EQ(after[after.size() - 2].buy, 10);
    EXPECT_EQ(after[after.size() - 2].sell, 20);
    EXPECT_EQ(after.back().date.ToInt(), 20261120);
    // The older balance went in front, so the first stored entry now sits one place later,
    // unchanged.
    EXPECT_EQ(after[1].buy, before[0].buy);
    // codes[1] has no balances in the facade, so its file keeps every byte. 9990 gets a new file,
    // and 9991 gets none.
    EXPECT_EQ(Bytes(MarginPath(codes[1])), untouched);
    ASSERT_EQ(Margins("9990").size(), 1u);
    EXPECT_FALSE(platform::fs::Exists(MarginPath("9991")));
}

// The call hook raises cancel as soon as the facade is asked about codes[1]. codes[0], already
// finished, keeps its new entry, and codes[1]'s file is left byte for byte.
TEST_F(MarginEditorTest, CancelAndFailuresLeaveFilesWhole) {
    const std::string second = Bytes(MarginPath(codes[1]));
    for (int i = 0; i < 2; ++i)
        market->margins[codes[i]] = {FakeMarket::Balance(20261120, 7, 8)};
    market->daysPerCall = 2;
    market->onCall = [&](const std::string& call) {
        if (call.find(" " + codes[1] + " ") != std::string::npos) host.lastProgress.cancel = true;
    };
    editor->Download(Period(20261116, 20261120), Codes({codes[0], codes[1]}));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Margins(codes[0]).back().date.ToInt(), 20261120);
    EXPECT_EQ(Bytes(MarginPath(codes[1])), second);
    market->onCall = nullptr;

    // A negative facade result ends the job, and the number appears in the error text.
    market->marginResults[codes[1]] = -10000;
    editor->Download(Period(20261116, 20261120), Codes({codes[1]}));
    EXPECT_EQ(Error(), "ダウンロードに失敗したので処理を中断します。\n\nerror -10000");
    market->marginResults.clear();

    // A 48-byte prefix (20 * 2 + 8) of the file stands in for one the editor cannot read. The job
    // must stop and leave exactly these bytes.
    const std::string cut = second.substr(0, 20 * 2 + 8);
    scratch.Write("data/margin/mg" + codes[1] + ".dat", cut);
    editor->Download(Period(20261116, 20261120), Codes({codes[1]}));
    EXPECT_EQ(Error(), FormatText("銘柄コード%sのDBの読み出しに失敗したので処理を中断します",
                                  codes[1].c_str()));
    EXPECT_EQ(Bytes(MarginPath(codes[1])), cut);

    // An empty brand list ends with an error before any progress total is set.
    editor->Download(Period(20261116, 20261120), CBrandList());
    EXPECT_EQ(Error(), "ダウンロード対象銘柄がひとつも存在しません");
    EXPECT_EQ(host.lastProgress.total.load(), 0);
}

TEST_F(MarginEditorTest, DeleteRemovesThePeriodOrTheLastEntry) {
    const CMargin first = Margins(codes[0]);
    const CMargin second = Margins(codes[1]);
    ASSERT_GE(first.size(), 3u);
    // Deleting keeps the editor's own copies; only the arguments count.
    const CDate from = first[1].date;
    const CDate to = first[2].date;
    scratch.Write("data/margin/mg9990.dat", "");
    // The range from the second to the third stored date removes two entries. 9991 has no file,
    // and none is created.
    editor->Delete({from, to, false}, Codes({codes[0], "9991"}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_TRUE(host.jobs.empty());
    EXPECT_EQ(host.boxes[0].text, "削除しました");
    EXPECT_EQ(host.boxes[0].caption, "信用残データの削除");
    EXPECT_FALSE(host.boxes[0].hasOwner);
    const CMargin cut = Margins(codes[0]);
    ASSERT_EQ(cut.size(), first.size() - 2);
    EXPECT_EQ(cut[1].date.ToInt(), first[3].date.ToInt());
    EXPECT_FALSE(platform::fs::Exists(MarginPath("9991")));

    // In latest-day mode only the last entry goes, whatever the dates. 9990's empty file stays
    // empty rather than failing.
    editor->Delete(Period(20261116, 20261116, true), Codes({codes[1], "9990"}));
    EXPECT_EQ(Margins(codes[1]).size(), second.size() - 1);
    EXPECT_EQ(platform::fs::FileSize(MarginPath("9990")), 0);

    // Deleting every date leaves a zero-length file in place rather than removing it.
    editor->Delete(Period(19900101, 20301231), Codes({codes[1]}));
    EXPECT_EQ(platform::fs::FileSize(MarginPath(codes[1])), 0);

    // Codes that have no file still end with the same completion box.
    editor->Delete(Period(19900101, 20301231), Codes({"9991", "9992"}));
    EXPECT_EQ(host.boxes.back().text, "削除しました");
}

TEST_F(MarginEditorTest, DisplayCsvAndQuickFilesGoToTheirOwners) {
    editor->Display();
    ASSERT_EQ(host.displays.size(), 1u);
    EXPECT_EQ(host.displays[0], IEditorHost::TableKind::Margin);
    EXPECT_EQ(editor->GetFileFolder(), MarginFolder());
    EXPECT_EQ(editor->GetMarginFolder(), MarginFolder());

    host.saveCsvPath = scratch.File("margins.csv");
    editor->ExportCsv(Period(19900101, 20301231), Codes({codes[0]}));
    EXPECT_NE(Bytes(host.saveCsvPath).find(codes[0] + ","), std::string::npos);

    // The quick file is removed first, so its existence afterwards proves that CreateQuickDB wrote
    // it.
    ASSERT_TRUE(platform::fs::Remove(MarginFolder() + "/quickmg2.dat"));
    editor->CreateQuickDB(Codes(codes));
    EXPECT_TRUE(platform::fs::Exists(MarginFolder() + "/quickmg2.dat"));
    EXPECT_EQ(host.jobs.back().title, "クイックDB(信用残)の作成");
    editor->AddQuickDB();
    EXPECT_EQ(host.jobs.back().title, "クイックDB(信用残)の追加");
}

} // namespace
