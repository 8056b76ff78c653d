// The brand tree and list under the user's own input (XTest through xdotool)
// on openbox: the tree's name box that a second click on the selected node
// opens half a second later, which anything done elsewhere meanwhile stops,
// and list rows flicked onto a bookmark with few pointer motions between.
#include "../library/CommandOutput.h"
#include "StartupFixture.h"
#include "WindowManager.h"

#include "app/BrandCodeBox.h"
#include "chart/CandleChart.h"
#include "chart/ChartStyle.h"
#include "navigation/BrandListView.h"
#include "navigation/BrandTreeView.h"
#include "platform/toolbar.h"

#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

namespace {

// The node of the tree with the label, searched through the expanded groups.
wxTreeItemId Node(const wxTreeCtrl& tree, const char* label) {
    for (wxTreeItemId node = tree.GetFirstVisibleItem(); node.IsOk();
         node = tree.GetNextVisible(node))
        if (platform::ui::FromWx(tree.GetItemText(node)) == label) return node;
    return wxTreeItemId();
}

// The middle of a node's label on the screen.
wxPoint OnNode(const wxTreeCtrl& tree, const char* label) {
    wxRect rect;
    const wxTreeItemId node = Node(tree, label);
    if (!node.IsOk() || !tree.GetBoundingRect(node, rect, true)) return wxPoint();
    return tree.ClientToScreen(rect.GetPosition() + rect.GetSize() / 2);
}

class TreeInputTest : public ManagedStartupFixture {
protected:
    void SetUp() override {
        ManagedStartupFixture::SetUp();
        CCsvTable& bookmarks = settings.GetList("Bookmark");
        bookmarks.AddRow(CVariant("お気に入り"), 2);
        bookmarks.SetCell(CVariant("お気に入り"), 1, CVariant("0"));
    }
    std::string BookmarkFile() const {
        std::string data;
        platform::fs::ReadFile(userFolder + "/profile/お気に入り.qf3", data);
        return data;
    }
    // The start has settled, the frame has the keyboard and GTK shows the
    // toolbar, the tree and the list where wx placed them: the window manager
    // may activate the frame before GTK has laid it out, and the toolbar,
    // shown once the frame is, may come after that and push the panes down;
    // a click aimed from wx's rectangles then lands elsewhere. The layout
    // costs nothing to ask, the window manager a program run.
    bool Ready(CMainFrame& frame) const {
        return frame.GetToolBar()->IsShown() && LaidOut(frame.GetToolBar()) &&
               LaidOut(frame.GetTreeView()) && LaidOut(frame.GetListView()) &&
               AutoCheckDone(frame) && ActiveWindow() == XidOf(&frame);
    }
};

// What the user does elsewhere between 0.1 and 0.35 s after his second click
// on the selected node, as xdotool words, and what he must see then.
struct Elsewhere {
    const char* name;
    std::string (*words)(CMainFrame&);
    // The tree's own box opens only when nothing was done elsewhere.
    bool boxOpens = false;
    const char* selected = "為替";
    void (*check)(CMainFrame&) = nullptr;
};

const Elsewhere kElsewhere[] = {
    {"nothing", [](CMainFrame&) { return std::string("sleep 0.1"); }, true},
    {"a click into the code box and a code typed",
     [](CMainFrame& f) {
         return "mousemove " + At(f.GetBrandCombo()->GetScreenRect()) +
                " click 1 sleep 0.05 type --delay 80 1301";
     },
     false, "為替",
     [](CMainFrame& f) {
         // The code completed with the brand's name.
         EXPECT_TRUE(f.GetBrandCombo()->GetValue().StartsWith("1301 "))
             << f.GetBrandCombo()->GetValue();
         EXPECT_EQ(GetChartBrandCode(*f.GetChart()), "1301");
     }},
    {"a click on a list row",
     [](CMainFrame& f) {
         wxRect row;
         f.GetListView()->GetItemRect(1, row);
         return "mousemove " + At(f.GetListView()->ClientToScreen(row.GetPosition())) +
                " mousemove_relative 40 4 click 1";
     }},
    {"a click on the chart",
     [](CMainFrame& f) { return "mousemove " + At(f.GetChart()->GetScreenRect()) + " click 1"; }},
    {"a key that moves the selection", [](CMainFrame&) { return std::string("key Down"); }, false,
     "先物"},
    {"a click on the toolbar's 週 button",
     [](CMainFrame& f) {
         return "mousemove " +
                At(platform::toolbar::ToolScreenRect(f.GetToolBar(), ToWxId(kCmdWeeklyChart))) +
                " click 1";
     },
     false, "為替",
     [](CMainFrame& f) {
         // The chart turned weekly.
         ASSERT_NE(f.GetChart()->GetSeries(), nullptr);
         EXPECT_EQ(TimeFrameOf(*f.GetChart()->GetSeries()), kWeek);
     }},
    {"a menu of the menu bar opened and closed",
     [](CMainFrame& f) {
         const wxRect bar = f.GetMenuBar()->GetScreenRect();
         const std::string file = At(wxPoint(bar.x + 30, bar.y + bar.height / 2));
         return "mousemove " + file + " click 1 sleep 0.6 click 1";
     }},
    {"the cursor window activated",
     [](CMainFrame& f) {
         return "windowactivate " + std::to_string(XidOf(f.GetCursorWindow().GetWindow()));
     }},
    {"another program activated",
     [](CMainFrame&) { return "windowactivate " + std::to_string(OtherProgramsWindow()); }},
};

void PrintTo(const Elsewhere& elsewhere, std::ostream* out) {
    *out << elsewhere.name;
}

class TreeNameBoxTest : public TreeInputTest, public testing::WithParamInterface<Elsewhere> {};

// Click 為替, wait a second, click it again, then do something elsewhere:
// the name box opens only when nothing was, and the keys go where the user
// typed them; nothing is renamed.
TEST_P(TreeNameBoxTest, TheTreesOwnNameBoxOpensOnlyWhenNothingWasDoneElsewhere) {
    const Elsewhere& elsewhere = GetParam();
    ChildProgram other({"xmessage", "-geometry", "+900+700", "another program"});
    ASSERT_TRUE(other.Started()) << "xmessage cannot start";
    const std::string done = m_scratch.Path() + "/clicked";
    bool boxSeen = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxTextCtrl* edit = CMainFrame::GetInstance()->GetTreeView()->GetEditControl();
        if (edit && gtk_widget_get_mapped(edit->GetHandle())) boxSeen = true;
    });
    wxStopWatch clock;
    ASSERT_EQ(
        Run({{[&](CMainFrame& frame) {
                  return AutoCheckDone(frame) && OtherProgramsWindow() &&
                         IsManaged(frame.GetCursorWindow().GetWindow());
              },
              [](CMainFrame& frame) { Activate(&frame); }},
             {[&](CMainFrame& frame) { return Ready(frame); },
              [&](CMainFrame& frame) {
                  const CBrandTreeView& tree = *frame.GetTreeView();
                  ASSERT_EQ(platform::ui::FromWx(tree.GetItemText(tree.GetSelection())), "指数");
                  watch.Start(20);
                  // On its own, so the program meets the clicks as they come.
                  CommandOutput("(xdotool mousemove " + At(OnNode(tree, "為替")) +
                                " click 1 sleep 1 click 1 sleep 0.2 " + elsewhere.words(frame) +
                                "; touch '" + done + "') >/dev/null 2>&1 &");
              }},
             {[&](CMainFrame&) { return platform::fs::Exists(done); },
              [&](CMainFrame&) { clock.Start(); }},
             // Twice the control's half second after the last input.
             {[&](CMainFrame&) { return clock.Time() > 1000; },
              [&](CMainFrame& frame) {
                  watch.Stop();
                  CBrandTreeView& tree = *frame.GetTreeView();
                  EXPECT_EQ(boxSeen, elsewhere.boxOpens) << elsewhere.name;
                  EXPECT_EQ(platform::ui::FromWx(tree.GetItemText(tree.GetSelection())),
                            elsewhere.selected)
                      << elsewhere.name;
                  if (elsewhere.check) elsewhere.check(frame);
                  if (tree.GetEditControl()) tree.EndEditLabel(tree.GetSelection(), true);
                  EXPECT_TRUE(Node(tree, "為替").IsOk()) << "the node lost its label";
              }}}),
        1);
}

INSTANTIATE_TEST_SUITE_P(Elsewhere, TreeNameBoxTest, testing::ValuesIn(kElsewhere),
                         [](const testing::TestParamInfo<Elsewhere>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Rows pressed on and released over the bookmark with a few pointer motions
// between, the program busy meanwhile (GTK then merges the motions into one):
// once the pointer is past the drag threshold the rows are added. A click
// adds nothing.
TEST_F(TreeInputTest, RowsFlickedOntoABookmarkAreAdded) {
    struct Flick {
        int row;
        int motions;
        const char* file;
    };
    const Flick flicks[] = {
        {0, 0, ""},
        {0, 1, "1001\r\n"},
        {1, 3, "1001\r\n1002\r\n"},
        {2, 4, "1001\r\n1002\r\n1003\r\n"},
    };
    // Releases the list has taken since the last flick: the check waits for one.
    int releases = 0;
    std::vector<Step> steps{{[this](CMainFrame& frame) { return Ready(frame); },
                             [&releases](CMainFrame& frame) {
                                 CBrandTreeView& tree = *frame.GetTreeView();
                                 tree.Expand(Node(tree, "お気に入り"));
                                 frame.GetListView()->Bind(wxEVT_LEFT_UP,
                                                           [&releases](wxMouseEvent& event) {
                                                               ++releases;
                                                               event.Skip();
                                                           });
                             }}};
    for (const Flick& flick : flicks) {
        steps.push_back(
            {nullptr, [flick, &releases](CMainFrame& frame) {
                 releases = 0;
                 CBrandListView& list = *frame.GetListView();
                 wxRect row;
                 ASSERT_TRUE(list.GetItemRect(flick.row, row));
                 const wxPoint from = list.ClientToScreen(row.GetPosition() + wxPoint(40, 4));
                 // The second お気に入り: the bookmark under its group.
                 const CBrandTreeView& tree = *frame.GetTreeView();
                 const wxTreeItemId group = Node(tree, "お気に入り");
                 wxRect label;
                 ASSERT_TRUE(tree.GetBoundingRect(tree.GetNextVisible(group), label, true));
                 const wxPoint to = tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2);
                 std::string words = "mousemove " + At(from) + " mousedown 1";
                 for (int i = 1; i <= flick.motions; ++i)
                     words += " sleep 0.01 mousemove " + At(from + (to - from) * i / flick.motions);
                 CommandOutput("xdotool " + words + " mouseup 1");
             }});
        steps.push_back({[&releases](CMainFrame&) { return releases > 0; },
                         [this, flick](CMainFrame& frame) {
                             EXPECT_EQ(BookmarkFile(), flick.file)
                                 << flick.motions << " motions from row " << flick.row;
                             EXPECT_FALSE(frame.GetListView()->IsDragging());
                         }});
    }
    ASSERT_EQ(Run(steps), 1);
}

} // namespace
