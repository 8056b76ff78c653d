// A menu of the menu bar asked for while another program holds the pointer
// or the keyboard (a busy window manager holds a click until it has looked
// at it): GTK cannot take them and opens no menu. On every way of asking,
// the first of a start included, the menu bar must not stay active unseen
// and GTK must have nothing to complain of: the user's next click and typing
// go where they would have gone, and the menu opens the same way once the
// input is free. Keys and clicks given as a user gives them (XTest through
// xdotool).
#include "../library/CommandOutput.h"
#include "GtkComplaints.h"
#include "StartupFixture.h"
#include "WindowManager.h"

#include "app/BrandCodeBox.h"
#include "chart/CandleChart.h"

#include <optional>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/timer.h>

// After the program's headers and gtest: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace {

// What holds the input while the bar asks for its menu.
enum class Holder {
    PointerGrab,  // another program's connection holds the pointer
    KeyboardGrab, // another program's connection holds the keyboard
    HeldClick,    // the window manager, stopped, holds a click on the chart
};

struct MenuAsk {
    const char* name;
    Holder holder;
    // xdotool's words for the asking; none: a click on ファイル.
    const char* keys;
};

const MenuAsk kAsks[] = {
    {"AltKeyBesideAPointerGrab", Holder::PointerGrab, "key alt+f"},
    {"AltKeyAsAHeldClickGoes", Holder::HeldClick, "key alt+f"},
    {"F10BesideAPointerGrab", Holder::PointerGrab, "key F10"},
    {"ClickBesideAKeyboardGrab", Holder::KeyboardGrab, nullptr},
};

void PrintTo(const MenuAsk& ask, std::ostream* out) {
    *out << ask.name;
}

class MenuKeyTest : public ManagedStartupFixture, public ::testing::WithParamInterface<MenuAsk> {};

GtkMenuShell* BarShell(CMainFrame& frame) {
    return GTK_MENU_SHELL(frame.GetMenuBar()->GetHandle());
}

// An item of the bar shown highlighted, as after F10 or while a menu is open.
bool BarHighlighted(CMainFrame& frame) {
    return gtk_menu_shell_get_selected_item(BarShell(frame)) != nullptr;
}

// The bar's first item (ファイル) on the screen.
wxRect FirstBarItem(CMainFrame& frame) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(BarShell(frame)));
    GtkWidget* item = GTK_WIDGET(items->data);
    g_list_free(items);
    return ScreenRectOf(item);
}

// Counts the bar's asking for a menu: GTK selects an item to pop its menu up.
void CountAsks(CMainFrame& frame, int* asks) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(BarShell(frame)));
    for (GList* at = items; at; at = at->next)
        g_signal_connect(
            at->data, "select",
            G_CALLBACK(+[](GtkMenuItem*, gpointer count) { ++*static_cast<int*>(count); }), asks);
    g_list_free(items);
}

TEST_P(MenuKeyTest, AMenuThatCouldNotShowLetsTheBarGo) {
    const MenuAsk& ask = GetParam();
    wxStopWatch clock;
    std::optional<GtkComplaints> complaints;
    int asks = 0;
    // Another program's connection, which takes the pointer as a window
    // manager's click-to-focus grab does, or the keyboard.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const auto release = [&] {
        if (ask.holder == Holder::HeldClick) m_manager.Release();
        XUngrabPointer(other, CurrentTime);
        XUngrabKeyboard(other, CurrentTime);
        XSync(other, False);
    };
    const auto asking = [&](CMainFrame& frame) {
        return ask.keys ? std::string(ask.keys)
                        : "mousemove " + At(FirstBarItem(frame)) + " click 1";
    };
    const std::vector<Step> steps = {
        {[this](CMainFrame& f) {
             return AutoCheckDone(f) && IsManaged(&f) && ActiveWindow() == XidOf(&f) &&
                    LaidOut(f.GetChart());
         },
         [&](CMainFrame& frame) {
             EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), "1001");
             complaints.emplace();
             CountAsks(frame, &asks);
             std::string input = asking(frame);
             switch (ask.holder) {
             case Holder::PointerGrab:
                 ASSERT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask,
                                        GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
                           GrabSuccess);
                 break;
             case Holder::KeyboardGrab:
                 ASSERT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync,
                                         GrabModeAsync, CurrentTime),
                           GrabSuccess);
                 break;
             case Holder::HeldClick:
                 m_manager.Hold();
                 input = "mousemove " + At(frame.GetChart()->GetScreenRect()) + " click 1 " + input;
                 break;
             }
             XSync(other, False);
             CommandOutput("xdotool " + input);
             clock.Start();
         }},
        {[&](CMainFrame&) { return asks > 0 || clock.Time() > 5000; },
         [&](CMainFrame&) {
             EXPECT_GT(asks, 0) << "the menu bar never asked for a menu";
             clock.Start();
         }},
        {[&](CMainFrame& frame) {
             return (!ShownPopups().menu && !BarHighlighted(frame)) || clock.Time() > 4000;
         },
         [&](CMainFrame& frame) {
             EXPECT_FALSE(ShownPopups().menu)
                 << "a menu opened while another program held the input";
             EXPECT_FALSE(BarHighlighted(frame)) << "the menu bar stayed active without its menu";
             release();
             clock.Start();
         }},
        // The held click goes through once the window manager has looked at it.
        {[&](CMainFrame&) { return PointerButtonsUp() || clock.Time() > 10000; },
         [&](CMainFrame& frame) {
             const wxRect box = frame.GetBrandCombo()->GetScreenRect();
             CommandOutput("xdotool mousemove " + At(box) + " click 1 sleep 0.3 type 1002");
             CommandOutput("xdotool key Return");
             clock.Start();
         }},
        {[&](CMainFrame& frame) {
             return GetChartBrandCode(*frame.GetChart()) == "1002" || clock.Time() > 5000;
         },
         [&](CMainFrame& frame) {
             EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), "1002")
                 << "the click on the code box and the code typed after the dropped menu";
             EXPECT_FALSE(ShownPopups().menu) << "the typed code opened a menu";
             CommandOutput("xdotool " + asking(frame));
             clock.Start();
         }},
        {[&](CMainFrame&) { return ShownPopups().menu || clock.Time() > 4000; },
         [&](CMainFrame&) {
             EXPECT_TRUE(ShownPopups().menu) << "no menu opened once the input was free";
             CommandOutput("xdotool key Escape");
             clock.Start();
         }},
        {[&](CMainFrame&) { return !ShownPopups().menu || clock.Time() > 4000; },
         [&](CMainFrame&) {
             EXPECT_EQ(complaints->Lines(), std::vector<std::string>());
             complaints.reset();
         }}};
    EXPECT_EQ(Run(steps), 1);
    release();
    XCloseDisplay(other);
}

INSTANTIATE_TEST_SUITE_P(Asks, MenuKeyTest, ::testing::ValuesIn(kAsks),
                         [](const ::testing::TestParamInfo<MenuAsk>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
