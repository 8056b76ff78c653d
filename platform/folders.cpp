// Folder look-ups through the environment and /proc, and the private
// temporary folder, locked while its process runs so that a later start can
// tell the folders of ended processes and remove them.
#include "platform/folders.h"
#include "platform/fs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::folders {
namespace {
std::string StripSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}
} // namespace

std::string UserDataRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return StripSlashes(fs::FromNativePath(xdg));
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty()) {
        if (passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    }
    if (h.empty()) return "";
    return StripSlashes(fs::FromNativePath(StripSlashes(h) + "/.local/share"));
}

std::string ProgramPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return fs::FromNativePath(std::string(buf, static_cast<size_t>(n)));
}

std::string TempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string folder = t && *t ? fs::FromNativePath(t) : "/tmp";
    if (folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

namespace {
constexpr std::string_view kPrivatePrefix = "ranzel-";
constexpr size_t kPrivateRandom = 6; // mkdtemp's letters and digits
// Made by the owner once it holds the lock: a folder without it is not a
// tool's (a user's own of the same form), or is one so new that its owner
// has yet to lock it; either way no sweep touches it.
constexpr char kPrivateMark[] = ".ranzel-folder";

// The folder's path (CP932, with a trailing '/') and the folder itself, open
// and locked for the life of the process.
struct PrivateFolder {
    std::string path;
    int lock = -1;
};

PrivateFolder& Private() {
    static PrivateFolder folder;
    return folder;
}

bool IsPrivateName(std::string_view name) {
    return name.size() == kPrivatePrefix.size() + kPrivateRandom &&
           name.substr(0, kPrivatePrefix.size()) == kPrivatePrefix &&
           std::all_of(name.begin() + kPrivatePrefix.size(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names in the folder open as `folder` but `.`, `..` and `skip`, at most
// `most` of them: each costs its caller a step.
std::vector<std::string> Names(int folder, long most, std::string_view skip = {}) {
    std::vector<std::string> names;
    // An opening of its own: a listing through a copy of `folder` would share
    // its position and find nothing the second time.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        return names;
    }
    while (static_cast<long>(names.size()) < most) {
        const dirent* e = ::readdir(dir);
        if (!e) break;
        const std::string_view name = e->d_name;
        if (name != "." && name != ".." && name != skip) names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// Moves `name` of the folder `from` into `to` under a name of digits that
// nothing there has yet (the mark has none); `next` is where to count on.
bool MoveUp(int from, const std::string& name, int to, unsigned long& next) {
    for (;;) {
        const std::string moved = std::to_string(next++);
        if (::renameat2(from, name.c_str(), to, moved.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EEXIST) return false;
    }
}

// Set when the process ends: the sweep beside the window stops after the step
// it is taking, so the exit never waits on a huge leftover.
std::atomic<bool> g_sweepStopped{false};

// What a removal may still do: its steps, and whether the exit's stop holds
// for it (not for the process's own folder, which the exit removes).
struct Budget {
    long steps;
    const std::atomic<bool>* stop = nullptr;
    bool Spent() const { return steps <= 0 || (stop && stop->load(std::memory_order_relaxed)); }
};

// Removes what the folder open as `top` holds but its mark, within `budget`;
// true when only the mark is left. A subfolder's files go where they
// are and its own subfolders move up into `top`, so however deep the tree,
// no more than two folders are open at once, and no listing holds more than
// kSweepSteps names, however wide. Links are removed, never followed.
bool EmptyFolder(int top, Budget& budget) {
    unsigned long next = 0;
    for (;;) {
        if (budget.Spent()) return false;
        const std::vector<std::string> names =
            Names(top, std::min(budget.steps, kSweepSteps), kPrivateMark);
        if (names.empty()) return true;
        bool changed = false;
        for (const std::string& name : names) {
            if (budget.Spent()) return false;
            --budget.steps;
            if (::unlinkat(top, name.c_str(), 0) == 0) {
                changed = true;
                continue;
            }
            if (errno != EISDIR) continue;
            if (::unlinkat(top, name.c_str(), AT_REMOVEDIR) == 0) {
                changed = true;
                continue;
            }
            const int sub =
                ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            for (const std::string& inner : Names(sub, std::min(budget.steps, kSweepSteps))) {
                if (budget.Spent()) break;
                --budget.steps;
                if (::unlinkat(sub, inner.c_str(), 0) == 0 || MoveUp(sub, inner, top, next))
                    changed = true;
            }
            ::close(sub);
            if (::unlinkat(top, name.c_str(), AT_REMOVEDIR) == 0) changed = true;
        }
        // What is left cannot go: the mark stays, and a later sweep tries again.
        if (!changed) return false;
    }
}

// Removes the private folder open as `folder` with all it holds, then the
// folder by its name in `parent`, within `budget`. The mark goes last, so a
// removal cut short, by the bound, the exit or a kill, leaves a folder that
// the next sweep still knows as a tool's.
void RemoveHeldFolder(int parent, const std::string& name, int folder, Budget& budget) {
    if (!EmptyFolder(folder, budget)) return;
    ::unlinkat(folder, kPrivateMark, 0);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

void RemovePrivateFolder() {
    PrivateFolder& folder = Private();
    if (folder.path.empty()) return;
    // Its own folder holds a few files at the most: no bound.
    Budget budget{LONG_MAX};
    RemoveHeldFolder(AT_FDCWD, fs::NativePath(folder.path.substr(0, folder.path.size() - 1)),
                     folder.lock, budget);
    ::close(folder.lock);
}

// Makes, locks and marks the private folder; 0, or the system's reason.
int MakePrivateFolder(PrivateFolder& folder) {
    const std::string pattern =
        fs::NativePath(TempFolder() + std::string(kPrivatePrefix) + "XXXXXX");
    if (pattern.empty()) return EINVAL;
    // No sweep of this program takes a folder without its mark; one of an
    // older program, or anything else that takes a new folder before it is
    // locked, leaves a name that no longer leads to it, and then another is
    // made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string native = pattern;
        if (!::mkdtemp(native.data())) return errno;
        const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT) continue;
            ::rmdir(native.c_str());
            return error;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        // Where the system takes no locks, no sweep can take the folder either.
        struct stat held;
        struct stat named;
        if (locked == 0 && (::fstat(fd, &held) != 0 || ::lstat(native.c_str(), &named) != 0 ||
                            !SameFile(held, named))) {
            ::close(fd);
            continue;
        }
        const int mark =
            ::openat(fd, kPrivateMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (mark < 0) {
            // An unmarked folder is one no sweep would ever take: it goes now.
            const int error = errno;
            ::rmdir(native.c_str());
            ::close(fd);
            return error;
        }
        ::close(mark);
        folder = {fs::FromNativePath(native) + "/", fd};
        return 0;
    }
    return EBUSY;
}
} // namespace

std::string PrivateTempFolder(int* error) {
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);
    PrivateFolder& folder = Private();
    if (folder.path.empty()) {
        const int failed = MakePrivateFolder(folder);
        if (failed == 0) {
            static const bool removedAtExit = std::atexit(RemovePrivateFolder) == 0;
            (void)removedAtExit;
        } else if (error) {
            *error = failed;
        }
    }
    return folder.path;
}

namespace {
// Removes the marked folders that no process holds, within `budget`; true
// when its steps ran out, so that some may be left.
bool Sweep(Budget budget) {
    const std::string native = fs::NativePath(TempFolder());
    DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
    if (!dir) return false;
    const int parent = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (IsPrivateName(e->d_name)) names.emplace_back(e->d_name);
    for (const std::string& name : names) {
        if (budget.Spent()) break;
        const int fd =
            ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Another user's folder stays, and so does one that a process holds
        // (this one's own too: a lock taken through another opening waits).
        // The mark is looked for under the lock: its owner made it holding
        // the lock and holds it until it ends.
        struct stat held;
        struct stat named;
        struct stat mark;
        if (::fstat(fd, &held) == 0 && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named) && ::fstatat(fd, kPrivateMark, &mark, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(mark.st_mode))
            RemoveHeldFolder(parent, name, fd, budget);
        ::close(fd);
    }
    ::closedir(dir);
    return budget.steps <= 0;
}

// The sweep that goes on beside the window. A static of its own: made after
// the exit's handlers are registered, it is undone before them, so the
// process's own folder goes and a quit signal ends the process only once the
// sweep has stopped.
struct BackgroundSweep {
    ~BackgroundSweep() {
        g_sweepStopped = true;
        if (thread.joinable()) thread.join();
    }
    std::thread thread;
};
} // namespace

bool RemoveEndedPrivateFolders() {
    return Sweep({kSweepSteps});
}

void RemoveEndedPrivateFoldersInBackground() {
    static BackgroundSweep background;
    if (background.thread.joinable()) return;
    try {
        background.thread = std::thread([] { Sweep({LONG_MAX, &g_sweepStopped}); });
    } catch (const std::system_error&) {
        // No thread to be had: what is left goes at a later start.
    }
}

} // namespace platform::folders
