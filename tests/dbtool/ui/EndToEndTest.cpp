// The database tool end to end on a temporary folder: the real table editors
// (over a scripted market facade) driven through the main dialog, its
// progress and display dialogs, file choosers and captured boxes.
#include "TestEditors.h"

#include "dbtool/BrandEditor.h"
#include "dbtool/DivideEditor.h"
#include "dbtool/QuickDBCreator2.h"
#include "dbtool/TableDispDlg.h"
#include "dbtool/TableRowsView.h"
#include "dbtool/WorkerDlg.h"

#include "core/PrivateBrand.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"

#include "../../library/ScratchFolder.h"
#include "../FakeMarket.h"
#include "tools/samplegen/SampleData.h"

#include <gtest/gtest.h>

namespace {

using D = CMainDlg;

// The editors as the program makes them, each over its own scripted facade.
class RealEditors {
public:
    CMainDlg::EditorSource Source() {
        return [this](CMainDlg::Table table, IEditorHost& host) -> CTableEditor& {
            if (!brand) {
                auto brandMarket = std::make_unique<FakeMarket>();
                brandMarkets = brandMarket.get();
                brand = std::make_unique<CBrandEditor>(host, std::move(brandMarket));
                auto divideMarket = std::make_unique<FakeMarket>();
                divideMarkets = divideMarket.get();
                divide = std::make_unique<CDivideEditor>(host, std::move(divideMarket));
                others.Source()(table, host);
                Script();
            }
            switch (table) {
            case CMainDlg::kBrandTable:
                return *brand;
            case CMainDlg::kDivideTable:
                return *divide;
            default:
                return others.Get(table);
            }
        };
    }

    std::unique_ptr<CBrandEditor> brand;
    std::unique_ptr<CDivideEditor> divide;
    FakeMarket* brandMarkets = nullptr;
    FakeMarket* divideMarkets = nullptr;
    TestEditors others;

private:
    void Script() {
        for (const char* code : {"1301", "7203"}) {
            CBrandRecord record;
            record.code = code;
            record.category = 1;
            record.market = "東証P";
            record.name = std::string("銘柄") + code;
            record.tradeUnit = 100;
            brandMarkets->brands[code] = record;
            brandMarkets->lastPrices[code] = FakeMarket::Bar(code, 20261130, 1000);
        }
        divideMarkets->divides["7203"] = {CDivideRow{"", CDate(20210928), 5}};
    }
};

std::vector<std::string> Texts(const CapturedBoxes& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes.boxes)
        texts.push_back(box.text);
    return texts;
}

// Presses 開始 in the progress dialog that the next command opens and lets
// it run to its end.
void StartNextJob() {
    wxTheApp->CallAfter([] {
        wxDialog* progress = ShownModal();
        ASSERT_NE(progress, nullptr);
        Click(progress, CWorkerDlg::kIdStart);
        EXPECT_TRUE(PumpUntil([&] { return !progress->IsModal(); }));
    });
}

TEST(EndToEndTest, CreateDownloadShowExportDeleteImport) {
    CapturedBoxes boxes(platform::ui::kAnswerYes);
    ScratchFolder scratch;
    const std::string folder = scratch.File("data folder");
    RealEditors editors;
    CMainDlg dialog(nullptr, folder, 20, editors.Source());
    const std::string csv = scratch.File("brands.csv");
    dialog.SetFileChooser([&](CMainDlg::FileChoice) { return String(csv); });
    long shownRows = -1;
    std::string secondRowCode;
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Click(&dialog, D::kIdNewDatabase);
                 Choose(&dialog, D::kIdTypedCodes);
                 Type(&dialog, D::kIdCodesEdit, "7203, 1301 7203");
                 StartNextJob();
                 Click(&dialog, D::kIdDownload);
                 wxTheApp->CallAfter([&] {
                     wxDialog* display = ShownModal();
                     auto* list =
                         static_cast<wxListCtrl*>(display->FindWindow(CBrandDispDlg::kIdList));
                     shownRows = list->GetItemCount();
                     for (long row = 0; row < shownRows; ++row)
                         if (list->GetItemText(row, 1) == "7203")
                             secondRowCode = platform::ui::FromWx(list->GetItemText(row, 5));
                     Click(display, wxID_OK);
                 });
                 Click(&dialog, D::kIdDisplay);
                 Click(&dialog, D::kIdExportCsv);
                 Click(&dialog, D::kIdDelete);
                 Click(&dialog, D::kIdImportCsv);
                 // Splits of 7203 downloaded under the progress dialog.
                 Choose(&dialog, D::kIdDivideTable);
                 StartNextJob();
                 Click(&dialog, D::kIdDownload);
                 Click(&dialog, D::kIdExit);
             });
    const std::vector<std::string> expected = {
        "フォルダは存在しません。作成しますか？",
        "DBを新規作成しました",
        "ダウンロードまたは処理を完了しました",
        "エクスポートしました",
        "3個の銘柄データを削除しました", // 7203 is listed twice
        "インポートに成功しました",
        "ダウンロードまたは処理を完了しました"};
    EXPECT_EQ(Texts(boxes), expected);
    std::map<int, CPrivateBrandEntry> pseudo;
    CPrivateBrand::GetInstance().GetAll(pseudo);
    EXPECT_EQ(shownRows, static_cast<long>(pseudo.size() + 2));
    EXPECT_EQ(secondRowCode, "銘柄7203");
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(folder + "/stock.mdb"));
    EXPECT_EQ(db.GetName("1301"), "銘柄1301") << "imported back";
    std::vector<CDivideRow> splits;
    ASSERT_TRUE(db.GetDivides("7203", splits));
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0].date.ToInt(), 20210928);
}

// The quick-file builder's load job runs under the mini progress dialog with
// the main dialog as its host; the file is written after it closes.
TEST(EndToEndTest, QuickFileBuiltUnderTheMiniDialog) {
    CapturedBoxes boxes;
    ScratchFolder scratch;
    const std::string folder = scratch.File("data");
    SampleDataOptions options;
    options.brands = 6;
    options.years = 2;
    ASSERT_TRUE(WriteSampleDataFolder(folder, options));
    ASSERT_TRUE(platform::fs::Remove(folder + "/daily/quick2.dat"));
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(folder + "/stock.mdb"));
    StringList codes;
    ASSERT_TRUE(db.GetCodesFrom("1300", codes));
    CBrandList brands;
    for (const String& code : codes)
        brands.Add(code);
    RealEditors editors;
    CMainDlg dialog(nullptr, folder, 20, editors.Source());
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 CQuickDBCreator2 creator(dialog, folder, 20);
                 creator.RunCreate(brands);
                 Click(&dialog, D::kIdExit);
             });
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"クイックDBを作成しました"});
    std::set<String> written;
    ASSERT_TRUE(CQuickDB2::ReadHeader(folder + "/daily/quick2.dat", nullptr, nullptr, &written));
    EXPECT_EQ(written.size(), codes.size());
}

} // namespace
