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

// A window's place with its title bar and border, as the X server shows it.
std::optional<CRect> OuterRect(const std::string& id) {
    const std::string info = CommandOutput("xwininfo -id " + id);
    const auto number = [&](const std::string& label) -> std::optional<int> {
        const size_t at = info.find(label);
        if (at == std::string::npos) return std::nullopt;
        return std::atoi(info.c_str() + at + label.size());
    };
    const auto x = number("Absolute upper-left X:");
    const auto y = number("Absolute upper-left Y:");
    const auto width = number("Width:");
    const auto height = number("Height:");
    // left, right, top, bottom
    const std::string extents = CommandOutput("xprop -id " + id + " _NET_FRAME_EXTENTS");
    int e[4] = {};
    const size_t at = extents.find('=');
    if (!x || !y || !width || !height || at == std::string::npos ||
        std::sscanf(extents.c_str() + at + 1, "%d, %d, %d, %d", &e[0], &e[1], &e[2], &e[3]) != 4)
        return std::nullopt;
    return CRect{*x - e[0], *y - e[2], *x + *width + e[1], *y + *height + e[3]};
}

bool OnTheScreen(const CRect& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight;
}

std::string Text(const CRect& r) {
    return RectToString(r);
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
    if (GetParam()) manager.Hold();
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
    std::optional<CRect> framePlace;
    std::optional<CRect> cursorPlace;
    const bool placed = WaitFor(
        [&] {
            const std::vector<std::string> cursor = WindowsOf(pid, "UTILITY");
            framePlace = OuterRect(frame);
            cursorPlace = cursor.size() == 1 ? OuterRect(cursor[0]) : std::nullopt;
            return framePlace && cursorPlace && OnTheScreen(*framePlace) &&
                   OnTheScreen(*cursorPlace) && framePlace->right - framePlace->left >= 1000;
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
