// Under a window manager that gives every window it maps the keyboard and
// never moves it on a click (as minimal ones do), the cursor window shown
// again as the print preview closes leaves the keyboard with the frame: the
// frame's menus still answer the keys typed next. A real Tessaro on an X
// server of its own, worked through xdotool.
#include "StartupFixture.h"
#include "WindowManager.h"

#include <optional>

namespace {

class FocusOnMapTest : public StartupFixture {};

TEST_F(FocusOnMapTest, TheCursorWindowShownAgainAfterThePreviewLeavesTheKeyboardToTheFrame) {
    MakeData();
    WriteTool("Quillet", 0);
    Window().Set("CursorToggle", 1);
    SaveSettings();
    OwnXServer server;
    ASSERT_TRUE(server.Up());
    std::optional<ChildProgram> manager;
    ASSERT_TRUE(StartBareManager(manager, {"--focus-on-map"}))
        << "the window manager did not start";
    ChildProgram tessaro({TESSARO_PROGRAM});
    ASSERT_TRUE(tessaro.Started());
    const auto cursorShown = [&] { return WindowsOf(tessaro.Pid(), "UTILITY").size() == 1; };
    const std::string frame = ProgramFrame(
        tessaro.Pid(), [&] { return platform::fs::Exists(LogPath("Quillet")) && cursorShown(); });
    ASSERT_FALSE(frame.empty()) << "no frame with its cursor window";
    // Mapped after the cursor window, the frame has the keyboard.
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == frame; }, 10000))
        << "the keyboard is in " << FocusedWindow();

    // ファイル → 印刷プレビュー, typed: the preview on, off, and on again.
    const bool shownAfter[] = {false, true, false};
    for (int press = 0; press < 3; ++press) {
        CommandOutput("timeout 10 xdotool key alt+f v");
        EXPECT_TRUE(WaitFor([&] { return cursorShown() == shownAfter[press]; }, 15000))
            << "press " << press + 1 << " of the preview's keys did not reach the frame";
        if (press == 1) {
            EXPECT_EQ(FocusedWindow(), frame) << "the cursor window shown again took the keyboard";
        }
    }
}

} // namespace
