// A quit signal while the chart program starts: whatever stage the start
// has reached, the program ends by the signal within its bound and
// Tessaro.ini holds what a settled session wrote from it (the saved layout,
// the maximized frame, the cursor window's place and height), never the
// frame's state before the start applied them. A real Tessaro under
// openbox, held at known stages by a profile file that is a pipe and by a
// stopped window manager, and signalled at moments across its start.
#include "StartupFixture.h"
#include "WindowManager.h"

#include "core/UserFolders.h"

#include <csignal>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the start is when the signal comes.
enum class Stage {
    // Reading the user style, before the splash window.
    kStyle,
    // Loading the column specs, after the splash window.
    kColumnSpecs,
    // The same, never going on: only the bound can end the program.
    kColumnSpecsForever,
    // The frame shown and its loop running, with no window manager to
    // place or maximize it yet.
    kUnplacedFrame,
};

struct StageCase {
    const char* name;
    Stage stage;
    int signal;
};

void PrintTo(const StageCase& c, std::ostream* out) {
    *out << c.name;
}

const StageCase kStageCases[] = {
    {"TermWhileTheStyleIsRead", Stage::kStyle, SIGTERM},
    {"HangUpWhileTheColumnSpecsLoad", Stage::kColumnSpecs, SIGHUP},
    {"TermWhileTheDataLoadHoldsTheLoop", Stage::kColumnSpecsForever, SIGTERM},
    {"InterruptBeforeTheWindowManagerAnswers", Stage::kUnplacedFrame, SIGINT},
};

class QuitDuringStartTest : public StartupFixture {
protected:
    std::string SettingsPath() const { return userFolder + "/Tessaro.ini"; }
    std::string Written() const {
        std::string text;
        platform::fs::ReadFile(SettingsPath(), text);
        return text;
    }
    // The lines of the settings file that differ from the settled ones.
    std::vector<std::string> Changed(const std::string& from) const {
        std::vector<std::string> changed;
        std::istringstream was(from);
        std::istringstream is(Written());
        for (;;) {
            std::string a;
            std::string b;
            const bool more = static_cast<bool>(std::getline(was, a));
            if (!std::getline(is, b) && !more) break;
            if (a != b) changed.push_back(a + " -> " + b);
        }
        return changed;
    }

    // The layout with the list above the chart, a maximized frame and a
    // cursor window too short for its rows, as a session on this screen
    // left them; then what a start that settles and ends by 終了 writes.
    void WriteSettledSettings() {
        MakeData();
        WriteTool("Quillet", 0);
        ASSERT_TRUE(InstallDefaultProfile(GetDefaultProfileFolder(), GetProfileFolder()));
        Window().Set("Layout", 32781);
        Window().Set("Maximized", 1);
        Window().Set("MainWindowRect", "100;100;1150;850");
        Window().Set("TopListHeight", 420);
        Window().Set("TopBottomListWidth", 240);
        Window().Set("CursorWindowRect", "900;600;1098;650");
        SaveSettings();
        // The cursor window shows the rows of the last bar as long as the
        // mouse stays off the chart.
        CommandOutput("xdotool mousemove 0 0");
        for (int run = 0; run < 2; ++run) {
            const std::string before = Written();
            ChildProgram tessaro({TESSARO_PROGRAM});
            ASSERT_TRUE(tessaro.Started());
            ASSERT_TRUE(Settled(tessaro.Pid())) << "the start never settled";
            CommandOutput("timeout 10 xdotool windowactivate --sync " +
                          WindowsOf(tessaro.Pid(), "NORMAL").front() + " key alt+f x");
            const std::optional<int> status = tessaro.Ended(30000);
            ASSERT_TRUE(status && WIFEXITED(*status)) << "still running after 終了";
            // A settled session gives back what it started from.
            if (run == 1) {
                ASSERT_EQ(Changed(before), std::vector<std::string>())
                    << "a settled session changed the settings";
            }
        }
        settled = Written();
        const CVariantMap window = WrittenSection("Window");
        ASSERT_EQ(window.Get("Layout", 0).ToInt(), 32781);
        ASSERT_EQ(window.Get("Maximized", 0).ToInt(), 1);
    }

    // The frame maximized, the cursor window shown and still, and the
    // start's price check run.
    bool Settled(pid_t pid) {
        std::string last;
        int still = 0;
        return WaitFor(
            [&] {
                const std::vector<std::string> frame = WindowsOf(pid, "NORMAL");
                const std::vector<std::string> cursor = WindowsOf(pid, "UTILITY");
                if (frame.size() != 1 || cursor.size() != 1 ||
                    !platform::fs::Exists(LogPath("Quillet")) ||
                    CommandOutput("xprop -id " + frame[0] + " _NET_WM_STATE")
                            .find("MAXIMIZED_VERT") == std::string::npos)
                    return false;
                std::string now = CommandOutput("xwininfo -id " + cursor[0]);
                now = now.substr(now.find("Absolute"));
                still = now == last ? still + 1 : 0;
                last = std::move(now);
                return still >= 10;
            },
            30000);
    }

    // The program ended by the signal, within the bound however its start
    // was held, and left the settings as the settled session wrote them.
    void ExpectEndedKeepingTheSettings(ChildProgram& tessaro, int signal) {
        const std::optional<int> status = tessaro.Ended(30000);
        ASSERT_TRUE(status) << "still running";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal)
            << "exit status " << *status;
        EXPECT_EQ(Changed(settled), std::vector<std::string>());
    }

    std::string settled;
};

class QuitAtStageTest : public QuitDuringStartTest,
                        public ::testing::WithParamInterface<StageCase> {};

// A pipe in place of a profile file, opened for writing once the program
// opens it for reading: the program's start waits in its read until the
// pipe is written and closed.
class HeldFile {
public:
    explicit HeldFile(const std::string& path) : m_path(path) {
        platform::fs::ReadFile(path, m_content);
        ::unlink(path.c_str());
        m_made = ::mkfifo(path.c_str(), 0600) == 0;
    }
    ~HeldFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Made() const { return m_made; }
    // True once the program reads the file.
    bool Reached() {
        if (m_fd < 0) m_fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return m_fd >= 0;
    }
    // The file's content, and its end.
    void Release() {
        ::fcntl(m_fd, F_SETFL, 0);
        for (size_t done = 0; done < m_content.size();) {
            const ssize_t n = ::write(m_fd, m_content.data() + done, m_content.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::close(m_fd);
        m_fd = -1;
    }

private:
    std::string m_path;
    std::string m_content;
    bool m_made = false;
    int m_fd = -1;
};

TEST_P(QuitAtStageTest, TheSettingsStayAsTheSettledSessionWroteThem) {
    const StageCase& c = GetParam();
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    WriteSettledSettings();
    if (HasFatalFailure()) return;

    const std::string profile = GetProfileFolder();
    std::optional<HeldFile> held;
    if (c.stage == Stage::kStyle) held.emplace(profile + "/0.qf1");
    if (c.stage == Stage::kColumnSpecs || c.stage == Stage::kColumnSpecsForever)
        held.emplace(profile + "/0.qf5");
    if (held) {
        ASSERT_TRUE(held->Made());
    }
    if (c.stage == Stage::kUnplacedFrame) {
        ASSERT_TRUE(manager.Hold()) << "the window manager held a lock for 30 s";
    }
    ChildProgram tessaro({TESSARO_PROGRAM});
    ASSERT_TRUE(tessaro.Started());
    if (held) {
        ASSERT_TRUE(WaitFor([&] { return held->Reached(); }, 30000)) << "the file was never read";
    } else {
        // The loop has run the start's commands: the price check is posted
        // after the layout and the maximize.
        ASSERT_TRUE(WaitFor([&] { return platform::fs::Exists(LogPath("Quillet")); }, 30000))
            << "no price check";
    }
    tessaro.Signal(c.signal);
    if (held && c.stage != Stage::kColumnSpecsForever) held->Release();
    ExpectEndedKeepingTheSettings(tessaro, c.signal);
    manager.Release();
}

INSTANTIATE_TEST_SUITE_P(Stages, QuitAtStageTest, ::testing::ValuesIn(kStageCases),
                         [](const ::testing::TestParamInfo<StageCase>& info) {
                             return std::string(info.param.name);
                         });

// Signals at moments across a start, each a new start from the same file:
// the cursor window is still being placed and sized well into the fourth second.
TEST_F(QuitDuringStartTest, SignalsAcrossTheFirstSecondsKeepTheSettings) {
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    WriteSettledSettings();
    if (HasFatalFailure()) return;
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int delay = 0, run = 0; delay <= 3500; delay += 125, ++run) {
        SCOPED_TRACE("signal " + std::to_string(delay) + " ms after the launch");
        ChildProgram tessaro({TESSARO_PROGRAM});
        ASSERT_TRUE(tessaro.Started());
        wxMilliSleep(delay);
        tessaro.Signal(signals[run % 3]);
        ExpectEndedKeepingTheSettings(tessaro, signals[run % 3]);
        // The next start begins from the same file.
        ASSERT_TRUE(platform::fs::WriteFileAtomic(SettingsPath(), settled));
    }
}

// The print preview hides the cursor window: a quit then, by a signal or by
// 終了, keeps the window's place and size as the settled session saved them.
class QuitOverThePreviewTest : public QuitDuringStartTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(QuitOverThePreviewTest, TheHiddenCursorWindowKeepsItsPlace) {
    const bool bySignal = GetParam();
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    WriteSettledSettings();
    if (HasFatalFailure()) return;
    ChildProgram tessaro({TESSARO_PROGRAM});
    ASSERT_TRUE(tessaro.Started());
    ASSERT_TRUE(Settled(tessaro.Pid())) << "the start never settled";
    const std::string frame = WindowsOf(tessaro.Pid(), "NORMAL").front();
    // ファイル → 印刷プレビュー
    CommandOutput("timeout 10 xdotool windowactivate --sync " + frame + " key alt+f v");
    ASSERT_TRUE(WaitFor([&] { return WindowsOf(tessaro.Pid(), "UTILITY").empty(); }, 20000))
        << "the cursor window stayed shown";
    if (bySignal)
        tessaro.Signal(SIGTERM);
    else
        CommandOutput("timeout 10 xdotool windowactivate --sync " + frame + " key alt+f x");
    const std::optional<int> status = tessaro.Ended(30000);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(Changed(settled), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Ends, QuitOverThePreviewTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Term" : "QuitCommand");
                         });

} // namespace
