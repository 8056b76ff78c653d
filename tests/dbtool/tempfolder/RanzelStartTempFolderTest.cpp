// A start of the database tool beside a killed tool's folder holding a tree
// far deeper than one start removes: the window shows while the folder is
// still there, marked, and later starts remove it whole.
#ifdef RANZEL_PROGRAM
#include "platform/fs.h"
#include "platform/process.h"

#include "../../common/DeepTree.h"
#include "../../library/CommandOutput.h"
#include "../../library/ScratchFolder.h"
#include "../SavingTool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

namespace {

TEST(RanzelStartTempFolder, AHugeLeftoverGoesOverStartsWithoutHoldingTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    ScratchFolder temp;
    ScratchFolder data;
    ScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    SavingTool killed(data.File("list.txt"), "cut short");
    ASSERT_FALSE(killed.Folder().empty());
    killed.Kill();
    ASSERT_TRUE(MakeDeepTree(killed.Folder(), 3000));
    const std::string mark = killed.Folder() + ".ranzel-folder";

    const int pid = platform::process::Start({RANZEL_PROGRAM, data.Path()});
    ASSERT_GT(pid, 0);
    const std::string search =
        "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null";
    const auto now = [] {
        timespec t;
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec;
    };
    const time_t until = now() + 120;
    bool shown = false;
    int exitCode = 0;
    while (!shown && now() < until && !platform::process::Poll(pid, exitCode))
        shown = !CommandOutput(search).empty();
    const bool markWhenShown = platform::fs::IsRegularFile(mark);
    ::kill(pid, SIGTERM);
    platform::process::Wait(pid);
    ASSERT_TRUE(shown) << "no window";
    EXPECT_TRUE(markWhenShown) << "the start removed it all before its window";

    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    for (int start = 0; start < 20 && platform::fs::Exists(killed.Folder()); ++start) {
        const int later = platform::process::Start({RANZEL_PROGRAM, data.Path()});
        ASSERT_GT(later, 0);
        ASSERT_EQ(platform::process::Wait(later), 0);
        if (platform::fs::Exists(killed.Folder())) {
            ASSERT_TRUE(platform::fs::IsRegularFile(mark)) << "a part left without its mark";
        }
    }
    EXPECT_FALSE(platform::fs::Exists(killed.Folder()));
}

} // namespace
#endif
