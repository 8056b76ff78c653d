// The display dialogs on a sample data folder: the virtual list's columns and
// rows as drawn, the code field, and the boxes of failures.
#include "TestEditors.h"

#include "dbtool/TableDispDlg.h"
#include "dbtool/TableRowsView.h"
#include "tools/samplegen/SampleData.h"

#include "core/Ranzel3.h"

#include "../../library/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// The fixture writes one sample data folder for the whole suite and every test reads it, so the
// row counts the tests expect come from these generated files rather than from anything a test
// creates itself.
class TableDispDlgTest : public ::testing::Test {
protected:
    // Runs once before the first test: eight brands over one year go into the scratch folder's
    // "data" subfolder, and the result is kept in s_written instead of failing here.
    static void SetUpTestSuite() {
        s_scratch = new ScratchFolder;
        SampleDataOptions options;
        options.brands = 8;
        options.years = 1;
        s_written = WriteSampleDataFolder(Folder(), options);
    }
    static void TearDownTestSuite() { delete s_scratch; }
    // An ASSERT in SetUp ends each test at once when the folder was not written, so no test reads
    // a partial folder.
    void SetUp() override { ASSERT_TRUE(s_written); }

    static std::string Folder() { return s_scratch->File("data"); }
    static std::string Database() { return Folder() + "/stock.mdb"; }
    // Reads the text the virtual list supplies for that row and column, as a std::string so it
    // compares directly with record fields.
    static std::string Cell(wxListCtrl* list, long row, int column) {
        return platform::ui::FromWx(list->GetItemText(row, column));
    }
    // Only the text mask is set, so GetColumn fills in just the column's label.
    static std::string Header(wxListCtrl* list, int column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, item);
        return platform::ui::FromWx(item.GetText());
    }

    static inline ScratchFolder* s_scratch = nullptr;
    static inline bool s_written = false;
};

// The dialog is checked against the database read directly: the row count equals the brand count,
// column 0 holds a 1-based row number, column 1 the code and column 5 the name, and there is no
// code field.
TEST_F(TableDispDlgTest, BrandTableShowsEveryRow) {
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(Database()));
    std::vector<CBrandRecord> brands;
    ASSERT_TRUE(db.GetAllBrands(brands));
    CBrandDispDlg dialog(nullptr, Database());
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 EXPECT_EQ(platform::ui::FromWx(dialog.GetTitle()), "銘柄データの表示");
                 auto* list = static_cast<wxListCtrl*>(dialog.FindWindow(CBrandDispDlg::kIdList));
                 ASSERT_NE(list, nullptr);
                 EXPECT_TRUE(list->HasFlag(wxLC_VIRTUAL));
                 EXPECT_EQ(list->GetColumnCount(), 12);
                 EXPECT_EQ(Header(list, 5), "名称");
                 ASSERT_EQ(list->GetItemCount(), static_cast<int>(brands.size()));
                 EXPECT_EQ(Cell(list, 0, 0), "1");
                 EXPECT_EQ(Cell(list, 0, 1), brands[0].code);
                 EXPECT_EQ(Cell(list, 0, 5), brands[0].name);
                 EXPECT_EQ(dialog.FindWindow(CTableDispDlg::kIdCode), nullptr);
                 Click(&dialog, wxID_OK);
             });
}

// The path lies in an empty scratch folder, so opening fails; the dialog must close on its own
// within PumpUntil's default 10 seconds, leaving exactly one box with an empty caption.
TEST_F(TableDispDlgTest, BrandTableThatCannotOpenIsReportedAndTheDialogCloses) {
    CapturedBoxes boxes;
    ScratchFolder empty;
    CBrandDispDlg dialog(nullptr, empty.File("stock.mdb"));
    RunModal([&] { return dialog.DoModal(); },
             [&] { EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); })); });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "データベースを開くことができませんでした");
    EXPECT_EQ(boxes.boxes[0].caption, "");
}

TEST_F(TableDispDlgTest, PriceAndMarginShowTheTypedCode) {
    CapturedBoxes boxes;
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(Database()));
    StringList codes;
    // Codes from "1300" on are scanned and the last one with a margin file is kept, so the same
    // code has data in both dialogs.
    ASSERT_TRUE(db.GetCodesFrom("1300", codes));
    String code;
    for (const String& c : codes)
        if (platform::fs::Exists(Folder() + "/margin/mg" + c + ".dat")) code = c;
    ASSERT_FALSE(code.empty());

    CPriceDispDlg prices(nullptr, Database(), Folder() + "/daily");
    RunModal([&] { return prices.DoModal(); },
             [&] {
                 auto* list = static_cast<wxListCtrl*>(prices.FindWindow(CPriceDispDlg::kIdList));
                 // Clicking show with the code field still blank raises the first box and leaves
                 // the list at zero rows.
                 EXPECT_EQ(list->GetItemCount(), 0) << "empty until 表示";
                 Click(&prices, CTableDispDlg::kIdShow);
                 EXPECT_EQ(list->GetItemCount(), 0);
                 Type(&prices, CTableDispDlg::kIdCode, code);
                 Click(&prices, CTableDispDlg::kIdShow);
                 const int rows = list->GetItemCount();
                 EXPECT_GT(rows, 200);
                 EXPECT_EQ(Cell(list, 0, 0), code);
                 EXPECT_EQ(Cell(list, 0, 1), db.GetName(code));
                 EXPECT_EQ(Header(list, 7), "出来高");
                 // A code without a file: the box, and the rows stay.
                 Type(&prices, CTableDispDlg::kIdCode, "0000");
                 Click(&prices, CTableDispDlg::kIdShow);
                 EXPECT_EQ(list->GetItemCount(), rows);
                 Click(&prices, wxID_OK);
             });
    CMarginDispDlg margins(nullptr, Database(), Folder() + "/margin");
    RunModal([&] { return margins.DoModal(); },
             [&] {
                 EXPECT_EQ(platform::ui::FromWx(margins.GetTitle()), "信用残データの表示");
                 Type(&margins, CTableDispDlg::kIdCode, code);
                 Click(&margins, CTableDispDlg::kIdShow);
                 auto* list = static_cast<wxListCtrl*>(margins.FindWindow(CMarginDispDlg::kIdList));
                 EXPECT_GT(list->GetItemCount(), 40);
                 EXPECT_EQ(Header(list, 3), "買い残");
                 Click(&margins, wxID_OK);
             });
    // Two boxes in order: the blank code on the price dialog, then the missing data for "0000";
    // the margin dialog adds none.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "銘柄コードを正しく入力してください");
    EXPECT_EQ(boxes.boxes[1].text,
              "DBの読み出しに失敗したか指定された銘柄の株価データは存在しません");
}

// No cell is cut: every column is as wide as its widest cell drawn with the
// list's font (the list leaves 8 pixels beside the text before it writes
// "..."), and never narrower than the table's own width. An index's prices
// and volumes and the brand table's market and business names need more.
TEST_F(TableDispDlgTest, ColumnsAreAsWideAsTheirWidestCell) {
    // For each column the required width is the larger of the table's declared width scaled by
    // FromDIP and every cell's text width plus 8; for example, 60 DIP at a scale of 2 gives 120,
    // and a 130-pixel cell raises that to 138. The cast assumes each dialog passed in derives from
    // CTableDispDlg.
    const auto expectWhole = [](wxDialog& dialog, int listId, const char* what) {
        auto* list = static_cast<CTableRowsView*>(dialog.FindWindow(listId));
        ASSERT_GT(list->GetItemCount(), 0) << what;
        const auto& columns = static_cast<CTableDispDlg&>(dialog).GetTable().GetColumns();
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            int widest = list->FromDIP(columns[c].width);
            for (long r = 0; r < list->GetItemCount(); ++r)
                widest = std::max(widest, list->GetTextExtent(list->GetItemText(r, c)).x + 8);
            EXPECT_GE(list->GetColumnWidth(c), widest) << what << " column " << c;
        }
        // The dialog grew to show them all.
        EXPECT_GE(list->GetClientSize().x, list->GetColumnsWidth()) << what;
    };
    CBrandDispDlg brands(nullptr, Database());
    RunModal([&] { return brands.DoModal(); },
             [&] {
                 expectWhole(brands, CBrandDispDlg::kIdList, "brands");
                 Click(&brands, wxID_OK);
             });
    CPriceDispDlg prices(nullptr, Database(), Folder() + "/daily");
    RunModal([&] { return prices.DoModal(); },
             [&] {
                 // Code "1001" is the index this test names, whose prices and volumes the comment
                 // above says need wider columns.
                 Type(&prices, CTableDispDlg::kIdCode, "1001");
                 Click(&prices, CTableDispDlg::kIdShow);
                 expectWhole(prices, CPriceDispDlg::kIdList, "index prices");
                 Click(&prices, wxID_OK);
             });
}

// Clicking Display starts a nested modal loop, so the CallAfter must be queued before that click.
// It runs inside the loop, reads the shown dialog's title and closes it, which lets the click
// return so Exit can follow.
TEST_F(TableDispDlgTest, MainDialogDisplayOpensTheChosenTable) {
    TestEditors editors;
    CMainDlg dialog(nullptr, Folder(), 20, editors.Source());
    std::string caption;
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Choose(&dialog, CMainDlg::kIdDivideTable);
                 wxTheApp->CallAfter([&] {
                     wxDialog* display = ShownModal();
                     caption = platform::ui::FromWx(display->GetTitle());
                     Click(display, wxID_OK);
                 });
                 Click(&dialog, CMainDlg::kIdDisplay);
                 Click(&dialog, CMainDlg::kIdExit);
             });
    EXPECT_EQ(caption, "分割データの表示");
    // at(0) throws when the divide editor recorded no call, failing the test instead of reading
    // past the end; the recorded folder must be the one passed to CMainDlg.
    EXPECT_EQ(editors.divide->calls.at(0).folder, Folder());
}

} // namespace
