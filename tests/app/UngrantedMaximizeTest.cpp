// A session saved maximized, started where the maximize is never granted: on
// an X server with no window manager, or under a bare one that ignores the
// states programs ask for (also one that names the maximized states among
// those it offers). The sash the user drags there is saved, by a quit
// signal and by 終了 alike. A real Tessaro on an X server of its own, dragged
// through xdotool and read back from its settings file.
#include "StartupFixture.h"
#include "WindowManager.h"

#include <algorithm>
#include <csignal>
#include <optional>

#include <sys/wait.h>

#include <wx/settings.h>

namespace {

enum class Manager { kNone, kBare, kBareOfferingMaximize };

struct UngrantedCase {
    const char* name;
    Manager manager;
    // A quit signal, or 終了 from the menu.
    bool bySignal;
};

void PrintTo(const UngrantedCase& c, std::ostream* out) {
    *out << c.name;
}

const UngrantedCase kUngrantedCases[] = {
    {"NoWindowManagerTerm", Manager::kNone, true},
    {"NoWindowManagerQuitCommand", Manager::kNone, false},
    {"BareManagerTerm", Manager::kBare, true},
    {"BareManagerQuitCommand", Manager::kBare, false},
    {"BareManagerOfferingMaximizeTerm", Manager::kBareOfferingMaximize, true},
    {"BareManagerOfferingMaximizeQuitCommand", Manager::kBareOfferingMaximize, false},
};

// The saved splitter between the tree and the list, and how far it is dragged.
constexpr int kSavedWidth = 240;
constexpr int kDrag = 120;

class UngrantedMaximizeTest : public StartupFixture,
                              public ::testing::WithParamInterface<UngrantedCase> {};

TEST_P(UngrantedMaximizeTest, TheDraggedSashIsSaved) {
    const UngrantedCase& c = GetParam();
    MakeData();
    WriteTool("Quillet", 0);
    // The list beside the tree, the frame saved maximized elsewhere.
    Window().Set("Layout", 32781);
    Window().Set("Maximized", 1);
    Window().Set("MainWindowRect", "100;100;1150;850");
    Window().Set("TopBottomListWidth", kSavedWidth);
    // No cursor window over the sash.
    Window().Set("CursorToggle", 0);
    SaveSettings();
    OwnXServer server;
    ASSERT_TRUE(server.Up());
    std::optional<ChildProgram> manager;
    if (c.manager != Manager::kNone) {
        std::vector<std::string> options;
        if (c.manager == Manager::kBareOfferingMaximize) options.push_back("--claim-maximize");
        ASSERT_TRUE(StartBareManager(manager, options)) << "the window manager did not start";
    }
    ChildProgram tessaro({TESSARO_PROGRAM});
    ASSERT_TRUE(tessaro.Started());
    const std::string frame =
        ProgramFrame(tessaro.Pid(), [&] { return platform::fs::Exists(LogPath("Quillet")); });
    ASSERT_FALSE(frame.empty()) << "no frame";
    const std::optional<wxRect> place = ScreenRect(frame);
    ASSERT_TRUE(place);
    ASSERT_LT(place->width, 1280) << "the frame was maximized";

    // The sash, a few pixels into it, dragged to the right in steps.
    const wxPoint from(place->x + kSavedWidth + 2, place->y + place->height / 2);
    // The user drags the sash once it shows between the panes' painted
    // background (a pane not painted yet shows black) and the screen there
    // has settled: the row read then must come back once the sash has moved.
    const wxColour view = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    const unsigned long background = static_cast<unsigned long>(view.Red()) << 16 |
                                     static_cast<unsigned long>(view.Green()) << 8 | view.Blue();
    const wxPoint sashRow = from - wxPoint(10, 0);
    std::vector<unsigned long> sash;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<unsigned long> before = sash;
            sash = ScreenPixels(wxRect(sashRow, wxSize(20, 1)));
            return sash == before && !sash.empty() && sash.front() == background &&
                   sash.back() == background &&
                   std::count(sash.begin(), sash.end(), background) < 20;
        },
        20000))
        << "no sash shown";
    CommandOutput("timeout 10 xdotool mousemove --sync " + At(from) + " mousedown 1");
    for (int step = 1; step <= 6; ++step)
        CommandOutput("timeout 10 xdotool mousemove --sync " +
                      At(from + wxPoint(kDrag * step / 6, 0)));
    CommandOutput("timeout 10 xdotool mouseup 1");
    // The user ends the session once the sash shows where it was dragged: a
    // signal that comes before the program has read the drag finds it where
    // the program last read it.
    ASSERT_TRUE(WaitFor(
        [&] { return ScreenPixels(wxRect(sashRow + wxPoint(kDrag, 0), wxSize(20, 1))) == sash; },
        20000))
        << "the sash never showed where it was dragged";
    if (c.bySignal)
        tessaro.Signal(SIGTERM);
    else
        CommandOutput("timeout 10 xdotool windowfocus --sync " + frame + " key alt+f x");
    const std::optional<int> status = tessaro.Ended(30000);
    ASSERT_TRUE(status) << "still running";
    if (c.bySignal) {
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
            << "exit status " << *status;
    }

    const CVariantMap window = WrittenSection("Window");
    EXPECT_EQ(window.Get("TopBottomListWidth", 0).ToInt(), kSavedWidth + kDrag);
    EXPECT_EQ(window.Get("Layout", 0).ToInt(), 32781);
    // A manager that offers no maximize has had its chance as it showed the
    // frame; one that offers it has it for a moment.
    if (c.manager != Manager::kBareOfferingMaximize) {
        EXPECT_EQ(window.Get("Maximized", -1).ToInt(), 0);
    }
    EXPECT_EQ(window.Get("MainWindowRect", "").ToString(), "100;100;1150;850");
}

INSTANTIATE_TEST_SUITE_P(Managers, UngrantedMaximizeTest, ::testing::ValuesIn(kUngrantedCases),
                         [](const ::testing::TestParamInfo<UngrantedCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
