// A start of the database tool beside a killed tool's folder holding a tree
// far deeper than one start removes before its window: the window shows
// while the folder is still there, marked, and the running tool removes the
// rest beside it; a quit signal meanwhile ends the tool, the rest still marked.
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

#include <poll.h>
#include <sys/inotify.h>

namespace {

time_t Now() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec;
}

// Sizes such that what the tool sweeps once its window shows takes far longer
// than the test takes to look at the mark.
class RanzelStartTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
        ASSERT_FALSE(killed.Folder().empty());
        killed.Kill();
    }
    void TearDown() override {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            platform::process::Wait(m_pid);
        }
    }

    // Starts the tool beside the leftover and waits for its window; whether
    // the leftover was still marked when it showed.
    bool StartUntilShown(bool& markWhenShown) {
        m_pid = platform::process::Start({RANZEL_PROGRAM, data.Path()});
        if (m_pid <= 0) return false;
        const std::string search =
            "xdotool search --onlyvisible --pid " + std::to_string(m_pid) + " 2>/dev/null";
        const time_t until = Now() + 120;
        bool shown = false;
        while (!shown && Now() < until && Running())
            shown = !CommandOutput(search).empty();
        markWhenShown = platform::fs::IsRegularFile(mark);
        return shown;
    }

    // The private folders left in TMPDIR.
    std::vector<std::string> Left() const {
        std::vector<std::string> left;
        for (const std::string& name : platform::fs::ListDirectory(temp.Path()))
            if (name.starts_with("ranzel-")) left.push_back(name + "/");
        return left;
    }

    bool Running() {
        int exitCode = 0;
        return !platform::process::Poll(m_pid, exitCode);
    }

    // Ends the tool by SIGTERM; its exit code.
    int Terminate() {
        ::kill(m_pid, SIGTERM);
        const int exitCode = platform::process::Wait(m_pid);
        m_pid = 0;
        return exitCode;
    }

    ScratchFolder temp;
    ScratchFolder data;
    ScopedEnv tmpdir{"TMPDIR", temp.Path().c_str()};
    SavingTool killed{data.File("list.txt"), "cut short"};
    const std::string mark = killed.Folder() + ".ranzel-folder";

private:
    int m_pid = 0;
};

TEST_F(RanzelStartTempFolder, AHugeLeftoverGoesBesideTheWindowOfOneStart) {
    ASSERT_TRUE(MakeDeepTree(killed.Folder(), 10000));
    bool markWhenShown = false;
    ASSERT_TRUE(StartUntilShown(markWhenShown)) << "no window";
    EXPECT_TRUE(markWhenShown) << "the start removed it all before its window";

    const time_t until = Now() + 300;
    bool running = true;
    while (platform::fs::Exists(killed.Folder()) && Now() < until && (running = Running()))
        ::poll(nullptr, 0, 20);
    ASSERT_TRUE(running) << "the tool ended";
    EXPECT_FALSE(platform::fs::Exists(killed.Folder())) << "still there while the tool runs";
    EXPECT_EQ(Terminate(), 128 + SIGTERM);
    EXPECT_EQ(Left(), std::vector<std::string>{}) << "the tool's own folder stayed";
}

TEST_F(RanzelStartTempFolder, AQuitSignalMidSweepEndsTheToolWithTheRestMarked) {
    ASSERT_TRUE(MakeDeepTree(killed.Folder(), 60000));
    bool markWhenShown = false;
    ASSERT_TRUE(StartUntilShown(markWhenShown)) << "no window";
    ASSERT_TRUE(markWhenShown);

    // The sweep beside the window has begun once the leftover changes after
    // the window showed (the part before it is done by then).
    const int changes = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(changes, 0);
    ASSERT_GE(::inotify_add_watch(changes, killed.Folder().c_str(), IN_DELETE | IN_MOVED_TO), 0);
    pollfd changed{changes, POLLIN, 0};
    const int ready = ::poll(&changed, 1, 120000);
    ::close(changes);
    ASSERT_EQ(ready, 1) << "no sweep beside the window";

    EXPECT_EQ(Terminate(), 128 + SIGTERM);
    // Gone would mean the exit waited for the whole sweep.
    EXPECT_TRUE(platform::fs::IsRegularFile(mark)) << "what is left lost its mark, or is gone";
    // The tool's own folder went all the same.
    EXPECT_EQ(Left(), std::vector<std::string>{killed.Folder().substr(temp.Path().size() + 1)});
}

} // namespace
#endif
