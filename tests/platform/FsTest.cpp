// Atomic saves: what a save that dies leaves behind, targets that may not be
// written, and targets reached through symbolic links.
#include "../common/FolderSyncs.h"
#include "../library/ScratchFolder.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A child that dies (SIGXFSZ) once its writes pass `limit` bytes, while it
// saves `size` bytes to the path.
void SaveDyingAt(const std::string& path, rlim_t limit, size_t size) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit capped{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &capped);
        platform::fs::WriteFileAtomic(path, std::string(size, 'n'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
}

void PutFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// A process lists a folder at its first save there (listing it at every save
// would make saving a folder of files cost the square of their number).
TEST(FsWriteFileAtomic, TemporaryFilesOfDeadSavesGoAtTheFirstSaveInTheirFolder) {
    ScratchFolder folder;
    const std::string target = folder.File("a.txt");
    // Written without a save, which would list the folder now.
    PutFile(target, "old");
    SaveDyingAt(target, 100, 1000);
    EXPECT_EQ(folder.Read("a.txt"), "old");
    ASSERT_EQ(platform::fs::ListDirectory(folder.Path()).size(), 2u) << "the dead save's file";

    // Names of our own making nobody holds go; a save in progress (its file
    // locked) and names of other making stay.
    for (const char* name : {"a.txt.tmpAb12Cd", "a.txt.tmpLive01", "b.txt.tmpAb12Cd",
                             "a.txt.tmp12345", "a.txt.tmpABCDEFG", "a.txt.tmp-1234", "a.txt.tmp"})
        PutFile(folder.File(name), "x");
    const int live = ::open(folder.File("a.txt.tmpLive01").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    ASSERT_TRUE(platform::fs::WriteFileAtomic(target, "new"));
    ::close(live);

    EXPECT_EQ(folder.Read("a.txt"), "new");
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()),
              (std::vector<std::string>{"a.txt", "a.txt.tmp", "a.txt.tmp-1234", "a.txt.tmp12345",
                                        "a.txt.tmpABCDEFG", "a.txt.tmpLive01", "b.txt.tmpAb12Cd"}));

    // The other file's dead save goes at that file's first save.
    ASSERT_TRUE(platform::fs::WriteFileAtomic(folder.File("b.txt"), "b"));
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()),
              (std::vector<std::string>{"a.txt", "a.txt.tmp", "a.txt.tmp-1234", "a.txt.tmp12345",
                                        "a.txt.tmpABCDEFG", "a.txt.tmpLive01", "b.txt"}));
}

// A start sweeps a folder of every save that died there of a file the
// caller saves there (a named file, or files of an extension); a save in
// progress (its file locked), names of other making and the user's own files
// of the same form stay.
TEST(FsRemoveEndedSaves, TakesTheFilesOfDeadSavesOfTheCallersFilesOnly) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    PutFile(folder.File("a.txt"), "old");
    SaveDyingAt(folder.File("a.txt"), 100, 1000);
    SaveDyingAt(folder.File("new.txt"), 100, 1000);
    SaveDyingAt(folder.File("1301.dat"), 100, 1000);
    for (const char* name :
         {"b.txt.tmpLive01", "b.txt.tmp12345", "b.txt.tmpABCDEFG", "b.txt.tmp-1234", ".tmpAb12Cd",
          // The user's own, of the form of a save's file.
          "memo.txt.tmp2024ab", "notes.tmpABCDEF", "prices.csv.tmp2024ab", ".txt.tmpAb12Cd",
          "a.txt.bak.tmpAb12Cd", "xa.txt.tmpAb12Cd"})
        PutFile(folder.File(name), "x");
    const int live = ::open(folder.File("b.txt.tmpLive01").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    ASSERT_TRUE(platform::fs::MakeDirectory(folder.File("c.txt.tmpFolder")));
    PutFile(elsewhere.File("d.txt.tmpTarget"), "theirs");
    ASSERT_EQ(::symlink(elsewhere.File("d.txt.tmpTarget").c_str(),
                        folder.File("d.txt.tmpLinked").c_str()),
              0);
    ASSERT_EQ(platform::fs::ListDirectory(folder.Path()).size(), 17u) << "the dead saves' files";

    // The caller saves "a.txt", "new.txt" and the ".dat" and "b.txt" files.
    platform::fs::RemoveEndedSaves(folder.Path(), {"a.txt", "new.txt", ".dat", "b.txt"});

    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()),
              (std::vector<std::string>{".tmpAb12Cd", ".txt.tmpAb12Cd", "a.txt",
                                        "a.txt.bak.tmpAb12Cd", "b.txt.tmp-1234", "b.txt.tmp12345",
                                        "b.txt.tmpABCDEFG", "b.txt.tmpLive01", "c.txt.tmpFolder",
                                        "d.txt.tmpLinked", "memo.txt.tmp2024ab", "notes.tmpABCDEF",
                                        "prices.csv.tmp2024ab", "xa.txt.tmpAb12Cd"}));
    EXPECT_EQ(folder.Read("a.txt"), "old");
    EXPECT_EQ(elsewhere.Read("d.txt.tmpTarget"), "theirs");

    // An extension takes every file of it, never a file without a name before it.
    platform::fs::RemoveEndedSaves(folder.Path(), {".txt"});
    ::close(live);
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()),
              (std::vector<std::string>{
                  ".tmpAb12Cd", ".txt.tmpAb12Cd", "a.txt", "a.txt.bak.tmpAb12Cd", "b.txt.tmp-1234",
                  "b.txt.tmp12345", "b.txt.tmpABCDEFG", "b.txt.tmpLive01", "c.txt.tmpFolder",
                  "d.txt.tmpLinked", "notes.tmpABCDEF", "prices.csv.tmp2024ab"}));
}

// A new name is on disk when the call returns: its folder is synced, so a
// power loss cannot undo it behind a later write that relies on it. A file
// system that cannot sync folders (SMB and some Ceph mounts answer EINVAL,
// gocryptfs ENOTSUP) fails none of them once the name has landed; a real
// error of the disk is told, and a link told so is taken back.
TEST(FsNames, RenamesLinksAndSavesSyncTheirFolderWhereItCanBeSynced) {
    const struct {
        int answer; // of the folder's sync; 0 as the system answers
        bool told;
    } answers[] = {{0, false},  {EINVAL, false}, {ENOTSUP, false}, {ENOSYS, false},
                   {EIO, true}, {ENOSPC, true},  {EDQUOT, true}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.answer);
        ScratchFolder folder;
        PutFile(folder.File("a"), "x");
        PutFile(folder.File("f"), "old");
        const struct {
            const char* name;
            std::function<bool()> act;
        } cases[] = {
            {"rename", [&] { return platform::fs::Rename(folder.File("a"), folder.File("b")); }},
            {"link", [&] { return platform::fs::Link(folder.File("b"), folder.File("c")); }},
            {"save", [&] { return platform::fs::WriteFileAtomic(folder.File("d"), "y"); }},
            {"new file", [&] { return platform::fs::WriteNewFile(folder.File("e"), "z"); }},
            {"held save",
             [&] {
                 platform::fs::AtomicWriter writer;
                 return platform::fs::WriteFileAtomic(folder.File("f"), "new", &writer) &&
                        writer.Commit();
             }},
        };
        for (const auto& c : cases) {
            FolderSyncs syncs(answer.answer);
            EXPECT_EQ(c.act(), !answer.told) << c.name;
            EXPECT_EQ(syncs.CountOf(folder.Path().c_str()), 1) << c.name;
        }
        // Each landed, whatever it answered, but for a link told to have
        // failed: it leaves its name free.
        const std::vector<std::string> landed =
            answer.told ? std::vector<std::string>{"b", "d", "e", "f"}
                        : std::vector<std::string>{"b", "c", "d", "e", "f"};
        EXPECT_EQ(platform::fs::ListDirectory(folder.Path()), landed);
        EXPECT_EQ(folder.Read("c"), answer.told ? "" : "x");
        EXPECT_EQ(folder.Read("d"), "y");
        EXPECT_EQ(folder.Read("e"), "z");
        EXPECT_EQ(folder.Read("f"), "new");
        // A link never replaces a file.
        EXPECT_FALSE(platform::fs::Link(folder.File("d"), folder.File("b")));
        EXPECT_EQ(folder.Read("b"), "x");
    }
}

// A folder its user may write but not read cannot be opened to be synced:
// its saves land all the same.
TEST(FsNames, AFolderThatMayNotBeReadTakesSaves) {
    ScratchFolder scratch;
    const std::string folder = scratch.File("write-only");
    ASSERT_EQ(::mkdir(folder.c_str(), 0300), 0);
    // Root reads any folder: the saves run as another user.
    const bool root = ::geteuid() == 0;
    const uid_t nobody = 65534;
    if (root) {
        ASSERT_EQ(::chmod(scratch.Path().c_str(), 0711), 0);
        ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(2);
        if (::opendir(folder.c_str())) ::_exit(3);
        const bool saved = platform::fs::WriteFileAtomic(folder + "/a", "x") &&
                           platform::fs::WriteFileAtomic(folder + "/a", "y") &&
                           platform::fs::Rename(folder + "/a", folder + "/b") &&
                           platform::fs::Link(folder + "/b", folder + "/c") &&
                           platform::fs::WriteNewFile(folder + "/d", "z");
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(scratch.Read("write-only/b"), "y");
    EXPECT_EQ(scratch.Read("write-only/c"), "y");
    EXPECT_EQ(scratch.Read("write-only/d"), "z");
}

// Files committed for a later sync: each folder that took a name (also one
// a link led to) is synced once, at the caller's Sync, with the answers of a
// save's sync.
TEST(FsNames, CommitsLeftForLaterSyncEachFolderOnceAtTheSync) {
    for (const int answer : {0, EINVAL, EIO}) {
        SCOPED_TRACE(answer);
        ScratchFolder folder;
        ScratchFolder elsewhere;
        ASSERT_EQ(::symlink(elsewhere.File("c").c_str(), folder.File("c").c_str()), 0);
        const FolderSyncs syncs(answer);
        platform::fs::UnsyncedFolders later;
        for (const char* name : {"a", "b", "c"}) {
            platform::fs::AtomicWriter writer;
            ASSERT_TRUE(writer.Open(folder.File(name)) && writer.Write(name));
            EXPECT_TRUE(writer.Commit(&later)) << name;
        }
        EXPECT_EQ(syncs.Synced().size(), 0u);
        EXPECT_EQ(later.Sync(), answer != EIO);
        EXPECT_EQ(syncs.CountOf(folder.Path().c_str()), 1);
        EXPECT_EQ(syncs.CountOf(elsewhere.Path().c_str()), 1);
        EXPECT_EQ(syncs.Synced().size(), 2u);
        EXPECT_EQ(folder.Read("a") + folder.Read("b") + elsewhere.Read("c"), "abc");
    }
}

TEST(FsWriteFileAtomic, TargetsWithoutWritePermissionAreRefused) {
    // Also for root, who could write them: the mode says nobody is to.
    ScratchFolder folder;
    const std::string target = folder.File("locked.ini");
    ASSERT_TRUE(platform::fs::WriteFileAtomic(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(platform::fs::WriteFileAtomic(target, "new"));
    EXPECT_EQ(folder.Read("locked.ini"), "old");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()), (std::vector<std::string>{"locked.ini"}));

    // Write permission kept is kept on the new file.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    EXPECT_TRUE(platform::fs::WriteFileAtomic(target, "new"));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The longest name a save can write leaves room for its temporary file's
// tail; the name is measured in UTF-8, where CP932 double-byte text grows.
TEST(FsCanHoldFile, NamesAreMeasuredAsTheSaveWritesThem) {
    ScratchFolder folder;
    const long longest = ::pathconf(folder.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 20);
    const std::string fits(static_cast<size_t>(longest) - 10, 'a');
    EXPECT_TRUE(platform::fs::CanHoldFile(folder.File(fits)));
    EXPECT_TRUE(platform::fs::WriteFileAtomic(folder.File(fits), "x"));
    EXPECT_FALSE(platform::fs::CanHoldFile(folder.File(fits + "a")));
    EXPECT_FALSE(platform::fs::WriteFileAtomic(folder.File(fits + "a"), "x"));
    // 100 full-width characters: 200 bytes here, 300 on the disk.
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\x82\xA0";
    EXPECT_FALSE(platform::fs::CanHoldFile(folder.File(wide + ".qf3")));
    EXPECT_FALSE(platform::fs::WriteFileAtomic(folder.File(wide + ".qf3"), "x"));
    // A lead byte without its trail has no UTF-8 form.
    EXPECT_FALSE(platform::fs::CanHoldFile(folder.File("a\x82")));
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()), std::vector<std::string>{fits});
}

TEST(FsWriteFileAtomic, SymbolicLinksAreWrittenThrough) {
    ScratchFolder folder;
    ASSERT_TRUE(platform::fs::MakeDirectory(folder.File("real")));
    ASSERT_TRUE(platform::fs::WriteFileAtomic(folder.File("real/settings.ini"), "old"));
    // A relative link, and a chain through an absolute one.
    ASSERT_EQ(::symlink("real/settings.ini", folder.File("link.ini").c_str()), 0);
    ASSERT_EQ(::symlink(folder.File("link.ini").c_str(), folder.File("chain.ini").c_str()), 0);
    EXPECT_TRUE(platform::fs::WriteFileAtomic(folder.File("chain.ini"), "new"));
    EXPECT_TRUE(IsLink(folder.File("link.ini")));
    EXPECT_TRUE(IsLink(folder.File("chain.ini")));
    EXPECT_EQ(folder.Read("real/settings.ini"), "new");

    // A link to a file not yet made makes that file.
    ASSERT_EQ(::symlink("real/later.ini", folder.File("dangling.ini").c_str()), 0);
    EXPECT_TRUE(platform::fs::WriteFileAtomic(folder.File("dangling.ini"), "made"));
    EXPECT_TRUE(IsLink(folder.File("dangling.ini")));
    EXPECT_EQ(folder.Read("real/later.ini"), "made");

    // A loop of links names no file.
    ASSERT_EQ(::symlink("loop2", folder.File("loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", folder.File("loop2").c_str()), 0);
    EXPECT_FALSE(platform::fs::WriteFileAtomic(folder.File("loop1"), "x"));

    EXPECT_EQ(platform::fs::ListDirectory(folder.File("real")),
              (std::vector<std::string>{"later.ini", "settings.ini"}));
}

} // namespace

TEST(FsAtomicWriter, StreamedPiecesReplaceTheFileOnlyAtCommitAndAnAbandonedOneLeavesNothing) {
    ScratchFolder folder;
    const std::string target = folder.File("out.csv");
    ASSERT_TRUE(platform::fs::WriteFileAtomic(target, "old"));
    std::string expected;
    {
        platform::fs::AtomicWriter writer;
        ASSERT_TRUE(writer.Open(target));
        // Pieces past the writer's buffer go out while the old file stays.
        for (int i = 0; i < 30000; ++i) {
            const std::string line =
                std::to_string(i) + ",abcdefghijklmnopqrstuvwxyz0123456789\r\n";
            expected += line;
            ASSERT_TRUE(writer.Write(line));
        }
        EXPECT_EQ(folder.Read("out.csv"), "old");
        EXPECT_EQ(platform::fs::ListDirectory(folder.Path()).size(), 2u);
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(folder.Read("out.csv"), expected);
    {
        platform::fs::AtomicWriter writer;
        ASSERT_TRUE(writer.Open(target));
        ASSERT_TRUE(writer.Write(std::string(3 << 20, 'x')));
    }
    EXPECT_EQ(folder.Read("out.csv"), expected);
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()), std::vector<std::string>{"out.csv"});

    platform::fs::AtomicWriter writer;
    EXPECT_FALSE(writer.Open(folder.File("no/such/folder.csv")));
    EXPECT_FALSE(writer.Write("x"));
    EXPECT_FALSE(writer.Commit());
}

// Replacing a large file lets the old one go off the saving thread: the new
// contents are there at once, and no descriptor of the replaced file stays open.
TEST(FsAtomicWriter, ALargeReplacedFileIsLetGo) {
    ScratchFolder folder;
    const std::string target = folder.File("quick.dat");
    ASSERT_TRUE(platform::fs::WriteFileAtomic(target, std::string(2 << 20, 'o')));
    const std::string replacement(3 << 20, 'n');
    ASSERT_TRUE(platform::fs::WriteFileAtomic(target, replacement));
    EXPECT_EQ(folder.Read("quick.dat"), replacement);
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()), std::vector<std::string>{"quick.dat"});
    // Descriptors of this process still naming the replaced file.
    const auto held = [] {
        int count = 0;
        for (const std::string& name : platform::fs::ListDirectory("/proc/self/fd")) {
            std::vector<char> link(4096);
            const std::string fd = "/proc/self/fd/" + name;
            const ssize_t n = ::readlink(fd.c_str(), link.data(), link.size() - 1);
            if (n > 0 && std::string(link.data(), size_t(n)).find("quick.dat (deleted)") !=
                             std::string::npos)
                ++count;
        }
        return count;
    };
    for (int tries = 0; tries < 500 && held() > 0; ++tries)
        ::usleep(10'000);
    EXPECT_EQ(held(), 0);
}
