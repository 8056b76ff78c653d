// The private temporary folders: a process holds its own for its life and
// removes it on its way out; a later start removes the folders of processes
// that ended without their exit path, and nothing else, whole however deep;
// a folder that cannot be marked is never used nor left.
#include "../common/DeepTree.h"
#include "../common/SmallDisk.h"
#include "../library/ScratchFolder.h"
#include "platform/folders.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Set in an owner told to pause: mkdtemp says the folder it made through
// the first and waits for a byte on the second, once.
int g_pauseSay = -1;
int g_pauseWait = -1;
} // namespace

// mkdtemp as the system's, which can be paused between making the folder and
// the owner's lock on it, the moment another start's sweep may come in.
extern "C" char* mkdtemp(char* pattern) noexcept {
    using Real = char* (*)(char*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mkdtemp"));
    char* made = real(pattern);
    if (made && g_pauseSay >= 0) {
        if (::write(g_pauseSay, made, std::strlen(made) + 1) < 0) ::_exit(2);
        char c;
        while (::read(g_pauseWait, &c, 1) < 0) {
        }
        ::close(g_pauseSay);
        ::close(g_pauseWait);
        g_pauseSay = g_pauseWait = -1;
    }
    return made;
}

namespace {

// A process that makes its private folder with a file and a subfolder in
// it, says the folder's path and waits: it exits normally when told, or is
// killed. With `whilePaused`, its mkdtemp waits for that to run on the
// folder just made.
class FolderOwner {
public:
    explicit FolderOwner(const std::function<void(const std::string&)>& whilePaused = {}) {
        int path[2];
        int command[2];
        int say[2] = {-1, -1};
        int wait[2] = {-1, -1};
        if (::pipe(path) != 0 || ::pipe(command) != 0) return;
        if (whilePaused && (::pipe(say) != 0 || ::pipe(wait) != 0)) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only its own pipe ends: another owner's end held here would
            // keep that owner from hearing its pipe close.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != path[1] && fd != command[0] && fd != say[1] && fd != wait[0]) ::close(fd);
            g_pauseSay = say[1];
            g_pauseWait = wait[0];
            const std::string folder = platform::folders::PrivateTempFolder();
            // Without a folder, nothing to write beside the test's own files.
            if (!folder.empty()) {
                platform::fs::WriteFileAtomic(folder + "tmp1", "held");
                platform::fs::MakeDirectory(folder + "sub");
                platform::fs::WriteFileAtomic(folder + "sub/tmp2", "held");
            }
            if (::write(path[1], folder.data(), folder.size()) < 0) ::_exit(2);
            ::close(path[1]);
            char c;
            while (::read(command[0], &c, 1) < 0) {
            }
            std::exit(0);
        }
        ::close(path[1]);
        ::close(command[0]);
        m_command = command[1];
        if (whilePaused) {
            ::close(say[1]);
            ::close(wait[0]);
            std::string made;
            char c;
            while (::read(say[0], &c, 1) == 1 && c != '\0')
                made += c;
            ::close(say[0]);
            whilePaused(made);
            if (::write(wait[1], "g", 1) != 1) ADD_FAILURE() << "the owner did not wait";
            ::close(wait[1]);
        }
        char buffer[512];
        for (ssize_t n; (n = ::read(path[0], buffer, sizeof buffer)) > 0;)
            m_folder.append(buffer, static_cast<size_t>(n));
        ::close(path[0]);
    }
    ~FolderOwner() { Kill(); }
    FolderOwner(const FolderOwner&) = delete;
    FolderOwner& operator=(const FolderOwner&) = delete;

    const std::string& Folder() const { return m_folder; }
    // Ends the process through exit(), as a program ends.
    void Exit() {
        ::close(m_command);
        Wait();
    }
    // Ends it with no exit path at all.
    void Kill() {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
        Wait();
    }

private:
    void Wait() {
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    pid_t m_pid = 0;
    int m_command = -1;
    std::string m_folder;
};

class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        m_oldTemp = old ? old : "";
        m_hadTemp = old != nullptr;
        ::setenv("TMPDIR", m_temp.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_hadTemp)
            ::setenv("TMPDIR", m_oldTemp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::string Temp(const std::string& name) const { return m_temp.File(name); }

    ScratchFolder m_temp;
    ScratchFolder m_elsewhere;
    std::string m_oldTemp;
    bool m_hadTemp = false;
};

TEST_F(PrivateFolderTest, EachProcessHoldsItsOwnFolderUntilItsExitRemovesIt) {
    FolderOwner first;
    FolderOwner second;
    ASSERT_TRUE(first.Folder().starts_with(Temp("ranzel-"))) << first.Folder();
    ASSERT_TRUE(platform::fs::IsRegularFile(first.Folder() + "tmp1"));
    EXPECT_NE(first.Folder(), second.Folder());
    first.Exit();
    EXPECT_FALSE(platform::fs::Exists(first.Folder()));
    EXPECT_TRUE(platform::fs::IsRegularFile(second.Folder() + "tmp1"));
}

TEST_F(PrivateFolderTest, ALaterStartRemovesOnlyTheFoldersOfEndedProcesses) {
    FolderOwner running;
    FolderOwner killed;
    killed.Kill();
    ASSERT_TRUE(platform::fs::IsRegularFile(killed.Folder() + "sub/tmp2"));
    // Folders of the user's own that nothing holds, of the private form:
    // they and all they hold stay.
    for (const char* name : {"ranzel-Old123", "ranzel-Mine01"})
        ASSERT_TRUE(platform::fs::MakeDirectory(Temp(name)));
    m_temp.Write("ranzel-Old123/tmp4", "mine");
    ASSERT_TRUE(platform::fs::MakeDirectory(Temp("ranzel-Mine01/sub")));
    m_temp.Write("ranzel-Mine01/notes.txt", "mine");
    m_temp.Write("ranzel-Mine01/sub/more.txt", "more");
    // A link of the private form leads elsewhere; neither it nor what it
    // leads to is touched. Nor are names of another form.
    m_elsewhere.Write("keep", "mine");
    ASSERT_EQ(0, ::symlink(m_elsewhere.Path().c_str(), Temp("ranzel-Link12").c_str()));
    for (const char* name : {"ranzel-abc", "tessaro-abcdef"})
        ASSERT_TRUE(platform::fs::MakeDirectory(Temp(name)));
    // Another user's folder stays.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_TRUE(platform::fs::MakeDirectory(Temp("ranzel-Other1")));
        ASSERT_EQ(0, ::chown(Temp("ranzel-Other1").c_str(), 65534, 65534));
    }

    platform::folders::RemoveEndedPrivateFolders();

    EXPECT_FALSE(platform::fs::Exists(killed.Folder()));
    EXPECT_EQ(m_temp.Read("ranzel-Old123/tmp4"), "mine");
    EXPECT_EQ(m_temp.Read("ranzel-Mine01/notes.txt"), "mine");
    EXPECT_EQ(m_temp.Read("ranzel-Mine01/sub/more.txt"), "more");
    EXPECT_TRUE(platform::fs::IsRegularFile(running.Folder() + "sub/tmp2"));
    EXPECT_EQ("mine", m_elsewhere.Read("keep"));
    struct stat link;
    EXPECT_EQ(0, ::lstat(Temp("ranzel-Link12").c_str(), &link));
    for (const char* name : {"ranzel-abc", "tessaro-abcdef"})
        EXPECT_TRUE(platform::fs::IsDirectory(Temp(name))) << name;
    if (root) {
        EXPECT_TRUE(platform::fs::IsDirectory(Temp("ranzel-Other1")));
    }
}

// Two starts at once: the second one's sweep comes between the first one's
// mkdtemp and its lock.
TEST_F(PrivateFolderTest, ASweepBetweenAFoldersMakingAndItsLockLeavesIt) {
    std::string made;
    FolderOwner first([&](const std::string& folder) {
        made = folder;
        platform::folders::RemoveEndedPrivateFolders();
    });
    ASSERT_TRUE(made.starts_with(Temp("ranzel-"))) << made;
    EXPECT_EQ(first.Folder(), made + "/");
    EXPECT_TRUE(platform::fs::IsRegularFile(first.Folder() + "sub/tmp2"));
    // Held and marked now: another sweep leaves it too.
    platform::folders::RemoveEndedPrivateFolders();
    EXPECT_TRUE(platform::fs::IsRegularFile(first.Folder() + "tmp1"));
}

// A folder taken before its lock all the same (by an older tool's sweep,
// which took any folder nothing held) is replaced by another.
TEST_F(PrivateFolderTest, AFolderTakenBeforeItsLockIsReplaced) {
    std::string made;
    FolderOwner first([&](const std::string& folder) {
        made = folder;
        ASSERT_EQ(0, ::rmdir(folder.c_str()));
    });
    ASSERT_TRUE(made.starts_with(Temp("ranzel-"))) << made;
    ASSERT_TRUE(first.Folder().starts_with(Temp("ranzel-"))) << "no folder";
    EXPECT_NE(first.Folder(), made + "/");
    EXPECT_TRUE(platform::fs::IsRegularFile(first.Folder() + "sub/tmp2"));
    first.Exit();
    EXPECT_FALSE(platform::fs::Exists(first.Folder()));
}

// No inode left for the mark (a disk whose files are all taken), or none
// even for the folder: no folder is used, and none is left behind for good
// after the process is killed.
TEST_F(PrivateFolderTest, AFolderThatCannotBeMarkedIsNeitherUsedNorLeft) {
    const SmallDisk disk(Temp("disk"), 1 << 20, "nr_inodes=16");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    ::setenv("TMPDIR", Temp("disk").c_str(), 1);
    for (const uint64_t left : {1u, 0u}) {
        SCOPED_TRACE(left);
        ASSERT_TRUE(disk.LeaveFiles(left));
        FolderOwner owner;
        EXPECT_EQ(owner.Folder(), "");
        owner.Kill();
        platform::folders::RemoveEndedPrivateFolders();
        for (const std::string& name : platform::fs::ListDirectory(Temp("disk")))
            EXPECT_FALSE(name.starts_with("ranzel-")) << name;
    }
}

// A killed tool's folder holding a tree far deeper than the open-file limit
// (3,000 levels under 1,024 descriptors) goes whole at the next start.
TEST_F(PrivateFolderTest, AKilledToolsDeepTreeGoesWholeWhateverTheOpenFileLimit) {
    FolderOwner killed;
    killed.Kill();
    ASSERT_TRUE(platform::fs::IsDirectory(killed.Folder() + "sub"));
    ASSERT_TRUE(MakeDeepTree(killed.Folder() + "sub", 3000));
    const pid_t start = ::fork();
    if (start == 0) {
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
        // Later starts too, where one leaves some of it.
        for (int sweep = 0; sweep < 20 && platform::fs::Exists(killed.Folder()); ++sweep)
            platform::folders::RemoveEndedPrivateFolders();
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(start, &status, 0), start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(platform::fs::Exists(killed.Folder()));
}

} // namespace
