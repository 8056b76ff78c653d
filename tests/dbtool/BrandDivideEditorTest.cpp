// The brand and split editors' jobs against a scripted market and a
// generated data folder: what they write, their messages and counts,
// failures and cancellation.
#include <gtest/gtest.h>

#include <map>

#include "EditorFixture.h"
#include "core/PrivateBrand.h"
#include "dbtool/BrandEditor.h"
#include "dbtool/DivideEditor.h"

namespace {

using Box = FakeEditorHost::Box;

// Reads a brand row straight from the database file, apart from the editor. GetBrand's result is
// ignored, so for a code without a row the tests compare the returned record's code with "" to
// show that no row was written.
CBrandRecord StoredBrand(const std::string& database, const std::string& code) {
    CRanzel3 db;
    CBrandRecord record;
    EXPECT_TRUE(db.OpenDatabase(database));
    db.GetBrand(code, record);
    return record;
}

// The open and the read are checked with EXPECT, not ASSERT, so a failure is recorded and the
// caller still gets whatever rows were read, possibly none.
std::vector<CDivideRow> StoredDivides(const std::string& database, const std::string& code) {
    CRanzel3 db;
    std::vector<CDivideRow> rows;
    EXPECT_TRUE(db.OpenDatabase(database));
    EXPECT_TRUE(db.GetDivides(code, rows));
    return rows;
}

// The date is a yyyymmdd integer. The code is left unset: rows handed to the fake market go under
// its map key, and rows put in the database get their code set by the caller first.
CDivideRow Split(int date, double ratio) {
    CDivideRow row;
    row.date = CDate(date);
    row.ratio = ratio;
    return row;
}

} // namespace

using BrandEditorTest = EditorFixture;
using DivideEditorTest = EditorFixture;

TEST_F(BrandEditorTest, DownloadWritesEachRequestedCodeWithALatestPriceOnceAndThePseudoBrands) {
    CBrandEditor editor(host, Market());
    editor.SetDataFolder(Data());
    market->lastPricesBatch = 2; // several existence calls, records kept between them
    for (const char* code : {"7001", "7002", "7003"})
        market->lastPrices[code] = FakeMarket::Bar(code, 20261130, 100);
    // A record for a code nobody asked for is passed over.
    market->lastPrices["7004"] = FakeMarket::Bar("7999", 20261130, 100);
    market->brands["7001"] = FakeMarket::Brand("7001", "甲");
    market->brands["7003"] = FakeMarket::Brand("7003", "丙");
    market->brands["7999"] = FakeMarket::Brand("7999", "外");
    // 7002 has a latest price but no brand row; 7005 has no latest price.
    market->brands["7005"] = FakeMarket::Brand("7005", "戊");

    // A pseudo-brand row that is missing comes back with every download.
    std::map<int, CPrivateBrandEntry> pseudo;
    CPrivateBrand::GetInstance().GetAll(pseudo);
    ASSERT_FALSE(pseudo.empty());
    const std::string pseudoCode = FormatText("%d", pseudo.begin()->first);
    {
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(Database()));
        ASSERT_TRUE(db.DeleteBrand(pseudoCode));
    }

    const CBrandList list = List({"7003", "7001", "7002", "7001", "7004", "7005"});
    editor.Download(CDownloadPeriod(), list);

    ASSERT_EQ(1u, host.jobs.size());
    EXPECT_EQ("", host.jobs[0].title);
    EXPECT_EQ(0, host.jobs[0].mode);
    EXPECT_EQ(IEditorHost::WorkerDialog::Cancellable, host.jobs[0].dialog);
    EXPECT_EQ("", host.jobs[0].error);
    // Trace of the list 7003, 7001, 7002, 7001, 7004, 7005. The first batch has prices for both
    // codes, so brands are asked for in code order: 7001, then 7003. The second batch asks only
    // for 7002, because 7001 was already fetched. The third batch brings no brand call: 7004's
    // record carries code 7999, and 7005 has no price.
    EXPECT_EQ((std::vector<std::string>{"LastPrices 0", "Brand 7001", "Brand 7003", "LastPrices 2",
                                        "Brand 7002", "LastPrices 4"}),
              market->calls);
    EXPECT_EQ("甲", StoredBrand(Database(), "7001").name);
    EXPECT_EQ("丙", StoredBrand(Database(), "7003").name);
    EXPECT_EQ(2, StoredBrand(Database(), "7003").lending);
    // 7005 had a brand row but no latest price. 7999's price came only under another requested
    // code. So neither is stored.
    EXPECT_EQ("", StoredBrand(Database(), "7005").code);
    EXPECT_EQ("", StoredBrand(Database(), "7999").code);
    const CBrandRecord restored = StoredBrand(Database(), pseudoCode);
    EXPECT_EQ(pseudo.begin()->second.name, restored.name);
    EXPECT_EQ(1, restored.tradeUnit);
    // The last request was the latest price of 7004, which added no row.
    EXPECT_EQ("銘柄コード7004のデータをダウンロードしています", host.lastProgress.GetStatus());
    // The total counts every list entry, the duplicate 7001 included. The current count is only
    // checked to lie in range.
    EXPECT_EQ(6, host.lastProgress.total.load());
    EXPECT_LE(host.lastProgress.current.load(), 6);
    EXPECT_GE(host.lastProgress.current.load(), 0);
}

TEST_F(BrandEditorTest, DownloadFailuresStopWithTheirTextsAndKeepWhatWasWritten) {
    struct Case {
        const char* name;
        int lastPricesResult;
        int brandResult; // for 7002
        const char* error;
    };
    // The cases share the fixture's market and database, so their order matters. The first case
    // fails at the existence check and writes nothing. That leaves 7001 empty for that case, and
    // lets the second case write its own name.
    const Case cases[] = {
        {"existence check", -404, 0,
         "ダウンロード(銘柄存在チェック)に失敗したので処理を中断します。\n\nerror -404"},
        {"brand row", 0, -10000,
         "ダウンロード(銘柄コード:7002)に失敗したので処理を中断します。\n\nerror -10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEditorHost caseHost;
        CBrandEditor editor(caseHost, Market());
        editor.SetDataFolder(Data());
        for (const char* code : {"7001", "7002"}) {
            market->lastPrices[code] = FakeMarket::Bar(code, 20261130, 100);
            market->brands[code] = FakeMarket::Brand(code, c.name);
        }
        // Both results are set in every case, so a value from the case before never carries over.
        market->lastPricesResult = c.lastPricesResult;
        market->brandResults["7002"] = c.brandResult;
        editor.Download(CDownloadPeriod(), List({"7001", "7002"}));
        ASSERT_EQ(1u, caseHost.jobs.size());
        EXPECT_EQ(c.error, caseHost.jobs[0].error);
        // If the existence check fails, nothing is written. If only 7002's brand call fails, the
        // 7001 row written before it keeps this case's name.
        EXPECT_EQ(c.lastPricesResult < 0 ? "" : c.name, StoredBrand(Database(), "7001").name);
    }

    FakeEditorHost noDatabase;
    CBrandEditor editor(noDatabase, Market());
    // A folder with no database fails before any market call. That is why the job's error is the
    // connection text.
    editor.SetDataFolder(scratch.File("missing"));
    editor.Download(CDownloadPeriod(), List({"7001"}));
    ASSERT_EQ(1u, noDatabase.jobs.size());
    EXPECT_EQ("データベースへの接続ができませんでした", noDatabase.jobs[0].error);
    EXPECT_TRUE(market->calls.empty());
}

TEST_F(BrandEditorTest, AFailedWriteNamesTheCodeAndTheDatabaseError) {
    CBrandEditor editor(host, Market());
    editor.SetDataFolder(Data());
    market->lastPrices["7001"] = FakeMarket::Bar("7001", 20261130, 100);
    market->brands["7001"] = FakeMarket::Brand("7001", "甲");
    {
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(Database()));
        // With the table gone, the market calls succeed but the write fails. Only the prefix is
        // compared; the text after it comes from the database and is checked only to be non-empty.
        ASSERT_TRUE(db.Execute("DROP TABLE 銘柄"));
    }
    editor.Download(CDownloadPeriod(), List({"7001"}));
    ASSERT_EQ(1u, host.jobs.size());
    const std::string prefix =
        "銘柄コード7001の情報のデータベースへの上書きに失敗したので処理を中断します\n\n";
    EXPECT_EQ(prefix, host.jobs[0].error.substr(0, prefix.size()));
    EXPECT_GT(host.jobs[0].error.size(), prefix.size());
}

TEST_F(BrandEditorTest, CancelKeepsTheRowsWrittenAndAnEmptyListEndsAtOnce) {
    CBrandEditor editor(host, Market());
    editor.SetDataFolder(Data());
    for (const char* code : {"7001", "7002", "7003"}) {
        market->lastPrices[code] = FakeMarket::Bar(code, 20261130, 100);
        market->brands[code] = FakeMarket::Brand(code, "新");
    }
    market->onCall = [this](const std::string& call) {
        if (call == "Brand 7002") host.lastProgress.cancel = true;
    };
    editor.Download(CDownloadPeriod(), List({"7001", "7002", "7003"}));
    ASSERT_EQ(1u, host.jobs.size());
    EXPECT_EQ("", host.jobs[0].error);
    EXPECT_EQ("新", StoredBrand(Database(), "7001").name);
    EXPECT_EQ("新", StoredBrand(Database(), "7002").name); // the record in hand is finished
    EXPECT_EQ("", StoredBrand(Database(), "7003").code);

    market->calls.clear();
    // An empty list still runs one job. It sets the total to 0 and makes no market call.
    editor.Download(CDownloadPeriod(), CBrandList());
    ASSERT_EQ(2u, host.jobs.size());
    EXPECT_EQ("", host.jobs[1].error);
    EXPECT_EQ(0, host.lastProgress.total.load());
    EXPECT_TRUE(market->calls.empty());
}

TEST_F(BrandEditorTest, DeleteCountsTheDeletionsAndDisplayGoesToTheHost) {
    CBrandEditor editor(host, Market());
    const std::vector<std::string> codes = ListedCodes();
    ASSERT_GE(codes.size(), 2u);
    // Against a missing folder, the first Delete reports the connection failure in a box. The
    // second Delete, on the real data, reports the count of two.
    editor.SetDataFolder(scratch.File("missing"));
    editor.Delete(CDownloadPeriod(), List({codes[0].c_str()}));
    editor.SetDataFolder(Data());
    editor.Delete(CDownloadPeriod(), List({codes[0].c_str(), codes[1].c_str()}));
    ASSERT_EQ(2u, host.boxes.size());
    EXPECT_EQ("データベースへの接続ができませんでした", host.boxes[0].text);
    EXPECT_EQ("2個の銘柄データを削除しました", host.boxes[1].text);
    for (const Box& box : host.boxes) {
        EXPECT_EQ("削除", box.caption);
        // Every Delete box is shown with no owner window and the same caption.
        EXPECT_FALSE(box.hasOwner);
    }
    EXPECT_EQ("", StoredBrand(Database(), codes[0]).code);
    EXPECT_EQ(codes[2 % codes.size()], StoredBrand(Database(), codes[2 % codes.size()]).code);

    editor.Display();
    // Display makes exactly one request of the host, for the brand table.
    EXPECT_EQ(std::vector<IEditorHost::TableKind>{IEditorHost::TableKind::Brand}, host.displays);
    EXPECT_FALSE(editor.HasPeriod());
    EXPECT_FALSE(editor.HasQuickDB());
    EXPECT_TRUE(editor.CanSelectAllListed());
}

TEST(BrandEditorOrderTest, CodesCompareAsUnsignedBytesThenByLength) {
    auto less = [](const char* a, const char* b) {
        CWebPriceRecord x;
        CWebPriceRecord y;
        x.code = a;
        y.code = b;
        return CBrandEditor::LessByCode(x, y);
    };
    // A code that is a prefix of another sorts first.
    EXPECT_TRUE(less("130", "1301"));
    EXPECT_FALSE(less("1301", "130"));
    EXPECT_TRUE(less("1301", "130A"));
    // LessByCode compares bytes as unsigned, so 0x82 is above any ASCII digit. Compared as a
    // signed char, it would be negative and sort first.
    EXPECT_TRUE(less("9999", "\x82\xa0")); // a CP932 lead byte sorts after ASCII
    EXPECT_FALSE(less("1301", "1301"));
}

TEST_F(DivideEditorTest, DownloadWritesEverySplitAndUpdatesAChangedRatio) {
    CDivideEditor editor(host, Market());
    editor.SetDataFolder(Data());
    market->divides["7001"] = {Split(20200401, 2), Split(20230701, 3)};
    market->divides["7002"] = {};
    {
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(Database()));
        CDivideRow old = Split(20230701, 5);
        old.code = "7001";
        ASSERT_TRUE(db.PutDivide(old));
    }
    editor.Download(CDownloadPeriod(), List({"7001", "7002"}));
    ASSERT_EQ(1u, host.jobs.size());
    EXPECT_EQ("", host.jobs[0].error);
    EXPECT_EQ(IEditorHost::WorkerDialog::Cancellable, host.jobs[0].dialog);
    const std::vector<CDivideRow> rows = StoredDivides(Database(), "7001");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(20200401, rows[0].date.ToInt());
    EXPECT_EQ(2, rows[0].ratio);
    EXPECT_EQ(3, rows[1].ratio);
    EXPECT_EQ("7001", rows[1].code);
    // 7002 has no splits but still counts as a brand done, so both current and total are 2.
    EXPECT_EQ(2, host.lastProgress.current.load());
    EXPECT_EQ(2, host.lastProgress.total.load());
    EXPECT_EQ("2個めの銘柄の分割データをDBに書き込みました", host.lastProgress.GetStatus());
}

TEST_F(DivideEditorTest, FailuresAndCancelStopTheJobAndKeepTheRowsWritten) {
    CDivideEditor editor(host, Market());
    editor.SetDataFolder(Data());
    market->divides["7001"] = {Split(20200401, 2)};
    market->divides["7002"] = {Split(20210401, 2)};
    market->divides["7003"] = {Split(20220401, 2)};
    market->divideResults["7003"] = -503;
    market->errorTexts[-503] = "サーバーが応答しません";

    // Cancelled while the second brand is asked for: it is finished first.
    market->onCall = [this](const std::string& call) {
        if (call == "Divide 7002") host.lastProgress.cancel = true;
    };
    editor.Download(CDownloadPeriod(), List({"7001", "7002", "7003"}));
    EXPECT_EQ("", host.jobs.back().error);
    EXPECT_EQ(1u, StoredDivides(Database(), "7002").size());
    EXPECT_EQ((std::vector<std::string>{"Divide 7001", "Divide 7002"}), market->calls);

    market->onCall = nullptr;
    editor.Download(CDownloadPeriod(), List({"7003"}));
    EXPECT_EQ("ダウンロードに失敗したので処理を中断します。\n\nサーバーが応答しません",
              host.jobs.back().error);

    {
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(Database()));
        ASSERT_TRUE(db.Execute("DROP TABLE 分割"));
    }
    // With the split table dropped, the write of 7001's rows fails after the market answers. Only
    // the error's prefix is fixed.
    editor.Download(CDownloadPeriod(), List({"7001"}));
    const std::string prefix =
        "銘柄コード7001の分割情報のDBへの書き込みに失敗したので処理を中断します\n";
    EXPECT_EQ(prefix, host.jobs.back().error.substr(0, prefix.size()));
}

TEST_F(DivideEditorTest, DeleteCountsTheBrandsAndDisplayGoesToTheHost) {
    CDivideEditor editor(host, Market());
    editor.SetDataFolder(Data());
    {
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(Database()));
        CDivideRow row = Split(20200401, 2);
        row.code = "7001";
        ASSERT_TRUE(db.PutDivide(row));
    }
    // Only 7001 had split rows, yet the message counts both codes asked for.
    editor.Delete(CDownloadPeriod(), List({"7001", "7002"}));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ("2銘柄の分割データを削除しました", host.boxes[0].text);
    EXPECT_EQ("削除", host.boxes[0].caption);
    EXPECT_TRUE(StoredDivides(Database(), "7001").empty());
    editor.Display();
    EXPECT_EQ(std::vector<IEditorHost::TableKind>{IEditorHost::TableKind::Divide}, host.displays);
    // Unlike the brand editor, the split editor does not offer to select every listed code.
    EXPECT_FALSE(editor.CanSelectAllListed());
}
