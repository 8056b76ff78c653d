// Folder look-ups through the environment and /proc, and the private
// temporary folder, locked while its process runs so that a later start can
// tell the folders of ended processes and remove them.
#include "platform/folders.h"
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>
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

// Removes what the folder open as `folder` holds, subfolders with all they
// hold, leaving `last` (a name in it) to the end. Links are removed, never
// followed.
void RemoveContents(int folder, std::string_view last = {}) {
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        return;
    }
    std::vector<std::string> entries;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view entry = e->d_name;
        if (entry != "." && entry != ".." && entry != last) entries.emplace_back(entry);
    }
    ::closedir(dir);
    for (const std::string& entry : entries) {
        if (::unlinkat(folder, entry.c_str(), 0) == 0 || errno != EISDIR) continue;
        const int sub =
            ::openat(folder, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        RemoveContents(sub);
        ::close(sub);
        ::unlinkat(folder, entry.c_str(), AT_REMOVEDIR);
    }
    if (!last.empty()) ::unlinkat(folder, std::string(last).c_str(), 0);
}

// Removes the private folder open as `folder` with all it holds, then the
// folder by its name in `parent`. The mark goes last, so a removal cut short
// leaves a folder that the next sweep still knows as a tool's.
void RemoveHeldFolder(int parent, const std::string& name, int folder) {
    RemoveContents(folder, kPrivateMark);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

void RemovePrivateFolder() {
    PrivateFolder& folder = Private();
    if (folder.path.empty()) return;
    RemoveHeldFolder(AT_FDCWD, fs::NativePath(folder.path.substr(0, folder.path.size() - 1)),
                     folder.lock);
    ::close(folder.lock);
}
} // namespace

std::string PrivateTempFolder() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string pattern =
            fs::NativePath(TempFolder() + std::string(kPrivatePrefix) + "XXXXXX");
        if (pattern.empty()) return;
        // No sweep of this program takes a folder without its mark; one of
        // an older program, or anything else that takes a new folder before
        // it is locked, leaves a name that no longer leads to it, and then
        // another is made.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::string native = pattern;
            if (!::mkdtemp(native.data())) return;
            const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                if (errno == ENOENT) continue;
                ::rmdir(native.c_str());
                return;
            }
            int locked;
            while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            // Where the system takes no locks, no sweep can take the folder either.
            struct stat held;
            struct stat named;
            if (locked != 0 || (::fstat(fd, &held) == 0 && ::lstat(native.c_str(), &named) == 0 &&
                                SameFile(held, named))) {
                const int mark = ::openat(
                    fd, kPrivateMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (mark >= 0) ::close(mark);
                Private() = {fs::FromNativePath(native) + "/", fd};
                std::atexit(RemovePrivateFolder);
                return;
            }
            ::close(fd);
        }
    });
    return Private().path;
}

void RemoveEndedPrivateFolders() {
    const std::string native = fs::NativePath(TempFolder());
    DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
    if (!dir) return;
    const int parent = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (IsPrivateName(e->d_name)) names.emplace_back(e->d_name);
    for (const std::string& name : names) {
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
            RemoveHeldFolder(parent, name, fd);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace platform::folders
