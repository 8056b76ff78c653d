// The chart program started on a 1024x768 screen with the places a session
// on a 1600x1000 screen saved: a real Tessaro under openbox on an X server of
// its own, its windows read from the X server and its settings file after 終了.
#include "StartupFixture.h"
#include "WindowManager.h"

#include "core/Rect.h"

#include <optional>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

bool OnTheScreen(const CRect& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight;
}
bool OnTheScreen(const wxRect& r) {
    return OnTheScreen(CRect{r.x, r.y, r.x + r.width, r.y + r.height});
}

std::string Text(const CRect& r) {
    return RectToString(r);
}
std::string Text(const wxRect& r) {
    return Text(CRect{r.x, r.y, r.x + r.width, r.y + r.height});
}

// Whether the window manager is held while the program starts.
class SmallScreenTest : public StartupFixture, public ::testing::WithParamInterface<bool> {};

// The frame and the cursor window come up whole on the smaller screen, the
// frame as wide as the screen allows, and 終了 writes those places back.
TEST_P(SmallScreenTest, PlacesSavedOnALargerScreenAreFittedIntoIt) {
    MakeData();
    WriteTool("Quillet", 0);
    Window().Set("MainWindowRect", "100;100;1600;820");
    Window().Set("CursorWindowRect", "900;620;1060;760");
    SaveSettings();
    OwnXServer server(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
    ASSERT_TRUE(server.Up());
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    // The window manager reads what the program asked of it only once the
    // start has run its loop, all at once, as on a loaded machine.
    if (GetParam()) {
        ASSERT_TRUE(manager.Hold()) << "the window manager held a lock for 30 s";
    }
    ChildProgram tessaro({TESSARO_PROGRAM});
    ASSERT_TRUE(tessaro.Started());
    const pid_t pid = tessaro.Pid();
    if (GetParam()) {
        const bool checked =
            WaitFor([&] { return platform::fs::Exists(LogPath("Quillet")); }, 30000);
        manager.Release();
        ASSERT_TRUE(checked) << "no price check";
    }

    const std::string frame =
        ProgramFrame(pid, [&] { return platform::fs::Exists(LogPath("Quillet")); });
    ASSERT_FALSE(frame.empty()) << "no frame";
    // The window manager places the windows first; the program then moves
    // them where they belong.
    std::optional<wxRect> framePlace;
    std::optional<wxRect> cursorPlace;
    const bool placed = WaitFor(
        [&] {
            const std::vector<std::string> cursor = WindowsOf(pid, "UTILITY");
            framePlace = OuterRect(frame);
            cursorPlace = cursor.size() == 1 ? OuterRect(cursor[0]) : std::nullopt;
            return framePlace && cursorPlace && OnTheScreen(*framePlace) &&
                   OnTheScreen(*cursorPlace) && framePlace->width >= 1000;
        },
        10000);
    ASSERT_TRUE(framePlace && cursorPlace);
    EXPECT_TRUE(placed) << "frame " << Text(*framePlace) << ", cursor window "
                        << Text(*cursorPlace);

    CommandOutput("timeout 10 xdotool windowactivate --sync " + frame + " key alt+f x");
    ASSERT_TRUE(tessaro.Ended(30000)) << "still running after 終了";
    CSettingsDocument written;
    written.Load(userFolder + "/Tessaro.ini");
    const CVariantMap& window = written.GetSection("Window");
    const CRect mainRect = RectFromString(window.Get("MainWindowRect", "").ToString());
    const CRect cursorRect = RectFromString(window.Get("CursorWindowRect", "").ToString());
    EXPECT_TRUE(OnTheScreen(mainRect)) << Text(mainRect);
    EXPECT_GE(mainRect.right - mainRect.left, 1000) << Text(mainRect);
    EXPECT_TRUE(OnTheScreen(cursorRect)) << Text(cursorRect);
}

INSTANTIATE_TEST_SUITE_P(Manager, SmallScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "HeldWhileItStarts" : "Answering");
                         });

} // namespace
