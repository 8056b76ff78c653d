// The window manager the window tests hold (stop) to stand for a busy one:
// held while it rebuilds a font cache, it would keep fontconfig's lock on
// that cache, and every program that loads fonts, other tests' among them,
// would wait until it ran again.
#include "../library/ScratchFolder.h"
#include "WindowManager.h"

#include "platform/fs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fonts of a folder of the test's own, with their caches beside them: a
// font file arriving in the folder makes its cache stale, and whoever loads
// the fonts next rebuilds it, holding the lock meanwhile. A font file that is
// a pipe keeps the one rebuilding it waiting until something is written.
class StaleFontCache {
public:
    StaleFontCache() {
        const std::string fonts = m_scratch.Path() + "/fonts";
        const std::string caches = m_scratch.Path() + "/caches";
        platform::fs::MakeDirectories(fonts);
        platform::fs::MakeDirectories(caches);
        m_config = m_scratch.Path() + "/fonts.conf";
        platform::fs::WriteFileAtomic(
            m_config, "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                      "<fontconfig><cachedir>" +
                          caches + "</cachedir><include>/etc/fonts/fonts.conf</include><dir>" +
                          fonts + "</dir></fontconfig>");
        m_made = CommandOutput(Env() + " fc-cache " + fonts + " >/dev/null 2>&1; echo $?") == "0\n";
        m_pipe = fonts + "/arriving.ttf";
        m_made = m_made && ::mkfifo(m_pipe.c_str(), 0644) == 0;
    }
    bool Made() const { return m_made; }
    // "FONTCONFIG_FILE=...", for the programs that use these fonts.
    std::string Env() const { return "FONTCONFIG_FILE=" + m_config; }
    // The font file's bytes, written once the one reading it has it open; false
    // when nobody reads it.
    bool Arrive() const {
        const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return false;
        const bool written = ::write(fd, "not a font", 10) == 10;
        ::close(fd);
        return written;
    }

private:
    ScratchFolder m_scratch;
    std::string m_config;
    std::string m_pipe;
    bool m_made = false;
};

TEST(HeldWindowManagerTest, HoldsNoLockThatOtherProgramsWaitFor) {
    const StaleFontCache fonts;
    ASSERT_TRUE(fonts.Made());
    OwnXServer server;
    ASSERT_TRUE(server.Up());
    const WindowManager manager({fonts.Env()});
    ASSERT_TRUE(manager.Running());
    // Announced, openbox loads its fonts: it rebuilds the cache, and waits
    // for the font file holding the cache's lock.
    ASSERT_TRUE(WaitFor([&] { return HoldsFileLock(manager.Pid()); }, 20000))
        << "openbox rebuilt no font cache";

    std::atomic<bool> done = false;
    bool held = false;
    std::thread holding([&] {
        held = manager.Hold();
        done = true;
    });
    // The font file comes once the test has begun to hold the manager (told
    // of its stop, or of its run again after one), when it reads it.
    bool stopped = false;
    for (bool arrived = false; !arrived && !done; wxMilliSleep(5)) {
        int status = 0;
        stopped = stopped || ::waitpid(manager.Pid(), &status, WNOHANG | WUNTRACED | WCONTINUED) ==
                                 manager.Pid();
        arrived = stopped && fonts.Arrive();
    }
    holding.join();
    EXPECT_TRUE(held) << "not held";

    // Another program loading the same fonts meanwhile is not kept waiting.
    EXPECT_EQ(CommandOutput(fonts.Env() + " timeout 20 fc-list >/dev/null 2>&1; echo $?"), "0\n")
        << "a program loading fonts waited for the held window manager";
    EXPECT_EQ(ProcessState(manager.Pid()), 'T') << "the window manager was not held";
    manager.Release();
}

} // namespace
