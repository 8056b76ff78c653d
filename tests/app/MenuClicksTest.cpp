// The main frame's menu as a user clicks it on GTK: checkable items arrive
// with their check already flipped, splitter widths survive the layouts,
// and the status bar's idle text comes back after a menu prompt.
#include "StartupFixture.h"

#include "app/CommandIds.h"
#include "app/Splitter.h"
#include "chart/CandleChart.h"
#include "chart/CandlePlugin.h"
#include "chart/IndicatorCommands.h"

#include <algorithm>

#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace {

// Drives the main frame through ClickMenuItem, which delivers items the way a GTK menu does, with
// a checkable item's check already flipped when the command arrives. It uses the same setup as the
// frame tests: the data, an update tool stub exiting 0, and Run with a callback on the live frame.
// The tests check that each click toggles exactly what it names and keeps the check marks in step.
// They also check that each layout keeps its own splitter widths, and that saved values still hold
// after close.
class MenuClicksTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        MakeData();
        WriteTool("Quillet", 0);
    }
};

// Compares plugin pointers, so this is true only if that exact plugin object is in the chart's
// list.
bool Charted(const CMainFrame& frame, const CCandlePlugin* plugin) {
    const auto& plugins = frame.GetChart()->GetPlugins();
    return std::find(plugins.begin(), plugins.end(), plugin) != plugins.end();
}

TEST_F(MenuClicksTest, IndicatorAndBarItemsToggleWhatTheyName) {
    ASSERT_EQ(
        Run([](CMainFrame& frame) {
            // The table ends at a row whose command is 0. Each item is clicked on and then off, so
            // every indicator is off before the next one is tried.
            for (const IndicatorCommand* e = IndicatorCommandTable(); e->command; ++e) {
                SCOPED_TRACE(e->command);
                ClickMenuItem(frame, e->command);
                EXPECT_TRUE(Charted(frame, e->plugin));
                EXPECT_TRUE(frame.IsCommandChecked(e->command));
                ClickMenuItem(frame, e->command);
                EXPECT_FALSE(Charted(frame, e->plugin));
                EXPECT_FALSE(frame.IsCommandChecked(e->command));
            }
            // MACD on and off again leaves no pane behind.
            ClickMenuItem(frame, 32832);
            ClickMenuItem(frame, 32832);
            EXPECT_TRUE(frame.GetChart()->GetPlugins().empty());

            const struct {
                int command;
                wxWindow* bar;
            } bars[] = {{kCmdToolBar, frame.GetToolBar()}, {kCmdStatusBar, frame.GetStatusBar()}};
            // Both bars start shown, so the first click hides them and the second brings them
            // back.
            for (const auto& b : bars) {
                SCOPED_TRACE(b.command);
                ClickMenuItem(frame, b.command);
                EXPECT_FALSE(b.bar->IsShown());
                EXPECT_FALSE(frame.IsCommandChecked(b.command));
                ClickMenuItem(frame, b.command);
                EXPECT_TRUE(b.bar->IsShown());
                EXPECT_TRUE(frame.IsCommandChecked(b.command));
            }
            // Leaves the tool bar hidden at close, which is why ToolBarToggle is written as 0
            // while StatusBarToggle stays 1.
            ClickMenuItem(frame, kCmdToolBar);
        }),
        1);
    const CVariantMap written = WrittenSection("Window");
    EXPECT_EQ(written.Get("ToolBarToggle").ToInt(), 0);
    EXPECT_EQ(written.Get("StatusBarToggle").ToInt(), 1);
    EXPECT_EQ(written.Get("MACDToggle").ToInt(), 0);
}

TEST_F(MenuClicksTest, LayoutItemsKeepEachLayoutsSplitterWidths) {
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  CSplitter* vertical = frame.GetVerticalSplitter();
                  // The top-list width starts at 160. A detour through chart-only must not change
                  // it, and left-navi opens at its own 200.
                  ASSERT_EQ(vertical->GetSashPosition(), 160);
                  ClickMenuItem(frame, kCmdChartOnly);
                  ClickMenuItem(frame, kCmdTopList);
                  EXPECT_EQ(frame.GetLayout(), kCmdTopList);
                  EXPECT_EQ(vertical->GetSashPosition(), 160);
                  EXPECT_EQ(frame.GetHorizontalSplitter()->GetSashPosition(), 100);
                  ClickMenuItem(frame, kCmdChartOnly);
                  ClickMenuItem(frame, kCmdLeftNavi);
                  EXPECT_EQ(vertical->GetSashPosition(), 200);
                  // The checked item of a layout clicked again stays checked.
                  ClickMenuItem(frame, kCmdLeftNavi);
                  EXPECT_TRUE(frame.IsCommandChecked(kCmdLeftNavi));
                  EXPECT_FALSE(frame.IsCommandChecked(kCmdTopList));
              }),
              1);
    const CVariantMap written = WrittenSection("Window");
    // Both layouts' widths are written, each as it stood in its own layout.
    EXPECT_EQ(written.Get("TopBottomListWidth").ToInt(), 160);
    EXPECT_EQ(written.Get("LeftNaviWidth").ToInt(), 200);
}

TEST_F(MenuClicksTest, CollapsedStoredWidthsGiveTheDefaults) {
    Window().Set("Layout", kCmdLeftNavi);
    // These stored widths are all below what the frame accepts. Left-navi falls back to 200 and
    // top-list to 160, as checked after the switch.
    Window().Set("LeftNaviWidth", 20);
    Window().Set("LeftNaviHeight", 3);
    Window().Set("TopBottomListWidth", 12);
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  EXPECT_EQ(frame.GetVerticalSplitter()->GetSashPosition(), 200);
                  EXPECT_GT(frame.GetHorizontalSplitter()->GetSashPosition(), 100);
                  frame.SetLayout(kCmdTopList);
                  EXPECT_EQ(frame.GetVerticalSplitter()->GetSashPosition(), 160);
              }),
              1);
}

TEST_F(MenuClicksTest, TheIdleTextComesBackWhenTheMenuCloses) {
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  wxMenu* menu = frame.GetMenuBar()->GetMenu(4); // ウィンドウ
                  // Open, highlight and close are sent straight to the frame in a menu's order.
                  // The highlight puts the item's help text in the status bar, and the close must
                  // bring back the idle text.
                  wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
                  frame.ProcessWindowEvent(open);
                  wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, ToWxId(kCmdToolBar), menu);
                  frame.ProcessWindowEvent(highlight);
                  EXPECT_EQ(platform::ui::FromWx(frame.GetStatusBar()->GetStatusText()),
                            "ツールバーの表示/非表示を切り替えます。");
                  wxMenuEvent close(wxEVT_MENU_CLOSE, 0, menu);
                  frame.ProcessWindowEvent(close);
                  EXPECT_EQ(platform::ui::FromWx(frame.GetStatusBar()->GetStatusText()), "ﾚﾃﾞｨ");
              }),
              1);
}

} // namespace
