// The program as it opens under a window manager (openbox), which places new
// windows itself: the main window and the cursor window where they were
// saved, the cursor window above the frame, the code box outside the
// toolbar's overflow, and a fresh start that GTK has nothing to complain of.
#include "../library/CommandOutput.h"
#include "GtkComplaints.h"
#include "StartupFixture.h"
#include "WindowManager.h"

#include "app/BrandCodeBox.h"
#include "chart/CandleChart.h"
#include "chart/ScreenPlacement.h"
#include "navigation/BrandTreeView.h"
#include "platform/toolbar.h"

#include <algorithm>
#include <optional>

#include <cstdlib>
#include <cstdio>

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

namespace {

// Both windows taken in by the window manager. Openbox started on a loaded
// machine can own the display a while before it adopts windows mapped
// meanwhile, and until then it stacks nothing.
bool Managed(CMainFrame& frame) {
    wxWindow* cursor = frame.GetCursorWindow().GetWindow();
    const std::vector<unsigned long> stack = Stacking();
    return cursor && StackedAt(stack, cursor) < stack.size() &&
           StackedAt(stack, &frame) < stack.size();
}

// Where a window stands, give or take its title bar and border: wx may report
// the frame's or the client's corner, depending on when the window manager
// told it the decoration sizes.
bool PlacedAt(wxWindow* window, wxPoint at) {
    const wxPoint p = window->GetPosition();
    return std::abs(p.x - at.x) <= 4 && std::abs(p.y - at.y) <= 40;
}

// The cursor window with no place of its own opens over the chart, clear of
// the menu bar and the toolbar.
bool CursorOverTheChart(CMainFrame& frame) {
    wxWindow* cursor = frame.GetCursorWindow().GetWindow();
    return cursor && frame.GetChart()->GetScreenRect().Contains(cursor->GetScreenRect());
}

class WindowManagerTest : public ManagedStartupFixture {
protected:
    void SetUp() override {
        ManagedStartupFixture::SetUp();
        if (IsSkipped()) return;
        m_complaints.emplace();
    }
    void TearDown() override {
        m_complaints.reset();
        ManagedStartupFixture::TearDown();
    }

    // Runs until the window manager has placed the windows, then `check`.
    // A loaded machine may take longer than the usual 700 ms to settle:
    // `settled`, when given, is waited for up to 8 s.
    int RunPlaced(std::function<void(CMainFrame&)> check,
                  std::function<bool(CMainFrame&)> settled = nullptr) {
        wxStopWatch placed;
        bool started = false;
        return Run({{[this](CMainFrame& f) { return AutoCheckDone(f); },
                     [&](CMainFrame&) {
                         started = true;
                         placed.Start();
                     }},
                    {[&](CMainFrame& f) {
                         return started && placed.Time() > 700 &&
                                (!settled || settled(f) || placed.Time() > 8000);
                     },
                     check}});
    }

    // One start with the two rectangles saved; the windows must open at the
    // given places (the main window's null place: the screen's bottom right;
    // the cursor window's: over the chart).
    void ExpectPlaces(const char* mainRect, const char* cursorRect, wxPoint mainAt,
                      wxPoint cursorAt) {
        Window().Set("MainWindowRect", mainRect);
        Window().Set("CursorWindowRect", cursorRect);
        if (mainAt == wxPoint(0, 0)) {
            const wxRect screen = wxDisplay(0u).GetClientArea();
            mainAt = {screen.GetRight() + 1 - 1100, screen.GetBottom() + 1 - 700};
        }
        const auto cursorPlaced = [&](CMainFrame& frame) {
            wxWindow* cursor = frame.GetCursorWindow().GetWindow();
            return cursorAt == wxPoint(0, 0) ? CursorOverTheChart(frame)
                                             : cursor && PlacedAt(cursor, cursorAt);
        };
        ASSERT_EQ(RunPlaced(
                      [&](CMainFrame& frame) {
                          EXPECT_TRUE(PlacedAt(&frame, mainAt))
                              << frame.GetPosition().x << "," << frame.GetPosition().y;
                          wxWindow* cursor = frame.GetCursorWindow().GetWindow();
                          ASSERT_NE(cursor, nullptr);
                          EXPECT_TRUE(cursorPlaced(frame))
                              << cursor->GetPosition().x << "," << cursor->GetPosition().y;
                      },
                      [&](CMainFrame& frame) {
                          return PlacedAt(&frame, mainAt) && cursorPlaced(frame) && Managed(frame);
                      }),
                  1);
    }

    std::optional<GtkComplaints> m_complaints;
};

// A first start: the frame whole at the default corner, the cursor window
// over its chart and above it, the keyboard in the frame, and not a word
// from GTK.
TEST_F(WindowManagerTest, AFreshStartOpensWholeAndQuiet) {
    ASSERT_EQ(RunPlaced(
                  [](CMainFrame& frame) {
                      EXPECT_TRUE(PlacedAt(&frame, wxPoint(100, 100)));
                      // Room for the chart, and every button up to the code box.
                      EXPECT_GE(frame.GetSize().x, 1000);
                      EXPECT_GE(frame.GetSize().y, 600);
                      wxWindow* box = frame.GetBrandCombo();
                      const int boxRight = box->GetPosition().x + box->GetSize().x;
                      EXPECT_TRUE(box->IsShownOnScreen());
                      EXPECT_LE(boxRight, frame.GetToolBar()->GetClientSize().x);
                      EXPECT_GE(frame.GetMinSize().x, boxRight);

                      // The cursor window over the chart, not over the menus,
                      // and above the frame.
                      wxWindow* cursor = frame.GetCursorWindow().GetWindow();
                      ASSERT_NE(cursor, nullptr);
                      EXPECT_TRUE(CursorOverTheChart(frame))
                          << cursor->GetPosition().x << "," << cursor->GetPosition().y;
                      const std::vector<unsigned long> stack = Stacking();
                      EXPECT_GT(StackedAt(stack, cursor), StackedAt(stack, &frame));
                      // Above, but the keyboard stays with the frame.
                      EXPECT_EQ(ActiveWindow(), XidOf(&frame));
                  },
                  [](CMainFrame& frame) {
                      return PlacedAt(&frame, wxPoint(100, 100)) && CursorOverTheChart(frame) &&
                             frame.GetSize().x >= 1000 && frame.GetSize().y >= 600 &&
                             Managed(frame) && ActiveWindow() == XidOf(&frame);
                  }),
              1);
    for (const std::string& line : m_complaints->Lines())
        ADD_FAILURE() << line;
}

// The window manager takes in the cursor window before the frame (a start
// that maps them in that order, made here by hiding and showing the frame):
// a click into the frame, which the window manager answers by raising it,
// leaves the cursor window above it all the same.
TEST_F(WindowManagerTest, TheCursorWindowStaysAboveTheFrameItWasMappedBefore) {
    wxStopWatch clock;
    const auto frameManaged = [](CMainFrame& frame) {
        const std::vector<unsigned long> stack = Stacking();
        return StackedAt(stack, &frame) < stack.size();
    };
    ASSERT_EQ(Run({{[this](CMainFrame& f) { return AutoCheckDone(f) && Managed(f); },
                    [](CMainFrame& frame) { frame.Hide(); }},
                   {[&](CMainFrame& frame) { return !frameManaged(frame); },
                    [&](CMainFrame& frame) {
                        frame.Show();
                        clock.Start();
                    }},
                   {[&](CMainFrame& frame) {
                        return clock.Time() > 700 &&
                               ((frameManaged(frame) && ActiveWindow() == XidOf(&frame)) ||
                                clock.Time() > 8000);
                    },
                    [&](CMainFrame& frame) {
                        const wxRect tree = frame.GetTreeView()->GetScreenRect();
                        CommandOutput("xdotool mousemove " + std::to_string(tree.x + 40) + " " +
                                      std::to_string(tree.y + tree.height - 40) + " click 1");
                        clock.Start();
                    }},
                   {[&](CMainFrame&) { return clock.Time() > 700; },
                    [](CMainFrame& frame) {
                        wxWindow* cursor = frame.GetCursorWindow().GetWindow();
                        ASSERT_NE(cursor, nullptr);
                        const std::vector<unsigned long> stack = Stacking();
                        EXPECT_LT(StackedAt(stack, &frame), stack.size());
                        EXPECT_GT(StackedAt(stack, cursor), StackedAt(stack, &frame));
                        EXPECT_TRUE(frame.IsCommandChecked(kCmdCursorWindow));
                        // The keyboard stays with the frame.
                        EXPECT_EQ(ActiveWindow(), XidOf(&frame));
                    }}}),
              1);
}

// The start's box on the screen, once it is there.
wxDialog* ShownModalBox() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window);
            dialog && dialog->IsModal() && dialog->IsShownOnScreen())
            return dialog;
    return nullptr;
}

// A window manager that starts with the program takes in the box the start
// shows ("Quilletの起動に失敗しました", the update tool being absent) before
// it knows the box's owner: the box ends above the frame with the keyboard,
// and its own button closes it.
class LateWindowManagerTest : public StartupFixture {
protected:
    void SetUp() override {
        if (HasWindowManager()) GTEST_SKIP() << "a window manager runs already";
        StartupFixture::SetUp();
        MakeData();
        platform::ui::SetMessageBoxHook({}); // the real box
    }
};

TEST_F(LateWindowManagerTest, TheStartsBoxEndsAboveTheFrameWithTheKeyboard) {
    std::optional<WindowManager> manager;
    wxDialog* box = nullptr;
    wxStopWatch clock;
    wxUIActionSimulator input;
    bool clicked = false;
    // The box runs a loop of its own, in which the steps of Run do not.
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (clicked) return; // the box is gone with its loop
        if (!box) {
            box = ShownModalBox();
            if (!box) return;
            manager.emplace();
            clock.Start();
            return;
        }
        const std::vector<unsigned long> stack = Stacking();
        wxWindow* frame = box->GetParent();
        const bool above = StackedAt(stack, frame) < StackedAt(stack, box) &&
                           StackedAt(stack, box) < stack.size() && ActiveWindow() == XidOf(box);
        if (clock.Time() < 700 || (!above && clock.Time() < 8000)) return;
        clicked = true;
        EXPECT_TRUE(manager->Running());
        EXPECT_LT(StackedAt(stack, box), stack.size()) << "the box is not taken in";
        EXPECT_GT(StackedAt(stack, box), StackedAt(stack, frame));
        EXPECT_EQ(ActiveWindow(), XidOf(box));
        wxWindow* ok = box->FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        input.MouseMove(ok->GetScreenRect().GetPosition() + wxPoint(10, 10));
        input.MouseClick();
    });
    watch.Start(20);
    EXPECT_EQ(1, Run({{[&](CMainFrame&) { return clicked && !ShownModalBox(); }, {}}}));
    EXPECT_TRUE(clicked);
}

// What the toolbar shows: whether the overflow arrow is out, the code box's
// place, and each tool that went into the overflow menu with its text there.
struct ToolBarState {
    bool arrow = false;
    bool codeBoxInOverflow = false;
    std::vector<std::string> overflowRows;
};

ToolBarState ToolBarNow(CMainFrame& frame) {
    wxToolBar* bar = frame.GetToolBar();
    ToolBarState state;
    state.arrow = platform::toolbar::IsOverflowArrowShown(bar);
    state.codeBoxInOverflow = platform::toolbar::IsInOverflow(bar, ToWxId(kCmdBrandCombo));
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (tool->IsButton() && platform::toolbar::IsInOverflow(bar, tool->GetId()))
            state.overflowRows.push_back(platform::toolbar::OverflowText(bar, tool->GetId()));
    }
    return state;
}

// A restart at a width that holds the code box but not the later tools: the
// arrow is out at once, and the tools behind it are named in its menu.
TEST_F(WindowManagerTest, ARestartAtAMiddleWidthShowsTheOverflowArrowAtOnce) {
    Window().Set("MainWindowRect", "40;100;1240;800");
    ASSERT_EQ(RunPlaced(
                  [](CMainFrame& frame) {
                      const ToolBarState state = ToolBarNow(frame);
                      EXPECT_TRUE(state.arrow);
                      EXPECT_FALSE(state.codeBoxInOverflow);
                      ASSERT_FALSE(state.overflowRows.empty());
                      EXPECT_EQ(state.overflowRows.back(), "サイト5");
                      for (const std::string& row : state.overflowRows)
                          EXPECT_FALSE(row.empty());
                  },
                  [](CMainFrame& frame) {
                      return PlacedAt(&frame, {40, 100}) && Managed(frame);
                  }),
              1);
}

// Narrowed as far as it goes (the user's 903 pixels), the frame keeps the
// code box on the bar: every tool after it is in the overflow menu with its text.
TEST_F(WindowManagerTest, AtItsLeastWidthTheCodeBoxStaysOnTheBar) {
    Window().Set("MainWindowRect", "40;100;1240;800");
    wxStopWatch clock;
    int asked = 0;
    // As the window manager resizes it for the user; asked again while the
    // frame still goes back to its saved size (a loaded machine settles late).
    const auto narrow = [&](CMainFrame& frame) {
        CommandOutput("xdotool windowsize " + std::to_string(XidOf(&frame)) + " 600 700");
        ++asked;
        clock.Start();
    };
    ASSERT_EQ(Run({{[](CMainFrame& frame) {
                        return PlacedAt(&frame, {40, 100}) && Managed(frame);
                    },
                    narrow},
                   {[&](CMainFrame& frame) {
                        if (clock.Time() < 500) return false;
                        if (frame.GetSize().x < 1200 || asked >= 8) return true;
                        if (clock.Time() > 1000) narrow(frame);
                        return false;
                    },
                    [](CMainFrame& frame) {
                        EXPECT_EQ(frame.GetSize().x, frame.GetMinSize().x);
                        const ToolBarState state = ToolBarNow(frame);
                        EXPECT_TRUE(state.arrow);
                        EXPECT_FALSE(state.codeBoxInOverflow);
                        EXPECT_EQ(state.overflowRows.front(), "データベースの編集");
                        for (const char* row : {"カーソルウィンドウの表示切替", "バージョン情報",
                                                "ブラウザの戻る", "ブラウザの次へ", "チャート"})
                            EXPECT_NE(std::find(state.overflowRows.begin(),
                                                state.overflowRows.end(), row),
                                      state.overflowRows.end())
                                << row;
                    }}}),
              1);
}

TEST_F(WindowManagerTest, SavedPlacesComeBack) {
    ExpectPlaces("300;150;1250;850", "900;500;1060;600", {300, 150}, {900, 500});
}

// Saved on a screen that is gone: the main window comes back onto the
// nearest one, the cursor window over its chart.
TEST_F(WindowManagerTest, PlacesOffEveryScreenReturnToOne) {
    ExpectPlaces("5000;4000;6100;4700", "-3000;-3000;-2840;-2900", {0, 0}, {0, 0});
}

// Closed and opened again in the same session, the cursor window comes back
// where the user left it.
TEST_F(WindowManagerTest, CursorWindowReopensWhereItWas) {
    Window().Set("MainWindowRect", "300;150;1250;850");
    Window().Set("CursorWindowRect", "900;500;1060;600");
    const wxPoint moved(700, 400);
    wxStopWatch clock;
    const auto cursorAt = [](wxPoint at) {
        return [at](CMainFrame& frame) {
            wxWindow* cursor = frame.GetCursorWindow().GetWindow();
            return cursor && PlacedAt(cursor, at);
        };
    };
    ASSERT_EQ(Run({{[this](CMainFrame& f) { return AutoCheckDone(f); }, nullptr},
                   {cursorAt({900, 500}),
                    [&](CMainFrame& frame) { frame.GetCursorWindow().GetWindow()->Move(moved); }},
                   {cursorAt(moved),
                    [&](CMainFrame& frame) {
                        ClickMenuItem(frame, kCmdCursorWindow);
                        EXPECT_FALSE(frame.GetCursorWindow().IsCreated());
                        ClickMenuItem(frame, kCmdCursorWindow);
                        clock.Start();
                    }},
                   {[&](CMainFrame& frame) {
                        return clock.Time() > 700 &&
                               (cursorAt(moved)(frame) || clock.Time() > 8000);
                    },
                    [&](CMainFrame& frame) {
                        wxWindow* cursor = frame.GetCursorWindow().GetWindow();
                        ASSERT_NE(cursor, nullptr);
                        EXPECT_TRUE(PlacedAt(cursor, moved))
                            << cursor->GetPosition().x << "," << cursor->GetPosition().y;
                    }}}),
              1);
}

// A window manager busy while the program starts (held here) answers the
// request for its frame sizes only once the program, tired of waiting, has
// shown its windows: each then gains a title bar below the place it was
// fitted to, at the bottom of the screen. Once the sizes are known both
// windows stand wholly on the screen again, and so do the places saved.
TEST_F(WindowManagerTest, FrameSizesToldLateLeaveTheWindowsOnTheScreen) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    const CRect screen{area.x, area.y, area.x + area.width, area.y + area.height};
    // Saved on a larger screen: fitted into this one, both reach its bottom.
    Window().Set("MainWindowRect", RectToVariant({screen.left + 100, screen.top + 100,
                                                  screen.right + 600, screen.bottom + 50}));
    Window().Set("CursorWindowRect", RectToVariant({screen.right - 100, screen.bottom - 20,
                                                    screen.right + 60, screen.bottom + 120}));
    const auto inside = [&](const std::optional<wxRect>& r) {
        return r && r->x >= screen.left && r->y >= screen.top && r->x + r->width <= screen.right &&
               r->y + r->height <= screen.bottom;
    };
    const auto text = [](const std::optional<wxRect>& r) {
        return r ? std::string(RectToString({r->x, r->y, r->GetRight() + 1, r->GetBottom() + 1}))
                 : std::string("none");
    };
    std::optional<wxRect> frameShown;
    std::optional<wxRect> cursorShown;
    ASSERT_TRUE(m_manager.Hold()) << "the window manager held a lock for 30 s";
    ASSERT_EQ(Run({{[](CMainFrame& frame) {
                        // Shown by GTK: the program waits no longer.
                        wxWindow* cursor = frame.GetCursorWindow().GetWindow();
                        return gtk_widget_get_visible(frame.GetHandle()) && cursor &&
                               gtk_widget_get_visible(cursor->GetHandle());
                    },
                    [this](CMainFrame&) { m_manager.Release(); }},
                   // Both stand on the screen where the program has them.
                   {[&](CMainFrame& frame) {
                        if (!Managed(frame)) return false;
                        wxWindow* cursor = frame.GetCursorWindow().GetWindow();
                        frameShown = OuterRect(std::to_string(XidOf(&frame)));
                        cursorShown = OuterRect(std::to_string(XidOf(cursor)));
                        return inside(frameShown) && inside(cursorShown) &&
                               *frameShown == frame.GetRect() && *cursorShown == cursor->GetRect();
                    },
                    {}}}),
              1);
    EXPECT_TRUE(inside(frameShown)) << "frame " << text(frameShown);
    EXPECT_TRUE(inside(cursorShown)) << "cursor window " << text(cursorShown);
    const CVariantMap window = WrittenSection("Window");
    for (const char* key : {"MainWindowRect", "CursorWindowRect"}) {
        const CRect saved = RectFromString(window.Get(key, "").ToString());
        EXPECT_TRUE(saved.left >= screen.left && saved.top >= screen.top &&
                    saved.right <= screen.right && saved.bottom <= screen.bottom)
            << key << " " << RectToString(saved);
    }
}

// A saved rectangle goes wholly onto the screen it lies on most, or onto the
// nearest when it lies on none: moved in, shrunk where larger, never below
// the window's least size; one inside a screen stays where it was.
TEST(ScreenPlacementTest, SavedRectanglesFitIntoTheScreenTheyLieOnMost) {
    const std::vector<CRect> two = {{0, 0, 1600, 1000}, {1600, 0, 3520, 1080}};
    const std::vector<CRect> small = {{0, 0, 1024, 768}};
    const std::vector<CRect> panel = {{0, 30, 1024, 768}};
    const struct {
        const char* what;
        const std::vector<CRect>& screens;
        CRect saved;
        int leastWidth, leastHeight;
        CRect placed;
    } cases[] = {
        {"on the first", two, {100, 100, 700, 500}, 600, 0, {100, 100, 700, 500}},
        {"narrower than its least", two, {100, 100, 700, 500}, 960, 0, {100, 100, 1060, 500}},
        {"on the second", two, {1700, 80, 3500, 1000}, 960, 0, {1700, 80, 3500, 1000}},
        {"mostly on the second", two, {1500, 50, 2100, 450}, 0, 0, {1600, 50, 2200, 450}},
        {"caption above the second", two, {1590, -300, 2100, 15}, 0, 0, {1600, 0, 2110, 315}},
        {"right of the second", two, {4000, 200, 4600, 600}, 0, 0, {2920, 200, 3520, 600}},
        {"left of the first", two, {-900, 300, -100, 800}, 0, 0, {0, 300, 800, 800}},
        {"larger and off", two, {200, 2000, 2200, 3400}, 0, 0, {0, 0, 1600, 1000}},
        {"1600x1000 on 1024x768", small, {100, 100, 1600, 820}, 960, 0, {0, 48, 1024, 768}},
        {"wider than its least", small, {100, 100, 1600, 820}, 1100, 0, {0, 48, 1100, 768}},
        {"least height", small, {100, 600, 500, 700}, 0, 200, {100, 568, 500, 768}},
        {"under a panel", panel, {100, 0, 600, 400}, 0, 0, {100, 30, 600, 430}},
        {"the corner cut", small, {1000, 740, 1160, 900}, 160, 160, {864, 608, 1024, 768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RectToString(FitOntoScreens(c.saved, c.screens, c.leastWidth, c.leastHeight)),
                  RectToString(c.placed));
    }
    EXPECT_FALSE(IsOnAnyScreen({1570, 980, 1600, 1000}, two));
    EXPECT_EQ(RectToString(FitOntoScreens({1, 2, 3, 4}, {}, 10, 10)), RectToString({1, 2, 3, 4}));
}

// A first window: the default corner when it fits; on a small screen shrunk
// to the work area, and moved left where that would cut the toolbar's tools.
TEST(ScreenPlacementTest, AFirstWindowShrinksIntoTheWorkAreaDownToItsLeastSize) {
    const struct {
        CRect area;
        int leastWidth;
        CRect placed;
    } cases[] = {
        {{0, 0, 1600, 1000}, 960, {100, 100, 1300, 820}},
        {{0, 0, 1280, 1024}, 960, {100, 100, 1280, 820}},
        {{0, 0, 1024, 768}, 960, {64, 100, 1024, 768}},
        {{0, 0, 1024, 768}, 1100, {0, 100, 1024, 768}}, // the tools cannot all fit
        {{0, 30, 800, 600}, 0, {100, 100, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(RectToString(c.area));
        EXPECT_EQ(RectToString(ShrinkIntoArea({100, 100, 1300, 820}, c.area, c.leastWidth, 0)),
                  RectToString(c.placed));
    }
}

} // namespace
