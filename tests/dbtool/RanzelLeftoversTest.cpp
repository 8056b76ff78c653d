// What the database tool's start removes: the private folders and the
// temporary files of saves that tools ended by SIGKILL left, never what a
// running tool holds nor a folder of the user's own in the temporary folder;
// a huge one goes over several starts without holding their windows.
#ifdef RANZEL_PROGRAM
#include "platform/fs.h"
#include "platform/process.h"

#include "../common/DeepTree.h"
#include "../library/CommandOutput.h"
#include "../library/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A tool stand-in caught in its save of `path`, with `data` written.
class SavingTool {
public:
    SavingTool(const std::string& path, const std::string& data) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execl(TOOL_STAND_IN, TOOL_STAND_IN, path.c_str(), data.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            m_folder += c;
        ::close(output[0]);
    }
    ~SavingTool() { Kill(); }
    SavingTool(const SavingTool&) = delete;
    SavingTool& operator=(const SavingTool&) = delete;

    // Its private folder, with a trailing '/'; empty when it failed.
    const std::string& Folder() const { return m_folder; }
    // Lets the save finish; the tool's exit code.
    int Finish() {
        if (::write(m_input, "\n", 1) != 1) return -1;
        return Wait();
    }
    void Kill() {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
        Wait();
    }

private:
    int Wait() {
        int status = -1;
        if (m_pid > 0) ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        if (m_input >= 0) ::close(m_input);
        m_input = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t m_pid = 0;
    int m_input = -1;
    std::string m_folder;
};

// Sets an environment variable, or unsets it for a null value, for the life
// of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(RanzelStartLeftovers, GoesWhereKilledToolsLeftThemAndNowhereElse) {
    ScratchFolder temp;
    ScratchFolder data;
    for (const char* folder : {"daily", "margin"})
        ASSERT_TRUE(platform::fs::MakeDirectory(data.File(folder)));
    for (const char* file : {"daily/1301.dat", "daily/1332.dat", "margin/mg1332.dat", "list.txt"})
        data.Write(file, "old");
    // A folder of the user's own of the private form, with a subfolder.
    ASSERT_TRUE(platform::fs::MakeDirectory(temp.File("ranzel-Mine01")));
    ASSERT_TRUE(platform::fs::MakeDirectory(temp.File("ranzel-Mine01/sub")));
    temp.Write("ranzel-Mine01/notes.txt", "mine");
    temp.Write("ranzel-Mine01/sub/more.txt", "more");

    ScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    // Tools killed in saves of the price, margin and quick files, and in
    // the save of a file of the data folder's own.
    std::vector<std::string> killedFolders;
    for (const char* file : {"daily/1332.dat", "daily/1333.dat", "margin/mg1332.dat", "list.txt"}) {
        SavingTool killed(data.File(file), "cut short");
        ASSERT_FALSE(killed.Folder().empty()) << file;
        killed.Kill();
        killedFolders.push_back(killed.Folder());
    }
    auto listing = [&] {
        std::vector<std::string> names;
        for (const char* folder : {"", "daily", "margin"})
            for (const std::string& name : platform::fs::ListDirectory(data.File(folder)))
                if (name != "daily" && name != "margin") names.push_back(name);
        return names;
    };
    ASSERT_EQ(listing().size(), 8u) << "each killed save leaves its file";
    // A second tool on the same data folder, still in its save.
    SavingTool running(data.File("daily/1301.dat"), "new");
    ASSERT_FALSE(running.Folder().empty());

    {
        ScopedEnv display("DISPLAY", nullptr);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        const int pid = platform::process::Start({RANZEL_PROGRAM, data.Path()});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(platform::process::Wait(pid), 0);
    }

    for (const std::string& folder : killedFolders)
        EXPECT_FALSE(platform::fs::Exists(folder)) << folder;
    EXPECT_TRUE(platform::fs::IsRegularFile(running.Folder() + "tmpprice.bin"));
    EXPECT_EQ(temp.Read("ranzel-Mine01/notes.txt"), "mine");
    EXPECT_EQ(temp.Read("ranzel-Mine01/sub/more.txt"), "more");
    std::vector<std::string> names = listing();
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "1301.dat");
    EXPECT_TRUE(names[1].starts_with("1301.dat.tmp")) << names[1] << ": the running save's file";
    EXPECT_EQ((std::vector<std::string>(names.begin() + 2, names.end())),
              (std::vector<std::string>{"1332.dat", "list.txt", "mg1332.dat"}));

    // The running tool's save ends as it would have.
    EXPECT_EQ(running.Finish(), 0);
    EXPECT_EQ(data.Read("daily/1301.dat"), "new");
    EXPECT_FALSE(platform::fs::Exists(running.Folder()));
    for (const char* file : {"daily/1332.dat", "margin/mg1332.dat", "list.txt"})
        EXPECT_EQ(data.Read(file), "old") << file;
}

// A killed tool's folder holding a tree far deeper than one start removes:
// the next start's window shows while the folder is still there, marked,
// and later starts remove it whole.
TEST(RanzelStartLeftovers, AHugeLeftoverGoesOverStartsWithoutHoldingTheWindow) {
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
        if (platform::fs::Exists(killed.Folder()))
            ASSERT_TRUE(platform::fs::IsRegularFile(mark)) << "a part left without its mark";
    }
    EXPECT_FALSE(platform::fs::Exists(killed.Folder()));
}

} // namespace
#endif
