// The main frame's commands end to end: the messages they send, the CSV
// export, the training simulator, the print preview in the client area and
// the brand-code box on the toolbar.
#include "StartupFixture.h"

#include "../common/ModalDriver.h"

#include "app/BrandCodeBox.h"
#include "app/CommandIds.h"
#include "chart/CandleChart.h"
#include "core/CsvTable.h"
#include "dialogs/ScreeningDlg.h"
#include "navigation/BCSEditDlg.h"
#include "navigation/BrandListView.h"
#include "navigation/BTIEditDlg.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/GroupFilters.h"
#include "navigation/NewNameDlg.h"

#include <memory>

#include <wx/accel.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

// Sends the command as a menu event through the frame's own event processing, as a click on its
// menu item would, so the handler has run by the time the call returns.
void RunCommand(CMainFrame& frame, int command) {
    wxCommandEvent event(wxEVT_MENU, ToWxId(command));
    frame.ProcessWindowEvent(event);
}

// Keeps every message the bus hands it, in order, with its sender and parameters, so a test can
// see exactly what one command sent.
struct Recorder : CMessageListener {
    struct Message {
        String name;
        const void* sender;
        CVariantMap params;
    };
    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override {
        messages.push_back({name, sender, params});
    }
    std::vector<Message> messages;
};

// The base set-up runs first; the data and the Quillet tool are then in place before any test
// starts the frame.
class MainFrameCommandsTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        MakeData();
        WriteTool("Quillet", 0);
    }
};

TEST_F(MainFrameCommandsTest, ChartAndBookmarkCommandsSendTheirMessagesFromTheFrame) {
    const struct {
        int command;
        const char* message;
        const char* key; // null: no parameters
        // Compared through ToString, so a string such as "Day" and an int such as -1 are checked
        // the same way.
        CVariant value;
    } cases[] = {
        {kCmdDailyChart, "CandleChangeTimeFrame", "TimeFrame", "Day"},
        {kCmdWeeklyChart, "CandleChangeTimeFrame", "TimeFrame", "Week"},
        {kCmdMonthlyChart, "CandleChangeTimeFrame", "TimeFrame", "Month"},
        {kCmdWiderCandles, "CandleChangeBarWidth", "Increment", -1},
        {kCmdNarrowerCandles, "CandleChangeBarWidth", "Increment", 1},
        {kCmdNewScreening, "NewScreening", nullptr, CVariant()},
        {kCmdNewBookmark, "NewBookmark", nullptr, CVariant()},
    };
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  // The recorder lives on this lambda's stack, so it is unsubscribed below before
                  // it goes away.
                  Recorder recorder;
                  CMessageBus& bus = CMessageBus::GetInstance();
                  // Only these four names are watched: anything else the commands send is not
                  // counted.
                  for (const char* name : {"CandleChangeTimeFrame", "CandleChangeBarWidth",
                                           "NewScreening", "NewBookmark"})
                      bus.Subscribe(&recorder, name);
                  for (const auto& c : cases) {
                      // Cleared before each command, so a size of one means this command alone
                      // sent exactly one watched message.
                      recorder.messages.clear();
                      RunCommand(frame, c.command);
                      ASSERT_EQ(recorder.messages.size(), 1u) << c.command;
                      const Recorder::Message& sent = recorder.messages[0];
                      EXPECT_EQ(sent.name, c.message);
                      // The frame itself must be named as the sender.
                      EXPECT_EQ(sent.sender, &frame);
                      if (c.key) {
                          EXPECT_EQ(sent.params.size(), 1u) << c.command;
                          // For example, the wider-candles command must send CandleChangeBarWidth
                          // with Increment "-1" and no other parameter.
                          EXPECT_EQ(sent.params.Get(c.key).ToString(), c.value.ToString())
                              << c.command;
                      } else {
                          EXPECT_TRUE(sent.params.empty()) << c.command;
                      }
                  }
                  bus.Unsubscribe(&recorder);
                  // Back and forward with the chart in the pane slot do nothing.
                  RunCommand(frame, kCmdBrowserBack);
                  // Neither back nor forward leaves the chart's slot for another pane.
                  RunCommand(frame, kCmdBrowserForward);
                  EXPECT_EQ(frame.GetShownPane(), static_cast<wxWindow*>(frame.GetChart()));
              }),
              1);
}

TEST_F(MainFrameCommandsTest, CsvExportWritesTheListRowsAndFollowsTheLayout) {
    // The export that succeeds writes here; the one below points into a folder that does not
    // exist, so it fails.
    const std::string written = m_scratch.Path() + "/list.csv";
    const std::string unwritable = m_scratch.Path() + "/no such folder/list.csv";
    ASSERT_EQ(
        Run([&](CMainFrame& frame) {
            // An item that shows nothing leaves no column: nothing to export.
            CFilterBookmark bookmark("b");
            // An item with no column spec shows no column.
            CBrandTreeItem bare(&bookmark, nullptr);
            CVariantMap params;
            // The item reaches the frame as its address, carried as a 64-bit integer under "BTI";
            // the item must stay alive while the frame uses it.
            params.Set("BTI", CVariant(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&bare))));
            CMessageBus::GetInstance().Send("BrandGroupChanged", nullptr, params);
            EXPECT_FALSE(frame.IsCommandEnabled(kCmdCsvExport));

            CFilterCategory stocks(1);
            // Spec "0" gives the item columns, so the export comes on.
            CBrandTreeItem item(&stocks, CColumnSpecManager::Instance().Find("0"));
            params.Set("BTI", CVariant(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&item))));
            CMessageBus::GetInstance().Send("BrandGroupChanged", nullptr, params);
            EXPECT_TRUE(frame.IsCommandEnabled(kCmdCsvExport));
            // Each export, good or failed, shows a box; both are checked after the run.
            EXPECT_TRUE(frame.ExportCsvTo(written));
            EXPECT_FALSE(frame.ExportCsvTo(unwritable));

            // With the chart alone, there is no list to export.
            frame.SetLayout(kCmdChartOnly);
            EXPECT_FALSE(frame.IsCommandEnabled(kCmdCsvExport));
            // The update-UI rule, not only the layout change, keeps it off.
            frame.GetMenuBar()->Enable(ToWxId(kCmdCsvExport), true);
            // Forcing the menu item on and then running the update-UI pass shows that the pass
            // switches it off again.
            frame.DoMenuUpdates();
            EXPECT_FALSE(frame.IsCommandEnabled(kCmdCsvExport));
            frame.SetLayout(kCmdBottomList);
            EXPECT_TRUE(frame.IsCommandEnabled(kCmdCsvExport));

            // The header and one line per stock, as the list shows them.
            CCsvTable file;
            // The file read back is the one written above, before the layout changes.
            ASSERT_TRUE(file.Load(written));
            const CBrandListView& list = *frame.GetListView();
            // One header row plus one row per list item; for example, three stocks give four rows.
            ASSERT_EQ(file.GetRows().size(), static_cast<size_t>(list.GetItemCount()) + 1);
            // At least one stock, so row 1 exists.
            ASSERT_GE(list.GetItemCount(), 1);
            EXPECT_EQ(file.GetRows()[0][0].ToString(), "No.");
            EXPECT_EQ(file.GetRows()[0][2].ToString(), "銘柄名");
            // The first column numbers the rows from 1; the next two are the list's own texts for
            // its first item.
            EXPECT_EQ(file.GetRows()[1][0].ToString(), "1");
            EXPECT_EQ(file.GetRows()[1][1].ToString(),
                      platform::ui::FromWx(list.GetItemText(0, 1)));
            EXPECT_EQ(file.GetRows()[1][2].ToString(),
                      platform::ui::FromWx(list.GetItemText(0, 2)));
        }),
        1);
    // The success box comes first, then the failure box, both titled Tessaro.
    EXPECT_EQ(boxes,
              (std::vector<CapturedBox>{{"リストビューをCSV出力しました", "Tessaro"},
                                        {"リストビューのCSV出力に失敗しました", "Tessaro"}}));
}

// The same command both opens and closes the simulator; its menu check follows it, and the
// simulator's parent is the frame.
TEST_F(MainFrameCommandsTest, TrainingCommandOpensAndClosesTheSimulatorWithItsCheck) {
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  RunCommand(frame, kCmdTraining);
                  ASSERT_TRUE(frame.GetTrainingDialog().IsCreated());
                  EXPECT_TRUE(frame.IsCommandChecked(kCmdTraining));
                  EXPECT_EQ(frame.GetTrainingDialog().GetWindow()->GetParent(),
                            static_cast<wxWindow*>(&frame));
                  RunCommand(frame, kCmdTraining);
                  EXPECT_FALSE(frame.GetTrainingDialog().IsCreated());
                  EXPECT_FALSE(frame.IsCommandChecked(kCmdTraining));
              }),
              1);
}

// Closing the simulator's window does not end it at once, so a second step waits until it is gone
// before checking the menu item.
TEST_F(MainFrameCommandsTest, TheSimulatorsCloseBoxEndsItThroughTheFrame) {
    ASSERT_EQ(
        Run({{[this](CMainFrame& frame) { return AutoCheckDone(frame); },
              [](CMainFrame& frame) {
                  RunCommand(frame, kCmdTraining);
                  ASSERT_TRUE(frame.GetTrainingDialog().IsCreated());
                  frame.GetTrainingDialog().GetWindow()->Close();
              }},
             {[](CMainFrame& frame) { return !frame.GetTrainingDialog().IsCreated(); },
              [](CMainFrame& frame) { EXPECT_FALSE(frame.IsCommandChecked(kCmdTraining)); }}}),
        1);
}

TEST_F(MainFrameCommandsTest, ScreeningEditCommandOpensTheEditorOverTheUsersScreenings) {
    // Set once the editor's modal loop has returned; the second step waits for it.
    bool closed = false;
    ASSERT_EQ(Run({{[this](CMainFrame& frame) { return AutoCheckDone(frame); },
                    [&closed](CMainFrame& frame) {
                        // Run from the loop, so that the frame's steps wait while the editor is up.
                        wxTheApp->CallAfter([&closed, &frame] {
                            // The first lambda issues the command that opens the editor; the
                            // second works in the editor while it is up and cancels it.
                            RunModal(
                                [&frame] {
                                    RunCommand(frame, kCmdScreeningEdit);
                                    return 0;
                                },
                                [&frame] {
                                    wxDialog* editor = ShownModal();
                                    ASSERT_NE(editor, nullptr);
                                    EXPECT_EQ(editor->GetParent(), static_cast<wxWindow*>(&frame));
                                    auto* filters = dynamic_cast<wxChoice*>(
                                        editor->FindWindow(CScreeningDlg::kIdFilters));
                                    ASSERT_NE(filters, nullptr);
                                    // The screening of the profile a first start installs.
                                    ASSERT_EQ(filters->GetCount(), 1u);
                                    EXPECT_EQ(platform::ui::FromWx(filters->GetString(0)),
                                              "ゴールデンクロス(5日・25日)");
                                    // The editor opens with no screening chosen.
                                    EXPECT_EQ(filters->GetSelection(), wxNOT_FOUND);
                                    Click(editor, wxID_CANCEL);
                                });
                            // Only after the editor has closed, so the second step does not see
                            // the frame before then.
                            closed = true;
                        });
                    }},
                   {[&closed](CMainFrame&) { return closed; }, {}}}),
              1);
}

TEST_F(MainFrameCommandsTest, ColumnSpecCommandReloadsTheSpecsAfterTheEditorsOk) {
    // The file behind spec "0", which must still be there after the reload.
    const std::string shipped = userFolder + "/profile/0.qf5";
    // The spec object before any edit, to tell a reload from no reload by its address.
    CBrandColumnSpec* before = nullptr;
    bool closed = false;
    // Runs the editor from the loop and sets closed once it returns; steps is copied into the
    // queued call, since the caller's copy is gone by then.
    auto edit = [&closed](CMainFrame& frame, std::function<void()> steps) {
        // Run from the loop, so that the frame's steps wait while the editor is up.
        wxTheApp->CallAfter([&closed, &frame, steps] {
            RunModal(
                [&frame] {
                    RunCommand(frame, kCmdColumnSpecEdit);
                    return 0;
                },
                steps);
            closed = true;
        });
    };
    // Used by both later steps; closed is reset before the second edit so the third step waits for
    // that one.
    auto editorClosed = [&closed](CMainFrame&) { return closed; };
    ASSERT_EQ(Run({{[this](CMainFrame& frame) { return AutoCheckDone(frame); },
                    [&](CMainFrame& frame) {
                        before = CColumnSpecManager::Instance().Find("0");
                        edit(frame, [&frame] {
                            wxDialog* editor = ShownModal();
                            ASSERT_NE(editor, nullptr);
                            EXPECT_EQ(editor->GetParent(), static_cast<wxWindow*>(&frame));
                            auto* specs =
                                dynamic_cast<wxChoice*>(editor->FindWindow(CBCSEditDlg::kIdSpecs));
                            // No spec is chosen when the editor opens.
                            EXPECT_EQ(specs->GetSelection(), wxNOT_FOUND);
                            Click(editor, wxID_CANCEL);
                        });
                    }},
                   // Cancel reloads nothing.
                   {editorClosed,
                    [&](CMainFrame& frame) {
                        // The same object is still there after Cancel: nothing was read again.
                        EXPECT_EQ(CColumnSpecManager::Instance().Find("0"), before);
                        // Kept in memory only: a reload reads the file again.
                        ASSERT_TRUE(before->AddColumn("x", "PER()", 0, 10, 0));
                        closed = false;
                        // Any message box asked from here on is answered Yes without showing.
                        platform::ui::SetMessageBoxHook(
                            [](const std::string&, const std::string&, int) {
                                return platform::ui::kAnswerYes;
                            });
                        edit(frame, [] {
                            wxDialog* editor = ShownModal();
                            auto* specs =
                                dynamic_cast<wxChoice*>(editor->FindWindow(CBCSEditDlg::kIdSpecs));
                            // SetSelection sends no event, so the choice event is sent by hand to
                            // make the editor react.
                            specs->SetSelection(0);
                            wxCommandEvent chosen(wxEVT_CHOICE, CBCSEditDlg::kIdSpecs);
                            chosen.SetEventObject(specs);
                            specs->GetEventHandler()->ProcessEvent(chosen);
                            // Queued before the New click, since that click blocks in the name
                            // dialog's modal loop; the queued call runs inside it, names the spec
                            // "mine" and confirms.
                            wxTheApp->CallAfter([] {
                                Type(ShownModal(), CNewNameDlg::kIdName, "mine");
                                Click(ShownModal(), wxID_OK);
                            });
                            Click(editor, CBCSEditDlg::kIdNew);
                            Click(editor, CBCSEditDlg::kIdDelete); // "mine"
                            // OK is what makes the frame read the specs again.
                            Click(editor, wxID_OK);
                        });
                    }},
                   // OK reloads: the specs are read again, the removed one's file is gone.
                   {editorClosed,
                    [&](CMainFrame&) {
                        // A fresh lookup, since the reload may have replaced the object found
                        // before.
                        CBrandColumnSpec* reloaded = CColumnSpecManager::Instance().Find("0");
                        ASSERT_NE(reloaded, nullptr);
                        // Seven columns, with the one added in memory gone, shows the spec was
                        // read from its file again.
                        EXPECT_EQ(reloaded->size(), 7u);
                        EXPECT_EQ(CColumnSpecManager::Instance().size(), 1u);
                        EXPECT_TRUE(platform::fs::Exists(shipped));
                        // "mine" was made and deleted in the same edit, so it leaves no file.
                        EXPECT_FALSE(platform::fs::Exists(userFolder + "/profile/mine.qf5"));
                    }}}),
              1);
}

// Both prompts are registered at start-up: the property dialog, and the
// screening editor behind its filter button.
TEST_F(MainFrameCommandsTest, TheTreeItemsPropertyCommandOpensThePropertyDialog) {
    // The item's menu command opens its property dialog modally; the filter button there opens the
    // screening editor over it.
    ASSERT_EQ(Run([](CMainFrame&) {
                  CBTIScreeningItem item("mine");
                  std::vector<std::string> titles;
                  RunModal(
                      [&item] {
                          item.OnMenuCommand("プロパティ");
                          return 0;
                      },
                      [&titles] {
                          wxDialog* property = ShownModal();
                          ASSERT_NE(property, nullptr);
                          titles.push_back(platform::ui::FromWx(property->GetTitle()));
                          // Queued before the filter button is clicked, it runs inside the
                          // editor's modal loop; with no editor shown, titles keeps one entry and
                          // the check below fails.
                          wxTheApp->CallAfter([&titles] {
                              if (wxDialog* editor = ShownModal()) {
                                  titles.push_back(platform::ui::FromWx(editor->GetTitle()));
                                  Click(editor, wxID_CANCEL);
                              }
                          });
                          Click(property, CBTIEditDlg::kIdEditFilter);
                          Click(property, wxID_CANCEL);
                      });
                  // Both dialogs came up, the property dialog first.
                  EXPECT_EQ(titles, (std::vector<std::string>{"ツリービューの編集",
                                                              "スクリーニングフィルタの編集"}));
              }),
              1);
}

TEST_F(MainFrameCommandsTest, PreviewTakesTheClientAreaAndAPaneChosenMeanwhileComesBack) {
    // Stored in the settings before the frame starts, so the frame comes up with the chart alone.
    Window().Set("Layout", kCmdChartOnly);
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  ASSERT_EQ(frame.GetLayout(), kCmdChartOnly);
                  // The preview needs a printer; without one the test stops here.
                  ASSERT_TRUE(frame.GetPrinter().HasPrinter());
                  RunCommand(frame, kCmdPrintPreview);
                  wxWindow* preview = frame.GetPrintPreview().GetWindow();
                  ASSERT_NE(preview, nullptr);
                  // The preview replaces whatever was in the client area.
                  EXPECT_EQ(frame.GetClientWindow(), preview);
                  EXPECT_TRUE(frame.IsCommandChecked(kCmdPrintPreview));
                  EXPECT_FALSE(frame.GetCursorWindow().GetWindow()->IsShown());
                  for (int layout : kLayoutCommands)
                      EXPECT_FALSE(frame.IsCommandEnabled(layout)) << layout;
                  // A layout change asked during the preview is ignored: the layout stays chart
                  // only.
                  frame.SetLayout(kCmdTopList);
                  EXPECT_EQ(frame.GetLayout(), kCmdChartOnly);

                  // The pane changes under the preview, which stays in view.
                  frame.ShowPane(kCmdShowChart + 2);
                  // Choosing a pane under the preview leaves the preview in view; the new pane
                  // becomes the shown one but stays hidden.
                  EXPECT_EQ(frame.GetClientWindow(), preview);
                  EXPECT_FALSE(frame.GetShownPane()->IsShown());

                  // The same command ends the preview: the pane chosen meanwhile takes the client
                  // area, the chart stays hidden, and the cursor window and layout commands come
                  // back.
                  RunCommand(frame, kCmdPrintPreview);
                  EXPECT_FALSE(frame.GetPrintPreview().IsShown());
                  EXPECT_EQ(frame.GetClientWindow(), frame.GetShownPane());
                  EXPECT_TRUE(frame.GetShownPane()->IsShown());
                  EXPECT_FALSE(frame.GetChart()->IsShown());
                  EXPECT_FALSE(frame.IsCommandChecked(kCmdPrintPreview));
                  EXPECT_TRUE(frame.GetCursorWindow().GetWindow()->IsShown());
                  for (int layout : kLayoutCommands)
                      EXPECT_TRUE(frame.IsCommandEnabled(layout)) << layout;
              }),
              1);
}

// The menu names only print's key; the frame's other keys are commands of
// no item (FrameKeysTest).
TEST_F(MainFrameCommandsTest, OnlyPrintShowsItsKeyInTheMenu) {
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  std::vector<std::pair<int, wxString>> keyed;
                  // Walks every menu, going into each submenu before noting the item that holds
                  // it.
                  std::function<void(wxMenu*)> collect = [&](wxMenu* menu) {
                      for (wxMenuItem* item : menu->GetMenuItems()) {
                          if (item->GetSubMenu()) collect(item->GetSubMenu());
                          // GetAccel hands back a new entry, or null when the item has no key; the
                          // unique_ptr frees it.
                          if (std::unique_ptr<wxAcceleratorEntry> accel{item->GetAccel()})
                              keyed.emplace_back(item->GetId(), accel->ToString());
                      }
                  };
                  for (size_t i = 0; i < frame.GetMenuBar()->GetMenuCount(); ++i)
                      collect(frame.GetMenuBar()->GetMenu(i));
                  // Exactly one keyed item in the whole menu bar: print, shown as Ctrl+P.
                  EXPECT_EQ(keyed,
                            (std::vector<std::pair<int, wxString>>{{ToWxId(kCmdPrint), "Ctrl+P"}}));
              }),
              1);
}

TEST_F(MainFrameCommandsTest, TheToolbarHoldsOneBrandCodeBoxThatChartsATypedCode) {
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  frame.UpdateSiteCaptions();
                  CBrandCodeBox* box = frame.GetBrandCombo();
                  ASSERT_NE(box, nullptr);
                  // The toolbar's control for the box's command id is the same box the frame hands
                  // out.
                  EXPECT_EQ(frame.GetToolBar()->FindControl(ToWxId(kCmdBrandCombo)),
                            static_cast<wxControl*>(box));
                  int boxes = 0;
                  // Counts every box of that type among the toolbar's children; any second copy
                  // would fail the check.
                  for (wxWindow* child : frame.GetToolBar()->GetChildren())
                      boxes += dynamic_cast<CBrandCodeBox*>(child) != nullptr;
                  EXPECT_EQ(boxes, 1);
                  // A typed code is charted through the bus.
                  box->SetValue("1002");
                  // The chart has the code as soon as SetValue returns.
                  EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), "1002");
              }),
              1);
}

// wx reports a program it could not start through its log, which shows an
// English error box at the next idle time.
class LoggedErrors : public wxLog {
public:
    // Warnings and errors logged while this target is active.
    std::vector<wxString> lines;

protected:
    // Lower levels are the more serious ones, so this keeps warnings, errors and fatal errors and
    // drops the rest.
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
        if (level <= wxLOG_Warning) lines.push_back(text);
    }
};

TEST_F(MainFrameCommandsTest, HelpAndHomePageSayNothingWhenNoBrowserStarts) {
    // An empty folder as the whole PATH, so no browser program can be found.
    const std::string emptyFolder = m_scratch.Path() + "/nothing";
    platform::fs::MakeDirectories(emptyFolder);
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  // Saved here and put back once both commands have run.
                  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
                  ::setenv("PATH", emptyFolder.c_str(), 1);
                  ::unsetenv("BROWSER");
                  LoggedErrors errors;
                  // SetActiveTarget returns the target it replaces, which is put back below.
                  wxLog* previous = wxLog::SetActiveTarget(&errors);
                  RunCommand(frame, kCmdHelp);
                  RunCommand(frame, kCmdHomePage);
                  // Flushed before the old target returns, so anything the log held back reaches
                  // this target and is not shown later as a box.
                  wxLog::FlushActive();
                  wxLog::SetActiveTarget(previous);
                  ::setenv("PATH", path.c_str(), 1);
                  // Neither command logged anything.
                  EXPECT_EQ(errors.lines, std::vector<wxString>());
              }),
              1);
    // Nor did either command show a box of the program's own.
    EXPECT_TRUE(boxes.empty());
}

} // namespace
