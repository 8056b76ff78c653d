// The brand list view in the running main frame over a generated data
// folder: the rows and columns a "BrandGroupChanged" brings, charting a
// selected row, header sorts, row colours on screen, the drag messages,
// removal from a bookmark and the column widths written back.
#include "BrandFolder.h"
#include "StartupFixture.h"

#include "app/Splitter.h"
#include "chart/CandleChart.h"
#include "engine/BrandFilter.h"
#include "navigation/BrandListView.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/GroupColumnSpec.h"
#include "navigation/GroupFilters.h"

#include <memory>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

namespace {

// Sends "BrandGroupChanged" on the process-wide bus with the item as sender and its address, as a
// 64-bit integer, under "BTI". Only the address travels, so the item has to outlive every handler
// that reads it.
void SendGroupChanged(const CBrandTreeItem* item) {
    CVariantMap params;
    params.Set("BTI", CVariant(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item))));
    CMessageBus::GetInstance().Send("BrandGroupChanged", item, params);
}

// Reads one cell's text from the list and turns the wx string into a String.
String Text(const CBrandListView& list, long row, int column) {
    return platform::ui::FromWx(list.GetItemText(row, column));
}

// Collects one column's cells from top to bottom; an empty list gives an empty vector.
std::vector<String> Column(const CBrandListView& list, int column) {
    std::vector<String> texts;
    for (long row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(Text(list, row, column));
    return texts;
}

// The text mask makes GetColumn fill in only each column's label, which is all the header checks
// compare.
std::vector<String> Headers(CBrandListView& list) {
    std::vector<String> names;
    for (int i = 0; i < list.GetColumnCount(); ++i) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(i, item);
        names.push_back(platform::ui::FromWx(item.GetText()));
    }
    return names;
}

// The stocks of the folder in code order, as the list should show them.
std::vector<String> StockCodes() {
    // The same category 1 filter the tests hand to the tree items, applied to every loaded brand.
    // The expected codes therefore come from the same filtering the list does.
    CBrandList all;
    all.LoadAllStocks();
    CBrandList stocks;
    CFilterCategory(1).Apply(all, stocks);
    std::vector<String> codes;
    for (const CBrand& brand : std::as_const(stocks))
        codes.push_back(brand.Code());
    return codes;
}

// The bookmark お気に入り with the folder's first four stocks added in the
// order of their places; none when the folder has fewer.
CFilterBookmark* FirstStocksBookmarked(std::initializer_list<int> places) {
    // The codes are read before the lookup. The size check covers the highest place, 3. With
    // places {3, 2, 1, 0} the bookmark gets codes[3] first and codes[0] last.
    const std::vector<String> codes = StockCodes();
    CFilterBookmark* bookmark = CUserFilterManager::Instance().FindBookmark("お気に入り");
    if (!bookmark || codes.size() < 4) return nullptr;
    for (int i : places)
        bookmark->Add(codes[i]);
    return bookmark;
}

// Each row is selected by its own state change, so each call can send its own selection messages.
void Select(CBrandListView& list, std::initializer_list<long> rows) {
    for (long row : rows)
        list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Builds the column-click event the header would send and hands it straight to the list's
// handlers, with no real mouse involved.
void ClickHeader(CBrandListView& list, int column) {
    wxListEvent event(wxEVT_LIST_COL_CLICK, list.GetId());
    event.SetEventObject(&list);
    event.SetColumn(column);
    list.ProcessWindowEvent(event);
}

// The colour the screen shows a few pixels into the row's first cell.
wxColour ShownColour(CBrandListView& list, long row) {
    // Copies the single screen pixel 3 right and 2 down from the row's top-left corner, which
    // keeps the read inside the row rather than on its edge.
    wxRect rect;
    EXPECT_TRUE(list.GetItemRect(row, rect));
    const wxPoint at = list.ClientToScreen(rect.GetTopLeft() + wxPoint(3, 2));
    wxBitmap bitmap(1, 1);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, 1, 1, &screen, at.x, at.y);
    // The bitmap is taken out of the memory DC before ConvertToImage, as wx requires for a bitmap
    // still selected into a DC.
    memory.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

// How many pixels of the cell on screen the test accepts.
template <typename Test> int CountPixels(CBrandListView& list, long row, int column, Test test) {
    // Copies the whole sub-item rectangle from the screen and counts the pixels the predicate
    // accepts; each true adds 1.
    wxRect rect;
    EXPECT_TRUE(list.GetSubItemRect(row, column, rect));
    const wxPoint at = list.ClientToScreen(rect.GetTopLeft());
    wxBitmap bitmap(rect.width, rect.height);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, at.x, at.y);
    memory.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    int count = 0;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            count += test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    return count;
}

void Settle(wxWindow& window) {
    // Refresh followed by Update paints at once. The five yields, 20 ms apart, let the display
    // catch up before pixels are read back from the screen.
    window.Refresh();
    window.Update();
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(20);
    }
}

class BrandListViewTest : public StartupFixture {
protected:
    // Each test starts the main frame over the generated data folder that MakeData writes.
    void SetUp() override {
        StartupFixture::SetUp();
        MakeData();
        WriteTool("Quillet", 0);
    }
};

TEST_F(BrandListViewTest, ShowsTheItemsBrandsChartsTheSelectionAndSortsByHeader) {
    ASSERT_EQ(
        Run([&](CMainFrame& frame) {
            CBrandListView& list = *frame.GetListView();
            // At start the list shows the tree's default node.
            EXPECT_GT(list.GetItemCount(), 0);
            EXPECT_TRUE(frame.IsCommandEnabled(kCmdCsvExport));

            CFilterCategory stocks(1);
            // Column spec "0" is the one that gives the eight headers checked next.
            CBrandTreeItem item(&stocks, CColumnSpecManager::Instance().Find("0"));
            SendGroupChanged(&item);
            EXPECT_EQ(Headers(list), (std::vector<String>{"No.", "コード", "銘柄名", "市場", "終値",
                                                          "前日比%", "出来高", "PER"}));
            const std::vector<String> codes = StockCodes();
            ASSERT_GE(codes.size(), 3u);
            EXPECT_EQ(Column(list, 1), codes);
            // "No." counts positions from 1: row 0 shows "1" and row 2 shows "3".
            EXPECT_EQ(Text(list, 0, 0), "1");
            EXPECT_EQ(Text(list, 2, 0), "3");
            // The CSV table holds one row per listed brand plus one more; with 10 stocks it has 11
            // rows.
            EXPECT_EQ(list.GetCsvTable().GetRows().size(), codes.size() + 1);

            // The recorder subscribes before the selection, so the chart message the selection
            // sends, with no sender, is caught.
            BusRecorder recorder(CMessageBus::GetInstance(), {"CandleChangeBrand"});
            Select(list, {1});
            ASSERT_FALSE(recorder.messages.empty());
            EXPECT_EQ(recorder.messages.back(),
                      (BusRecorder::Message{"CandleChangeBrand", nullptr, codes[1]}));
            EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), codes[1]);

            // The first click sorts ascending, the next click on any column
            // descending; the selection stays with its brand; "No." does nothing.
            recorder.messages.clear();
            ClickHeader(list, 1);
            EXPECT_EQ(Column(list, 1), codes);
            ClickHeader(list, 1);
            std::vector<String> reversed(codes.rbegin(), codes.rend());
            EXPECT_EQ(Column(list, 1), reversed);
            EXPECT_EQ(Text(list, 0, 0), "1");
            // After the descending sort, the brand that sat at row 1 moves to codes.size() - 2.
            // With 5 codes, row 1 becomes row 3.
            EXPECT_EQ(list.GetSelectedPositions(),
                      std::vector<int>{static_cast<int>(codes.size()) - 2});
            ClickHeader(list, 0);
            EXPECT_EQ(Column(list, 1), reversed);
            EXPECT_TRUE(recorder.messages.empty()); // re-selecting charts nothing

            // Rows alternate "CR_List_Back2" (first) and "CR_List_Back" on screen.
            CVariantMap& style = CSettingsDocument::GetInstance().GetSection("CurrentStyle");
            // The colour value holds red in its low byte: 0x00FFFF gives red 255, green 255, blue
            // 0, the (255, 255, 0) expected for row 1. Likewise 0xFF00FF gives the (255, 0, 255)
            // expected for rows 0 and 2.
            style.Set("CR_List_Back", CVariant(0x00FFFF));  // yellow
            style.Set("CR_List_Back2", CVariant(0xFF00FF)); // magenta
            // Turns the grid on, which must show up as the wxLC_HRULES style.
            style.Set("FG_List_Grid", CVariant(1));
            list.ApplyStyle();
            EXPECT_TRUE(list.HasFlag(wxLC_HRULES));
            // The selection is cleared so that no highlight covers the row backgrounds read next.
            for (int position : list.GetSelectedPositions())
                list.SetItemState(position, 0, wxLIST_STATE_SELECTED);
            frame.GetHorizontalSplitter()->SetSashPosition(400);
            Settle(frame);
            EXPECT_EQ(ShownColour(list, 0), wxColour(255, 0, 255));
            EXPECT_EQ(ShownColour(list, 1), wxColour(255, 255, 0));
            EXPECT_EQ(ShownColour(list, 2), wxColour(255, 0, 255));

            // Changes below zero in "CR_List_Minus" (blue), above in
            // "CR_List_Plus" (red); names in neither.
            auto blue = [](int r, int g, int b) { return b > 150 && r < 100 && g < 100; };
            auto red = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
            long minus = -1, plus = -1;
            // Only rows on the first page are searched, because the pixel counts read the screen
            // and rows scrolled out of view have none there.
            for (long row = 0; row < std::min(list.GetItemCount(), list.GetCountPerPage()); ++row) {
                const String change = Text(list, row, 5);
                // Column 5 is 前日比%. Its first character picks the first falling row and the first
                // rising row.
                if (change[0] == '-' && minus < 0) minus = row;
                if (change[0] == '+' && plus < 0) plus = row;
            }
            ASSERT_GE(minus, 0);
            ASSERT_GE(plus, 0);
            EXPECT_GT(CountPixels(list, minus, 5, blue), 0);
            EXPECT_EQ(CountPixels(list, minus, 5, red), 0);
            EXPECT_GT(CountPixels(list, plus, 5, red), 0);
            // Column 2 holds the name, which must show neither the plus nor the minus colour.
            EXPECT_EQ(CountPixels(list, plus, 2, red) + CountPixels(list, plus, 2, blue), 0);
        }),
        1);
    // The destroyed view left the bus: a late message reaches nobody.
    CFilterCategory stocks(1);
    // No spec is needed here, since the send only shows that no destroyed view still listens.
    CBrandTreeItem item(&stocks, nullptr);
    SendGroupChanged(&item);
}

TEST_F(BrandListViewTest, DraggedRowsGoOutAsABrandListWhileTheMessageIsDelivered) {
    // Unlike BusRecorder, this listener reads the "BrandList" address while the message is being
    // delivered and joins the brands' codes with single blanks. Messages other than the drop
    // record an empty text.
    struct DragRecorder : CMessageListener {
        void OnMessage(const String& name, const void* sender, const CVariantMap& params) override {
            String codes;
            if (name == "BrandsDragLButtonUp") {
                const auto* brands = reinterpret_cast<const CBrandList*>(
                    static_cast<uintptr_t>(params.Get("BrandList", CVariant(0)).ToUInt64()));
                for (const CBrand& brand : *brands)
                    codes += (codes.empty() ? "" : " ") + brand.Code();
            }
            messages.push_back({name, sender, codes});
        }
        std::vector<BusRecorder::Message> messages;
    };
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandListView& list = *frame.GetListView();
                  CFilterCategory stocks(1);
                  CBrandTreeItem item(&stocks, CColumnSpecManager::Instance().Find("0"));
                  SendGroupChanged(&item);
                  const std::vector<String> codes = StockCodes();
                  DragRecorder recorder;
                  CMessageBus& bus = CMessageBus::GetInstance();
                  bus.Subscribe(&recorder, "BrandsDragMouseMove");
                  bus.Subscribe(&recorder, "BrandsDragLButtonUp");
                  // Holds the left button down for presses and moves so that a move reads as a
                  // drag. The point defaults to (10, 10).
                  auto mouse = [&](wxEventType type, wxPoint at = wxPoint(10, 10)) {
                      wxMouseEvent event(type);
                      event.SetPosition(at);
                      event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION);
                      event.SetEventObject(&list);
                      list.ProcessWindowEvent(event);
                  };
                  // The button goes down and the pointer moves past the
                  // drag threshold.
                  auto beginDrag = [&] {
                      mouse(wxEVT_LEFT_DOWN);
                      mouse(wxEVT_MOTION, wxPoint(10, 11));
                      mouse(wxEVT_MOTION, wxPoint(10, 40));
                  };

                  // A move and a release with no press before them must send nothing; the expected
                  // list holds only the later drag's messages.
                  mouse(wxEVT_MOTION); // not dragging: nothing
                  mouse(wxEVT_LEFT_UP);
                  // Rows go in selected as 2 and then 0, yet the drop carries codes[0] before
                  // codes[2], so the brands follow row order, not the order of selection.
                  Select(list, {2, 0});
                  beginDrag();
                  EXPECT_TRUE(list.IsDragging());
                  mouse(wxEVT_MOTION);
                  mouse(wxEVT_LEFT_UP);
                  EXPECT_FALSE(list.IsDragging());
                  // The release ends the drag and gives the mouse capture back.
                  EXPECT_FALSE(list.HasCapture());
                  const void* view = static_cast<const void*>(&list);
                  EXPECT_EQ(recorder.messages,
                            (std::vector<BusRecorder::Message>{
                                {"BrandsDragMouseMove", view, ""},
                                {"BrandsDragMouseMove", view, ""},
                                {"BrandsDragLButtonUp", view, codes[0] + " " + codes[2]}}));

                  // A lost capture cancels the drop.
                  recorder.messages.clear();
                  beginDrag();
                  // The capture is lost mid-drag. Dragging stops, and the release that follows
                  // sends no drop: only the one move from beginDrag is recorded.
                  wxMouseCaptureLostEvent lost(list.GetId());
                  list.ProcessWindowEvent(lost);
                  EXPECT_FALSE(list.IsDragging());
                  mouse(wxEVT_LEFT_UP, wxPoint(10, 40));
                  EXPECT_EQ(recorder.messages,
                            (std::vector<BusRecorder::Message>{{"BrandsDragMouseMove", view, ""}}));
                  recorder.messages.clear();

                  // A group view's rows have no brands: no drag starts.
                  CGroupColumnSpec spec;
                  // A one-column group spec over a single market child; the list then shows that
                  // market's name in column 1.
                  spec.AddColumn("市場", "GroupName", 3, 100, 0);
                  CFilterMarket market("東証P");
                  CBrandTreeItem child(&market, nullptr);
                  CBTIGroup group;
                  group.AddChild(&child);
                  group.SetGroupColumnSpec(&spec);
                  SendGroupChanged(&group);
                  EXPECT_EQ(Column(list, 1), std::vector<String>{"東証P"});
                  Select(list, {0});
                  beginDrag();
                  EXPECT_FALSE(list.IsDragging());
                  EXPECT_TRUE(recorder.messages.empty());
                  // Unsubscribes before the recorder goes out of scope at the end of the lambda.
                  bus.Unsubscribe(&recorder);
              }),
              1);
}

TEST_F(BrandListViewTest, RemovesRowsFromTheShownBookmarkAndWritesWidthsBack) {
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandListView& list = *frame.GetListView();
                  const std::vector<String> codes = StockCodes();
                  // codes[3] is added first and codes[0] last, which sets the order the file
                  // keeps.
                  CFilterBookmark* bookmark = FirstStocksBookmarked({3, 2, 1, 0});
                  ASSERT_NE(bookmark, nullptr);
                  CBrandColumnSpec* spec = CColumnSpecManager::Instance().Find("0");
                  CBrandTreeItem item(bookmark, spec);
                  SendGroupChanged(&item);
                  ASSERT_EQ(list.GetItemCount(), 4);
                  EXPECT_FALSE(list.CanRemoveRows()); // nothing selected

                  Select(list, {0, 2});
                  EXPECT_TRUE(list.CanRemoveRows());
                  // Rows 0 and 2 go. codes[1] and codes[3] remain, renumbered 1 and 2, and the
                  // selection is cleared.
                  list.RemoveSelectedFromBookmark();
                  EXPECT_EQ(Column(list, 1), (std::vector<String>{codes[1], codes[3]}));
                  EXPECT_EQ(Column(list, 0), (std::vector<String>{"1", "2"}));
                  EXPECT_TRUE(list.GetSelectedPositions().empty());
                  CBrandList file;
                  ASSERT_TRUE(file.Load(bookmark->path));
                  ASSERT_EQ(file.size(), 2u); // in the order they were added
                  EXPECT_EQ(file[0].Code(), codes[3]);
                  EXPECT_EQ(file[1].Code(), codes[1]);

                  // A category is no bookmark: no menu.
                  CFilterCategory stocks(1);
                  // The same spec over a category: a shown category offers no row removal.
                  CBrandTreeItem other(&stocks, spec);
                  SendGroupChanged(&other);
                  Select(list, {0});
                  EXPECT_FALSE(list.CanRemoveRows());

                  // A resized name column reaches the file at the next item;
                  // a resized "No." does not.
                  list.SetColumnWidth(0, 77);
                  list.SetColumnWidth(2, 190);
                  SendGroupChanged(&item);
                  // The spec is read back from its file. Its entry 1 holds the width of the list's
                  // column 2, one index lower, because "No." is not counted in the spec.
                  EXPECT_EQ(CBrandColumnSpec(spec->GetPath())[1]->width, 190);
                  // "No." comes back at 40 when the next item fills the list, whatever width it
                  // was given.
                  EXPECT_EQ(list.GetColumnWidth(0), 40);
                  EXPECT_EQ(list.GetColumnWidth(2), 190);
              }),
              1);
}

// The window of the list's that takes the mouse at a point of the screen:
// the rows' own, below the header's.
wxWindow* WindowAt(CBrandListView& list, const wxPoint& onScreen) {
    // Looks only at the list's direct children and returns the first whose screen rectangle holds
    // the point, or nullptr if none does.
    for (wxWindow* child : list.GetChildren())
        if (child->GetScreenRect().Contains(onScreen)) return child;
    return nullptr;
}

// A right click on a row that came with the key or click that refilled the
// list, taken before the program is next idle (which waits behind queued
// input on a busy machine), selects that row and offers the bookmark's menu.
TEST_F(BrandListViewTest, AClickTakenAsTheListIsFilledAgainFindsItsRow) {
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandListView& list = *frame.GetListView();
                  CFilterBookmark* bookmark = FirstStocksBookmarked({0, 1, 2, 3});
                  ASSERT_NE(bookmark, nullptr);
                  CBrandColumnSpec* spec = CColumnSpecManager::Instance().Find("0");
                  CFilterCategory stocks(1);
                  CBrandTreeItem category(&stocks, spec);
                  // The category is shown and settled first, so that row 1's place on screen can
                  // be measured before the bookmark replaces the rows.
                  SendGroupChanged(&category);
                  Settle(list);
                  wxRect second;
                  ASSERT_TRUE(list.GetItemRect(1, second));
                  // A point 20 pixels into row 1 and 2 down, turned into screen coordinates.
                  const wxPoint onScreen =
                      list.ClientToScreen(second.GetTopLeft() + wxPoint(20, 2));
                  wxWindow* rows = WindowAt(list, onScreen);
                  ASSERT_NE(rows, nullptr);
                  // The event goes to the rows window, so the point is converted into that
                  // window's client coordinates.
                  const wxPoint at = rows->ScreenToClient(onScreen);

                  CBrandTreeItem item(bookmark, spec);
                  // The list is refilled and the click is handled with no yield in between, as a
                  // click queued behind the refill would be.
                  SendGroupChanged(&item);
                  wxMouseEvent press(wxEVT_RIGHT_DOWN);
                  press.SetPosition(at);
                  press.SetEventObject(rows);
                  rows->ProcessWindowEvent(press);
                  // The right click selects row 1, and because a bookmark is shown, its rows can
                  // be removed.
                  EXPECT_EQ(list.GetSelectedPositions(), std::vector<int>{1});
                  EXPECT_TRUE(list.CanRemoveRows());
              }),
              1);
}

} // namespace
