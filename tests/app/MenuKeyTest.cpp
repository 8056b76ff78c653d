// A menu of the menu bar asked for by its key while another program holds
// the pointer (a busy window manager holds a click until it has looked at
// it): GTK cannot take the pointer and opens no menu. The menu bar must not
// stay active unseen: the user's next click and typing go where they would
// have gone, and the key opens the menu once the pointer is free. Keys and
// clicks given as a user gives them (XTest through xdotool).
#include "../library/CommandOutput.h"
#include "StartupFixture.h"
#include "WindowManager.h"

#include "app/BrandCodeBox.h"
#include "chart/CandleChart.h"

#include <string>
#include <vector>

#include <wx/timer.h>

// After the program's headers and gtest: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace {

class MenuKeyTest : public ManagedStartupFixture {};

TEST_F(MenuKeyTest, AMenuDroppedWhileAnotherProgramHoldsThePointerLeavesNothingBehind) {
    wxStopWatch clock;
    // Another program's connection, which takes the pointer as a window
    // manager's click-to-focus grab does.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const std::vector<Step> steps = {
        {[this](CMainFrame& f) {
             return AutoCheckDone(f) && IsManaged(&f) && ActiveWindow() == XidOf(&f);
         },
         [&](CMainFrame& frame) {
             EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), "1001");
             ASSERT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
                       GrabSuccess);
             XSync(other, False);
             CommandOutput("xdotool key alt+f");
             clock.Start();
         }},
        {[&](CMainFrame&) { return clock.Time() > 1000; },
         [&](CMainFrame& frame) {
             EXPECT_FALSE(ShownPopups().menu)
                 << "a menu opened while another program held the pointer";
             XUngrabPointer(other, CurrentTime);
             XSync(other, False);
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
             CommandOutput("xdotool key alt+f");
             clock.Start();
         }},
        {[&](CMainFrame&) { return ShownPopups().menu || clock.Time() > 4000; },
         [&](CMainFrame&) {
             EXPECT_TRUE(ShownPopups().menu) << "Alt+F opened no menu once the pointer was free";
             CommandOutput("xdotool key Escape");
             clock.Start();
         }},
        {[&](CMainFrame&) { return !ShownPopups().menu || clock.Time() > 4000; }, nullptr}};
    EXPECT_EQ(Run(steps), 1);
    XCloseDisplay(other);
}

} // namespace
