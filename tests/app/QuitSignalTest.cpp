// The chart program ended from outside, as a desktop's logout ends it: a
// quit signal (SIGTERM, SIGHUP, SIGINT) closes it as 終了 does, an open box
// ended first and the settings written, and then ends it by that signal; a
// kill no program can take still leaves the bookmark made in the session in
// the settings. A real Tessaro under openbox, read back from its files.
#include "StartupFixture.h"
#include "WindowManager.h"

#include <csignal>
#include <cstdlib>
#include <optional>

#include <sys/wait.h>

namespace {

enum class Before { kStartBox, kPrintDialog, kNewBookmark };

struct EndCase {
    const char* name;
    int signal;
    Before before;
};

const EndCase kEndCases[] = {
    // The update tool is missing: its box is open, owned by the frame.
    {"TermOverTheStartBox", SIGTERM, Before::kStartBox},
    // GTK's own dialog in GTK's own loop, which no hook of wx sees.
    {"TermOverThePrintDialog", SIGTERM, Before::kPrintDialog},
    {"HangUpAfterANewBookmark", SIGHUP, Before::kNewBookmark},
    {"InterruptAfterANewBookmark", SIGINT, Before::kNewBookmark},
    {"KillAfterANewBookmark", SIGKILL, Before::kNewBookmark},
    // Its X server goes away: GTK ends the program with status 1.
    {"XServerGoneAfterANewBookmark", 0, Before::kNewBookmark},
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

const char kNewBookmark[] = "新規お気に入り";

class QuitSignalTest : public StartupFixture, public ::testing::WithParamInterface<EndCase> {
protected:
    CSettingsDocument Written() const {
        CSettingsDocument written;
        written.Load(userFolder + "/Tessaro.ini");
        return written;
    }
    bool HasBookmarkRow() const {
        return Written().GetList("Bookmark").HasRow(CVariant(kNewBookmark));
    }
};

TEST_P(QuitSignalTest, TheSettingsAndTheSessionsBookmarkAreKept) {
    const EndCase& c = GetParam();
    MakeData();
    if (c.before != Before::kStartBox) WriteTool("Quillet", 0);
    SaveSettings();
    std::optional<OwnXServer> server;
    if (!c.signal) {
        server.emplace();
        ASSERT_TRUE(server->Up());
    }
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    ChildProgram tessaro({TESSARO_PROGRAM});
    ASSERT_TRUE(tessaro.Started());
    const pid_t pid = tessaro.Pid();

    if (c.before == Before::kStartBox) {
        ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid, "DIALOG").empty(); }, 30000))
            << "no start-up box";
    } else {
        std::vector<std::string> frame;
        ASSERT_TRUE(WaitFor(
            [&] {
                frame = WindowsOf(pid, "NORMAL");
                return frame.size() == 1 && platform::fs::Exists(LogPath("Quillet"));
            },
            30000))
            << "no frame";
        CommandOutput("timeout 10 xdotool windowactivate --sync " + frame[0]);
    }
    if (c.before == Before::kPrintDialog) {
        CommandOutput("timeout 10 xdotool key ctrl+p");
        ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid, "DIALOG").empty(); }, 30000))
            << "no print dialog";
    } else if (c.before == Before::kNewBookmark) {
        // 編集 → お気に入りの新規作成: the bookmark's file is written at once.
        CommandOutput("timeout 10 xdotool key alt+e b");
        ASSERT_TRUE(WaitFor(
            [&] { return platform::fs::Exists(userFolder + "/profile/" + kNewBookmark + ".qf3"); },
            20000))
            << "no new bookmark";
        // Nothing ends the program at its end after a kill: its row must be
        // there already.
        if (c.signal == SIGKILL || !c.signal)
            EXPECT_TRUE(WaitFor([&] { return HasBookmarkRow(); }, 10000))
                << "the new bookmark's row is not in the settings file";
        if (!c.signal) {
            // Then a new screening, which the settings get only at the end,
            // and a price check whose tool run shows that the screening,
            // typed before it, has been made.
            CommandOutput("timeout 10 xdotool key Return alt+e s Return alt+d a");
            EXPECT_TRUE(WaitFor([&] { return ToolRuns("Quillet").size() == 2; }, 20000))
                << "no second price check";
        }
    }
    if (c.signal)
        tessaro.Signal(c.signal);
    else
        server->Stop();
    const std::optional<int> status = tessaro.Ended(30000);
    ASSERT_TRUE(status) << "still running";
    if (c.signal)
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal)
            << "exit status " << *status;
    else
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "exit status " << *status;

    CSettingsDocument written = Written();
    if (c.signal && c.signal != SIGKILL)
        EXPECT_FALSE(written.GetSection("Window").Get("MainWindowRect", "").ToString().empty())
            << "the frame's state was not written";
    if (c.before == Before::kNewBookmark) EXPECT_TRUE(HasBookmarkRow());
    // Without its X server the program writes the settings as they stand.
    if (!c.signal)
        EXPECT_TRUE(written.GetList("Screening").HasRow(CVariant("新規スクリーニング")))
            << "the settings were not written as the X server went away";
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitSignalTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
