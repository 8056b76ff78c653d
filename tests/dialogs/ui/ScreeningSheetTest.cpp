// The easy screening sheet's window: which pages store their answers (only
// those shown, the showing one on OK), what the lists show of stored answers,
// and the markets taken from the stock database.
#include "../../library/ScratchFolder.h"
#include "../../common/ModalDriver.h"
#include "core/Ranzel3.h"
#include "dialogs/ScreeningSheet.h"
#include "tools/samplegen/SampleData.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>

namespace {

using platform::ui::FromWx;
using platform::ui::ToWx;

wxNotebook* Pages() {
    // The notebook of the sheet that is modal now.
    return dynamic_cast<wxNotebook*>(ShownModal()->FindWindow(CScreeningSheet::kIdNotebook));
}

// The control of that id on the page showing.
template <typename Control> Control* On(int id) {
    // The search stays on the showing page because ids repeat across pages: 1044 is a combo box on
    // the first page and a choice on the Tech1 page.
    return dynamic_cast<Control*>(Pages()->GetCurrentPage()->FindWindow(id));
}

// A tab chosen as a person does: the notebook sends its changing and changed events.
void ShowPage(int page) {
    // SetSelection, unlike ChangeSelection, sends the notebook's changing and changed events;
    // those make the sheet store the page being left.
    Pages()->SetSelection(page);
}

std::string Keys(const CVariantMap& answers) {
    // Joins every answer as key=value; in the map's own order, so a missing, extra or changed key
    // alters the text.
    std::string keys;
    for (const auto& [key, value] : answers)
        keys += key + "=" + value.ToString() + ";";
    return keys;
}

class ScreeningSheetTest : public ::testing::Test {
protected:
    // The database is a singleton, so a test that opened it is disconnected before the next test
    // runs.
    void TearDown() override { CRanzel3::GetInstance().Disconnect(); }
};

TEST_F(ScreeningSheetTest, OkAtOnceStoresTheFirstPagesKeysEmpty) {
    CScreeningSheet sheet("簡易スクリーニング編集", 0, nullptr, nullptr);
    EXPECT_EQ(RunModal([&] { return sheet.DoModal(); },
                       [&] {
                           EXPECT_EQ(FromWx(ShownModal()->GetTitle()), "簡易スクリーニング編集");
                           ASSERT_EQ(Pages()->GetPageCount(), 5u);
                           EXPECT_EQ(FromWx(Pages()->GetPageText(4)), "その他");
                           Click(ShownModal(), wxID_OK);
                       }),
              1);
    // Only the first page's keys are stored, each empty because none was answered, and empty
    // answers build an empty expression.
    EXPECT_EQ(Keys(sheet.GetAnswers()),
              "Business1=;Business2=;Business3=;Market1=;Market2=;Market3=;MarketCapMax=;"
              "MarketCapMin=;MinCost=;PriceMax=;PriceMin=;TradeValMax=;TradeValMin=;VolumeMin=;");
    EXPECT_EQ(sheet.BuildExpression(), "");
}

TEST_F(ScreeningSheetTest, PagesNotShownKeepTheirAnswersAndStillCount) {
    CVariantMap stored("MaCross", "ゴールデンクロス");
    stored.Set("MaShort", "5");
    stored.Set("MaLong", "25");
    stored.Set("Unknown", "kept");
    CScreeningSheet sheet("簡易スクリーニング編集", 0, nullptr, &stored);
    // No page but the first is shown, so the stored answers for the other pages pass through
    // untouched, including a key the sheet does not know.
    EXPECT_EQ(RunModal([&] { return sheet.DoModal(); }, [&] { Click(ShownModal(), wxID_OK); }), 1);
    EXPECT_EQ(sheet.GetAnswers().at("MaCross").ToString(), "ゴールデンクロス");
    EXPECT_EQ(sheet.GetAnswers().at("Unknown").ToString(), "kept");
    EXPECT_EQ(sheet.GetAnswers().count("Rsi"), 0u);
    // The moving-average answers still build their clause, although their page was never shown.
    EXPECT_EQ(sheet.BuildExpression(), "MA_GC(5,25)");
}

TEST_F(ScreeningSheetTest, LeavingAPageStoresItAndOkStoresThePageShowing) {
    CScreeningSheet sheet("簡易スクリーニング編集", 0, nullptr, nullptr);
    RunModal([&] { return sheet.DoModal(); },
             [&] {
                 // Moving to page 3 stores page 1. OK then stores page 3, the one showing, and
                 // page 4 is never stored.
                 ShowPage(1);                           // Earning: a chosen item and a typed number
                 On<wxComboBox>(1035)->SetSelection(5); // 2.50
                 On<wxComboBox>(1047)->SetValue("15");
                 ShowPage(3); // Tech1
                 Type(Pages()->GetCurrentPage(), 1045, "14");
                 On<wxComboBox>(1038)->SetSelection(4); // 20
                 On<wxChoice>(1044)->SetSelection(1);   // 以下
                 Click(ShownModal(), wxID_OK);
             });
    // Clauses are joined with AND in page order; the chosen 2.50 is written with six decimals.
    EXPECT_EQ(sheet.BuildExpression(), "YIELD() >= 2.500000 AND PER() <= 15 AND RSI(14) <= 20");
    EXPECT_EQ(sheet.GetAnswers().count("ChangeMin"), 0u); // the Other page was never shown
}

TEST_F(ScreeningSheetTest, CancelReturnsTwo) {
    CScreeningSheet sheet("簡易スクリーニング編集", 0, nullptr, nullptr);
    EXPECT_EQ(RunModal([&] { return sheet.DoModal(); }, [&] { Click(ShownModal(), wxID_CANCEL); }),
              2);
}

TEST_F(ScreeningSheetTest, ListsShowStoredAnswersAndKeepTheirNumbers) {
    // Stored answers are texts. A stored number matching an item is shown as that item's text; a
    // number with no item is shown as it stands.
    CVariantMap stored("TradeValMin", "100000000"); // read back from a file: texts
    stored.Set("PriceMin", "0");
    stored.Set("MarketCapMax", "300000000"); // no item carries it
    stored.Set("Market1", "ジャスダック");   // no longer in the database
    CScreeningSheet sheet("簡易スクリーニング編集", 0, nullptr, &stored);
    RunModal([&] { return sheet.DoModal(); },
             [&] {
                 EXPECT_EQ(FromWx(On<wxComboBox>(1044)->GetValue()), "1億");
                 EXPECT_EQ(FromWx(On<wxComboBox>(1041)->GetValue()), "0");
                 EXPECT_EQ(FromWx(On<wxComboBox>(1047)->GetValue()), "300000000");
                 // A market the list does not hold leaves nothing selected, and OK stores it back
                 // as empty.
                 EXPECT_EQ(On<wxChoice>(1034)->GetSelection(), wxNOT_FOUND);
                 // Text typed to match an item's label is stored as that item's number, 1000000000
                 // in the expression.
                 On<wxComboBox>(1045)->SetValue(ToWx("10億")); // typed as an item's text
                 Click(ShownModal(), wxID_OK);
             });
    EXPECT_EQ(sheet.BuildExpression(),
              "PRICE() >= 0 AND TRADEVALUE() >= 100000000 AND TRADEVALUE() <= 1000000000 AND "
              "MARKETCAP() <= 300000000");
    EXPECT_EQ(sheet.GetAnswers().at("Market1").ToString(), "");
}

TEST_F(ScreeningSheetTest, MarketsAndBusinessesComeFromTheStockDatabase) {
    ScratchFolder folder;
    SampleDataOptions options;
    // A small sample database of 8 brands over 1 year is enough for the market and business lists
    // to be read from it.
    options.brands = 8;
    options.years = 1;
    ASSERT_TRUE(WriteSampleDataFolder(folder.Path(), options));
    CRanzel3& database = CRanzel3::GetInstance();
    ASSERT_TRUE(database.OpenDatabase(folder.File("stock.mdb")));
    StringList all;
    ASSERT_TRUE(database.GetMarkets(all));
    StringList markets; // the pseudo-brands have no market
    for (const String& market : all)
        if (!market.empty()) markets.push_back(market);
    ASSERT_FALSE(markets.empty());

    CVariantMap stored("Market2", CVariant(markets.back()));
    CScreeningSheet sheet("簡易スクリーニング編集", 0, nullptr, &stored);
    RunModal([&] { return sheet.DoModal(); },
             [&] {
                 auto* list = On<wxChoice>(1035);
                 // The list holds one entry for no market first, then each market, hence one more
                 // than the markets.
                 ASSERT_EQ(list->GetCount(), markets.size() + 1);
                 EXPECT_EQ(FromWx(list->GetString(0)), "指定なし");
                 EXPECT_EQ(FromWx(list->GetStringSelection()), markets.back());
                 EXPECT_GT(On<wxChoice>(1037)->GetCount(), 1u);
                 Click(ShownModal(), wxID_OK);
             });
    // The market stored under Market2 is selected in the list and becomes the only clause, quoted
    // and in brackets.
    EXPECT_EQ(sheet.BuildExpression(), "(MARKET() == \"" + markets.back() + "\")");
}

} // namespace
