// Both programs started with SIGHUP and SIGINT ignored, as nohup and a
// script's background job start them: those signals leave the program
// running and answering, and SIGTERM still ends it as 終了 does (the chart
// program's settings written, the database tool's temporary folder gone).
// Real programs under openbox, read back from their files and exit status.
#include "StartupFixture.h"
#include "WindowManager.h"

#include "../library/ScratchFolder.h"

#include <csignal>
#include <optional>

#include <sys/wait.h>

namespace {

enum class Program { kTessaro, kRanzel };

struct IgnoringCase {
    const char* name;
    Program program;
};

const IgnoringCase kIgnoringCases[] = {
    {"Tessaro", Program::kTessaro},
    {"Ranzel", Program::kRanzel},
};

void PrintTo(const IgnoringCase& c, std::ostream* out) {
    *out << c.name;
}

const char kNewBookmark[] = "新規お気に入り";

class IgnoredQuitSignalsTest : public StartupFixture,
                               public ::testing::WithParamInterface<IgnoringCase> {};

TEST_P(IgnoredQuitSignalsTest, StayIgnoredAndTermStillEndsTheProgram) {
    const IgnoringCase& c = GetParam();
    MakeData();
    WriteTool("Quillet", 0);
    SaveSettings();
    const ScratchFolder temp;
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    // The shell ignores the signals and hands its process over: the
    // program inherits them ignored.
    std::vector<std::string> command = {"sh", "-c", "trap '' HUP INT; exec \"$0\" \"$@\""};
    if (c.program == Program::kTessaro)
        command.push_back(TESSARO_PROGRAM);
    else
        command.insert(command.end(), {RANZEL_PROGRAM, dataFolder});
    ChildProgram program(command, {"TMPDIR=" + temp.Path(), "GSETTINGS_BACKEND=memory"},
                         userFolder + "/stderr.txt");
    ASSERT_TRUE(program.Started());
    const pid_t pid = program.Pid();
    // Up: the chart program's frame once its price check has run, the
    // tool's dialog once its temporary folder is there.
    const auto tempFolders = [&] {
        size_t count = 0;
        for (const std::string& name : platform::fs::ListDirectory(temp.Path()))
            count += name.starts_with("ranzel-");
        return count;
    };
    if (c.program == Program::kTessaro)
        ASSERT_FALSE(
            ProgramFrame(pid, [&] { return platform::fs::Exists(LogPath("Quillet")); }).empty())
            << "no frame";
    else
        ASSERT_TRUE(WaitFor(
            [&] { return WindowsOf(pid, "DIALOG").size() == 1 && tempFolders() == 1; }, 30000))
            << "no main dialog";

    program.Signal(SIGHUP);
    program.Signal(SIGINT);
    // Still answering the keyboard: 編集 → お気に入りの新規作成 writes the
    // bookmark's file; Tab to the folder's "..." and Space open its chooser,
    // which Escape closes.
    if (c.program == Program::kTessaro) {
        CommandOutput("timeout 10 xdotool key alt+e b");
        EXPECT_TRUE(WaitFor(
            [&] { return platform::fs::Exists(userFolder + "/profile/" + kNewBookmark + ".qf3"); },
            20000))
            << "no new bookmark after the ignored signals";
    } else {
        CommandOutput("timeout 10 xdotool key Tab space");
        EXPECT_TRUE(WaitFor([&] { return WindowsOf(pid, "DIALOG").size() == 2; }, 20000))
            << "no folder chooser after the ignored signals";
        CommandOutput("timeout 10 xdotool key Escape");
        EXPECT_TRUE(WaitFor([&] { return WindowsOf(pid, "DIALOG").size() == 1; }, 20000))
            << "the folder chooser stayed";
    }

    program.Signal(SIGTERM);
    const std::optional<int> status = program.Ended(30000);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "exit status " << *status;
    if (c.program == Program::kTessaro) {
        CSettingsDocument written;
        written.Load(userFolder + "/Tessaro.ini");
        EXPECT_FALSE(written.GetSection("Window").Get("MainWindowRect", "").ToString().empty())
            << "the frame's state was not written";
        EXPECT_TRUE(written.GetList("Bookmark").HasRow(CVariant(kNewBookmark)));
    } else {
        EXPECT_EQ(tempFolders(), 0u) << "the tool's temporary folder stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, IgnoredQuitSignalsTest, ::testing::ValuesIn(kIgnoringCases),
                         [](const ::testing::TestParamInfo<IgnoringCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
