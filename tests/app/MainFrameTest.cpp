// The main frame end to end: section "Window" read at creation and written at
// close, the four layouts with their splitters and the pane slot, the bus
// messages, and the launchers of the database and update tools.
#include "StartupFixture.h"

#include "app/CommandIds.h"
#include "app/Splitter.h"
#include "chart/CandleChart.h"
#include "chart/IndicatorCommands.h"
#include "core/BrandList.h"
#include "core/UserFolders.h"
#include "navigation/BrandListView.h"
#include "navigation/BrandTreeView.h"
#include "platform/text.h"

#include <wx/toolbar.h>

namespace {

// Starts the main frame through StartupFixture and checks it from outside. Each test first builds
// the data and stub tools, seeds section "Window" or the config, and then calls Run. Run either
// takes one callback on the live frame or a list of steps, each a condition and an action. After
// Run, WrittenSection shows what the frame saved at close, ToolRuns shows the arguments each stub
// tool got, and boxes holds the message boxes that were shown. WindowKeysTest repeats a single
// start-and-close for each row of kWindowCases.
struct WindowCase {
    // Becomes the gtest instance name through the generator lambda below, so it must be unique and
    // usable as an identifier.
    const char* name;
    std::vector<std::pair<const char*, CVariant>> saved;   // section "Window" before the start
    std::vector<std::pair<const char*, CVariant>> written; // expected after the close
};

// Only the keys listed in written are compared, so a case checks what it names and nothing else.
// In SavedStateComesBack the rectangle saved as "50,60,1050,560" comes back as "50;60;1050;560",
// the string "2" for VolumeToggle is written as 1, and RSIToggle, which was never saved, is
// written as 0. In UnknownLayoutGivesTheDefault, 12345 is replaced by the FirstStart layout value
// together with that layout's TopListHeight of 100.
const WindowCase kWindowCases[] = {
    {"FirstStart",
     {},
     {{"Layout", 32781},
      {"TopBottomListWidth", 160},
      {"TopListHeight", 100},
      {"Maximized", 0},
      {"CursorToggle", 1},
      {"ToolBarToggle", 1},
      {"StatusBarToggle", 1},
      {"ChartBarWidth", 4},
      {"ChartBarWidth2", 10},
      {"MACDToggle", 0},
      {"TrendLineToggle", 0}}},
    {"SavedStateComesBack",
     {{"Layout", 32782},
      {"TopBottomListWidth", 180},
      {"BottomListHeight", 250},
      {"MainWindowRect", "50,60,1050,560"},
      {"CursorToggle", 0},
      {"ToolBarToggle", 0},
      {"StatusBarToggle", 0},
      {"ChartBarWidth", 6},
      {"ChartBarWidth2", 9},
      {"MACDToggle", 1},
      {"VolumeToggle", "2"}},
     {{"MACDToggle", 1},
      {"VolumeToggle", 1},
      {"RSIToggle", 0},
      {"Layout", 32782},
      {"TopBottomListWidth", 180},
      {"BottomListHeight", 250},
      {"MainWindowRect", "50;60;1050;560"},
      {"CursorToggle", 0},
      {"ToolBarToggle", 0},
      {"StatusBarToggle", 0},
      {"ChartBarWidth", 6},
      {"ChartBarWidth2", 9}}},
    {"LeftNaviKeepsItsOwnKeys",
     {{"Layout", 32780}, {"LeftNaviWidth", 230}, {"LeftNaviHeight", 140}, {"TopListHeight", 77}},
     {{"Layout", 32780}, {"LeftNaviWidth", 230}, {"LeftNaviHeight", 140}, {"TopListHeight", 77}}},
    {"UnknownLayoutGivesTheDefault",
     {{"Layout", 12345}},
     {{"Layout", 32781}, {"TopListHeight", 100}}},
};

// Cases print as their names (ctest lists each one).
void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowKeysTest : public StartupFixture, public ::testing::WithParamInterface<WindowCase> {};

// Keys are seeded only after MakeData and WriteTool, so the frame finds them when it reads the
// section at creation.
TEST_P(WindowKeysTest, ReadAtCreationAndWrittenAtClose) {
    MakeData();
    WriteTool("Quillet", 0);
    for (const auto& [key, value] : GetParam().saved)
        Window().Set(key, value);
    // ASSERT stops the test here when Run does not return 1, so the section is never read from a
    // run that failed.
    ASSERT_EQ(Run(), 1);
    const CVariantMap written = WrittenSection("Window");
    for (const auto& [key, value] : GetParam().written)
        EXPECT_EQ(written.Get(key).ToString(), value.ToString()) << key;
}

// The third argument turns each case's name into its test name instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Cases, WindowKeysTest, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

// Gives every test below the data and an update tool stub that exits with 0 before the frame is
// created.
class MainFrameTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        MakeData();
        WriteTool("Quillet", 0);
    }
};

TEST_F(MainFrameTest, FirstStartShowsTreeListAndChartWithTheCursorWindow) {
    // A rectangle that cannot be read gives the first start's, not a window
    // of no size: the default corner, room for the chart, within the screen.
    Window().Set("MainWindowRect", "junk");
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  // Along with the two size checks that follow, these are the first-start defaults
                  // that the unreadable rectangle must fall back to.
                  EXPECT_EQ(frame.GetPosition(), wxPoint(100, 100));
                  EXPECT_EQ(frame.GetSize().y, 720);
                  EXPECT_GE(frame.GetSize().x, 1000);
                  // In the first-start layout the vertical splitter holds the tree on its left at
                  // 160, and the horizontal splitter holds the list above the chart at 100.
                  EXPECT_EQ(frame.GetLayout(), kCmdTopList);
                  EXPECT_EQ(frame.GetVerticalSplitter()->GetWindow1(),
                            static_cast<wxWindow*>(frame.GetTreeView()));
                  EXPECT_EQ(frame.GetVerticalSplitter()->GetSashPosition(), 160);
                  EXPECT_EQ(frame.GetHorizontalSplitter()->GetWindow1(),
                            static_cast<wxWindow*>(frame.GetListView()));
                  EXPECT_EQ(frame.GetHorizontalSplitter()->GetWindow2(),
                            static_cast<wxWindow*>(frame.GetChart()));
                  EXPECT_EQ(frame.GetHorizontalSplitter()->GetSashPosition(), 100);
                  EXPECT_TRUE(frame.GetChart()->IsShownOnScreen());
                  EXPECT_TRUE(frame.GetCursorWindow().IsCreated());
                  EXPECT_TRUE(frame.GetToolBar()->IsShown());
                  EXPECT_TRUE(frame.IsCommandChecked(kCmdShowChart));
                  // The initial brand is charted.
                  EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), "1001");
              }),
              1);
}

// The brand charted at start is read as every chart setting is: the chart
// section first (none here), then the user style the settings dialog writes.
TEST_F(MainFrameTest, TheStartBrandSetInTheSettingsDialogIsCharted) {
    // Copies the default profile so that the style file 0.qf1 exists and can be loaded and edited
    // before the frame starts.
    ASSERT_TRUE(InstallDefaultProfile(GetDefaultProfileFolder(), GetProfileFolder()));
    const std::string stylePath = GetProfileFolder() + "/0.qf1";
    CVariantMap style;
    ASSERT_TRUE(style.LoadFile(stylePath, false));
    // Replaces the brand that the first-start test sees charted (1001), so a chart of 1002 can
    // only come from this style file.
    style.Set("InitialBrand", "1002");
    ASSERT_TRUE(style.SaveFile(stylePath));
    ASSERT_EQ(
        Run([](CMainFrame& frame) { EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), "1002"); }), 1);
}

TEST_F(MainFrameTest, LayoutsMoveTheWindowsAndKeepEachLayoutsSplitterPositions) {
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  CSplitter* vertical = frame.GetVerticalSplitter();
                  CSplitter* horizontal = frame.GetHorizontalSplitter();
                  // Non-default sash positions are set before the layout changes, so that coming
                  // back to the top-list layout proves they were kept and not just reset to
                  // 160/100.
                  vertical->SetSashPosition(210);
                  horizontal->SetSashPosition(150);

                  // Chart-only takes the chart out of the splitters and gives it to the frame as
                  // its client, hides the vertical splitter, and disables CSV export.
                  frame.SetLayout(kCmdChartOnly);
                  EXPECT_EQ(frame.GetClientWindow(), static_cast<wxWindow*>(frame.GetChart()));
                  EXPECT_EQ(frame.GetChart()->GetParent(), static_cast<wxWindow*>(&frame));
                  EXPECT_FALSE(vertical->IsShown());
                  EXPECT_FALSE(frame.IsCommandEnabled(kCmdCsvExport));
                  EXPECT_TRUE(frame.IsCommandChecked(kCmdChartOnly));
                  EXPECT_FALSE(frame.IsCommandChecked(kCmdTopList));

                  frame.SetLayout(kCmdTopList);
                  EXPECT_EQ(frame.GetClientWindow(), vertical);
                  EXPECT_EQ(vertical->GetSashPosition(), 210);
                  EXPECT_EQ(horizontal->GetSashPosition(), 150);

                  // Browser tab 2 in the bottom-list layout lies above the list,
                  // and below it once the list is on top again.
                  frame.SetLayout(kCmdBottomList);
                  // A pane id two above kCmdShowChart takes the pane slot in the chart's place.
                  // The chart is hidden, and only the checked mark for that pane moves.
                  frame.ShowPane(kCmdShowChart + 2);
                  EXPECT_EQ(horizontal->GetWindow1(), frame.GetShownPane());
                  EXPECT_EQ(horizontal->GetWindow2(), static_cast<wxWindow*>(frame.GetListView()));
                  EXPECT_FALSE(frame.GetChart()->IsShown());
                  EXPECT_TRUE(frame.IsCommandChecked(kCmdShowChart + 2));
                  EXPECT_FALSE(frame.IsCommandChecked(kCmdShowChart));
                  frame.SetLayout(kCmdTopList);
                  EXPECT_EQ(horizontal->GetWindow1(), static_cast<wxWindow*>(frame.GetListView()));
                  EXPECT_EQ(horizontal->GetWindow2(), frame.GetShownPane());

                  // Left-navi nests the horizontal splitter, now holding the tree above the list,
                  // into the vertical one, and the pane slot goes to the right.
                  frame.SetLayout(kCmdLeftNavi);
                  EXPECT_EQ(vertical->GetWindow1(), static_cast<wxWindow*>(horizontal));
                  EXPECT_EQ(vertical->GetWindow2(), frame.GetShownPane());
                  EXPECT_EQ(horizontal->GetWindow1(), static_cast<wxWindow*>(frame.GetTreeView()));
                  EXPECT_EQ(horizontal->GetWindow2(), static_cast<wxWindow*>(frame.GetListView()));
                  frame.ShowPane(kCmdShowChart);
                  EXPECT_EQ(vertical->GetWindow2(), static_cast<wxWindow*>(frame.GetChart()));
                  EXPECT_TRUE(frame.GetChart()->IsShownOnScreen());
              }),
              1);
    // The top-list positions set at the start (210/150) are the ones written, even though the
    // frame closed in left-navi, so each layout's keys are saved separately.
    const CVariantMap written = WrittenSection("Window");
    EXPECT_EQ(written.Get("TopBottomListWidth").ToInt(), 210);
    EXPECT_EQ(written.Get("TopListHeight").ToInt(), 150);
    EXPECT_EQ(written.Get("Layout").ToInt(), kCmdLeftNavi);
}

TEST_F(MainFrameTest, IndicatorCommandsSwitchPlugInsOnAndOff) {
    // With this toggle saved, the chart starts with exactly one plugin, the one in row 1 of the
    // indicator table.
    Window().Set("VolumeToggle", 1);
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  CCandleChart& chart = *frame.GetChart();
                  ASSERT_EQ(chart.GetPlugins().size(), 1u);
                  EXPECT_EQ(chart.GetPlugins()[0], IndicatorCommandTable()[1].plugin); // volume
                  // As used here, -1 flips the indicator, so the second identical call removes the
                  // plugin it added, and 0 switches the other command's plugin off.
                  frame.ShowIndicator(32832, -1);                                      // MACD on
                  EXPECT_EQ(chart.GetPlugins().size(), 2u);
                  EXPECT_TRUE(frame.IsCommandChecked(32832));
                  frame.ShowIndicator(32832, -1); // and off again
                  frame.ShowIndicator(32829, 0);
                  EXPECT_TRUE(chart.GetPlugins().empty());
                  EXPECT_FALSE(frame.IsCommandChecked(32832));
                  EXPECT_FALSE(frame.IsCommandChecked(32829));
              }),
              1);
    // The switch made inside the run reaches the saved section, overriding the 1 seeded before
    // start.
    EXPECT_EQ(WrittenSection("Window").Get("VolumeToggle").ToInt(), 0);
}

TEST_F(MainFrameTest, BookmarkMessageAddsTheChartedBrandToThatBookmarkOnly) {
    String charted;
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  charted = GetChartBrandCode(*frame.GetChart());
                  CMessageBus& bus = CMessageBus::GetInstance();
                  // Both messages have no sender and carry only the bookmark name, so the brand is
                  // saved under the first name only, and no file is made for "none".
                  bus.Send("BookmarkAddCurrentBrand", nullptr, CVariantMap("Name", "お気に入り"));
                  bus.Send("BookmarkAddCurrentBrand", nullptr, CVariantMap("Name", "none"));
              }),
              1);
    CBrandList saved;
    ASSERT_TRUE(saved.Load(userFolder + "/profile/お気に入り.qf3"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Code(), charted);
    EXPECT_FALSE(platform::fs::Exists(userFolder + "/profile/none.qf3"));
}

TEST_F(MainFrameTest, UpdateCommandsPassTheirModeTableRowsToTheUpdateTool) {
    // Sets the market filter that ends up in the -m arguments of the market-wide update commands.
    Config().Set("IncludeMarkets", "東証");
    // Idle means the frame is no longer waiting for a tool process it started.
    auto idle = [](CMainFrame& frame) { return !frame.IsWaitingForTool(); };
    ASSERT_EQ(Run({
                  {[this](CMainFrame& f) { return AutoCheckDone(f); },
                   [](CMainFrame& f) {
                       // This run starts at once; the 32821 that follows is dropped because a tool
                       // is still being waited for, which is why the step after waits for idle and
                       // sends it again.
                       f.OnDatabaseDownload(10011);
                       // Refused while the first run is waited for.
                       f.OnDatabaseDownload(32821);
                   }},
                  {idle, [](CMainFrame& f) { f.OnDatabaseDownload(32821); }},
                  {idle, {}},
              }),
              1);
    const std::string& data = dataFolder;
    // Arguments reach the tool in the system's UTF-8.
    const std::string market = platform::text::Cp932ToUtf8("東証").value();
    // Three runs in order: one recorded before the first action, the one for 10011, and the
    // repeated 32821. The refused command leaves no run.
    EXPECT_EQ(ToolRuns("Quillet"), (std::vector<std::vector<std::string>>{
                                       {data, "13", "-m", market},
                                       {data, "10", "-b", "1001", "-y", "3", "-na"},
                                       {data, "14", "-m", market},
                                   }));
    // The refused command shows no box to the user.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainFrameTest, DatabaseToolRunsOnceAndTheDataAreReadAgainWhateverItsExitCode) {
    // The tool's exit code is not looked at; the reload finds the quick file gone.
    WriteTool("Ranzel", 3, "rm \"$1/daily/quick2.dat\"");
    ASSERT_EQ(Run({
                  {[this](CMainFrame& f) { return AutoCheckDone(f); },
                   [](CMainFrame& f) {
                       // The second call comes while the first run is being waited for, so exactly
                       // one run with only the data folder is recorded.
                       f.OnDatabaseEdit();
                       f.OnDatabaseEdit();
                   }},
                  {[](CMainFrame& f) { return !f.IsWaitingForTool(); }, {}},
              }),
              1);
    EXPECT_EQ(ToolRuns("Ranzel"), (std::vector<std::vector<std::string>>{{dataFolder}}));
    EXPECT_EQ(boxes, (std::vector<CapturedBox>{{"クイックDBを開けません", "Tessaro"}}));
}

TEST_F(MainFrameTest, ToolsThatCannotStartAreReportedByTheFrame) {
    // Only regular executable files are started.
    platform::fs::MakeDirectories(toolsFolder + "/Ranzel");
    ASSERT_EQ(Run([](CMainFrame& f) {
                  f.OnDatabaseEdit();
                  EXPECT_FALSE(f.IsWaitingForTool());
                  // With no brand charted, the brand-based command 10001 starts nothing, so the
                  // single recorded update run is not from it.
                  f.GetChart()->SetBrand("");
                  // A command for the charted brand does nothing without one.
                  f.OnDatabaseDownload(10001);
                  EXPECT_FALSE(f.IsWaitingForTool());
              }),
              1);
    EXPECT_EQ(boxes, (std::vector<CapturedBox>{{"DBエディタの起動に失敗しました", "Tessaro"}}));
    EXPECT_EQ(ToolRuns("Quillet").size(), 1u);
}

} // namespace
