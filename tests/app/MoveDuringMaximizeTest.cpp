// A session saved maximized, and the frame moved by the user while the
// start's maximize still waits for the window manager: one that offers the
// maximize and never grants it, and one that grants it seconds late. Where
// the user left the frame is its saved place. A real Tessaro on an X server
// of its own, moved as the window manager moves it at a user's drag, and
// read back from its settings file.
#include "StartupFixture.h"
#include "WindowManager.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct MoveCase {
    const char* name;
    std::vector<std::string> managerOptions;
    bool granted;
};

void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.name;
}

const MoveCase kMoveCases[] = {
    {"NeverGranted", {"--claim-maximize"}, false},
    {"GrantedAfterThreeSeconds", {"--grant-maximize-after", "3000"}, true},
};

class MoveDuringMaximizeTest : public StartupFixture,
                               public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveDuringMaximizeTest, TheFrameIsSavedWhereTheUserLeftIt) {
    const MoveCase& c = GetParam();
    MakeData();
    WriteTool("Quillet", 0);
    Window().Set("Maximized", 1);
    Window().Set("MainWindowRect", "100;80;1100;830");
    Window().Set("CursorToggle", 0);
    SaveSettings();
    OwnXServer server;
    ASSERT_TRUE(server.Up());
    std::optional<ChildProgram> manager;
    ASSERT_TRUE(StartBareManager(manager, c.managerOptions)) << "the window manager did not start";
    ChildProgram tessaro({TESSARO_PROGRAM});
    ASSERT_TRUE(tessaro.Started());
    // The frame at its saved place, as the start put it.
    const std::string frame = ProgramFrame(tessaro.Pid(), [] { return true; });
    ASSERT_FALSE(frame.empty()) << "no frame";
    ASSERT_TRUE(WaitFor([&] { return ScreenRect(frame) == wxRect(100, 80, 1000, 750); }, 20000))
        << "the frame never stood at its saved place";

    // The window manager moves it as the user drags its title bar, well
    // within the two seconds the maximize is waited for.
    CommandOutput("timeout 10 xdotool windowmove " + frame + " 300 200");
    ASSERT_TRUE(WaitFor([&] { return ScreenRect(frame) == wxRect(300, 200, 1000, 750); }, 10000))
        << "the frame was not moved";
    if (c.granted) {
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::optional<wxRect> now = ScreenRect(frame);
                return now && now->width == 1280;
            },
            20000))
            << "the maximize was never granted";
    }
    // 終了, read after the moves, as the program reads its events in order.
    CommandOutput("timeout 10 xdotool windowfocus --sync " + frame + " key alt+f x");
    ASSERT_TRUE(tessaro.Ended(30000)) << "still running";

    const CVariantMap window = WrittenSection("Window");
    EXPECT_EQ(window.Get("MainWindowRect", "").ToString(), "300;200;1300;950");
    if (c.granted) {
        EXPECT_EQ(window.Get("Maximized", -1).ToInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, MoveDuringMaximizeTest, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
