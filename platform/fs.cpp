// POSIX file calls behind CP932 paths.
#include "platform/fs.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

std::string NativePath(const std::string& path) {
    return text::Cp932ToUtf8(path).value_or("");
}

std::string FromNativePath(const std::string& native) {
    return text::Utf8ToCp932(native).value_or("");
}

FILE* Open(const std::string& path, const char* mode) {
    std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    return std::fopen(native.c_str(), mode);
}

FILE* CreateNew(const std::string& path) {
    const std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

namespace {

// Reads the open file to its end and closes it.
bool ReadToEnd(FILE* f, std::string& out) {
    out.clear();
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        out.append(block, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

bool ReadFile(const std::string& path, std::string& out) {
    FILE* f = Open(path, "rb");
    return f && ReadToEnd(f, out);
}

bool ReadRegularFile(const std::string& path, std::string& out) {
    const std::string native = NativePath(path);
    struct stat st;
    // Anything else is never opened: a FIFO's open waits for a writer, and a
    // device's may act.
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // What is opened is checked again, without waiting: the name may lead
    // elsewhere by now.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        ::close(fd);
        return false;
    }
    return ReadToEnd(f, out);
}

int64_t ReadAt(FILE* file, int64_t offset, char* buffer, size_t size) {
    const int fd = ::fileno(file);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, size - done, offset + int64_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += size_t(got);
    }
    return int64_t(done);
}

int64_t RegularFileSize(FILE* file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return int64_t(info.st_size);
}

namespace {

// Saves write to the target's name followed by this and mkstemp's six
// characters; a save holds an exclusive flock on its temporary file until it
// is renamed, so one that nobody holds was left by a save that died.
constexpr char kTempMark[] = ".tmp";
constexpr size_t kTempRandom = 6;
constexpr size_t kTempTail = sizeof kTempMark - 1 + kTempRandom;
constexpr int kMaxLinks = 40;

bool IsTempOf(std::string_view name, std::string_view base) {
    const size_t stem = base.size() + sizeof kTempMark - 1;
    if (name.size() != stem + kTempRandom || name.substr(0, base.size()) != base ||
        name.substr(base.size(), sizeof kTempMark - 1) != kTempMark)
        return false;
    return std::all_of(name.begin() + stem, name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// A save's temporary name of any file.
bool IsTemp(std::string_view name) {
    return name.size() > kTempTail && IsTempOf(name, name.substr(0, name.size() - kTempTail));
}

// The names in the folder that are saves' temporary names; false when the
// folder cannot be listed.
bool ListTemps(const std::string& native, std::vector<std::string>& temps) {
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return false;
    while (dirent* e = ::readdir(dir))
        if (IsTemp(e->d_name)) temps.emplace_back(e->d_name);
    ::closedir(dir);
    return true;
}

// Removes the temporary file at the path when no save holds it. The lock is
// taken before the name is checked: a save renames its file only while it
// holds it, so the name cannot be handed on meanwhile.
void RemoveUnheldTemp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held;
    struct stat named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
        ::unlink(path.c_str());
    ::close(fd);
}

// The file that a path finally names, its symbolic links followed (the last
// may be missing): a save replaces that file and keeps the links. Empty for
// a loop of links.
std::string FollowLinks(std::string native) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return native;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t n = ::readlink(native.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
        std::string target(buffer.data(), static_cast<size_t>(n));
        const size_t slash = native.rfind('/');
        if (target[0] != '/' && slash != std::string::npos)
            target = native.substr(0, slash + 1) + target;
        native = std::move(target);
    }
    return {};
}

// Listing a folder at every save would make saving every file of a folder
// cost the square of its size: a process lists each folder once, at its
// first save there, and keeps the names that look like temporary files; the
// saves of each file then examine only those of its own name. So the files
// of saves that died before the process started are found. A forked child
// is a process of its own and lists again.
std::mutex g_tempsMutex;
std::map<std::string, std::vector<std::string>> g_tempsByFolder;
pid_t g_tempsListedBy = 0;

// Removes the temporary files of earlier saves of this file whose processes
// died before renaming them.
void RemoveStaleTemps(const std::string& native) {
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
    std::lock_guard<std::mutex> lock(g_tempsMutex);
    if (g_tempsListedBy != ::getpid()) {
        g_tempsByFolder.clear();
        g_tempsListedBy = ::getpid();
    }
    auto [listed, fresh] = g_tempsByFolder.try_emplace(folder);
    std::vector<std::string>& temps = listed->second;
    if (fresh && !ListTemps(folder, temps)) {
        g_tempsByFolder.erase(listed);
        return;
    }
    for (auto name = temps.begin(); name != temps.end();) {
        if (!IsTempOf(*name, base)) {
            ++name;
            continue;
        }
        RemoveUnheldTemp((slash == std::string::npos ? "" : folder) + *name);
        name = temps.erase(name);
    }
}

// A new temporary file next to the target, locked for this save; -1 when
// none can be made.
int MakeTemp(const std::string& native, std::string& temp) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        temp = native + kTempMark + std::string(kTempRandom, 'X');
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Another save's clean-up may have taken the file between its
        // creation and the lock; then the name no longer leads to it.
        struct stat held;
        struct stat named;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(temp.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            return fd;
        ::close(fd);
    }
    return -1;
}

// True for the answers of a file system that cannot sync a folder at all
// (SMB and some Ceph mounts answer EINVAL, gocryptfs ENOTSUP), or of a
// folder this user may not open to sync (no read permission): the new name
// is then as durable as that file system makes it, as SQLite takes it.
bool CannotSyncFolders(int error) {
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
           error == EACCES || error == EPERM;
}

// Puts the names of a native folder on disk: a rename or link is durable
// only then. False for a real failure (EIO, ENOSPC...), never for a folder
// that cannot be synced, which would fail every save there after its file
// landed.
bool SyncNativeFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return CannotSyncFolders(errno);
    const bool ok = ::fsync(fd) == 0 || CannotSyncFolders(errno);
    ::close(fd);
    return ok;
}

std::string FolderOf(const std::string& native) {
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? "." : native.substr(0, slash + 1);
}

bool SyncFolderOf(const std::string& native) {
    return SyncNativeFolder(FolderOf(native));
}

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        left -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

namespace {

// Closes fd on a thread of its own, or here when no thread can be had.
void LetGo(int fd) {
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

bool WriteBeside(const std::string& path, std::string_view data, bool replace) {
    AtomicWriter writer;
    return writer.Open(path, replace) && writer.Write(data) && writer.Commit();
}

} // namespace

bool WriteFileAtomic(const std::string& path, std::string_view data) {
    return WriteBeside(path, data, true);
}

bool WriteFileAtomic(const std::string& path, std::string_view data, AtomicWriter* held) {
    if (!held) return WriteFileAtomic(path, data);
    return held->Open(path) && held->Write(data) && held->Flush();
}

void RemoveEndedSaves(const std::string& folder, std::initializer_list<std::string_view> targets) {
    const std::string native = NativePath(folder);
    std::vector<std::string> temps;
    if (native.empty() || !ListTemps(native, temps)) return;
    for (const std::string& name : temps) {
        const std::string_view target = std::string_view(name).substr(0, name.size() - kTempTail);
        // "Tessaro.ini" names one file, ".dat" every file of a name before it.
        const bool ours = std::any_of(targets.begin(), targets.end(), [&](std::string_view t) {
            return t.starts_with('.') ? target.size() > t.size() && target.ends_with(t)
                                      : target == t;
        });
        if (ours) RemoveUnheldTemp(native + "/" + name);
    }
}

bool WriteNewFile(const std::string& path, std::string_view data) {
    return WriteBeside(path, data, false);
}

bool CanHoldFile(const std::string& path) {
    const std::string native = NativePath(path);
    if (native.empty()) return false;
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    const size_t name = native.size() - (slash == std::string::npos ? 0 : slash + 1);
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return name + kTempTail <= static_cast<size_t>(longest > 0 ? longest : NAME_MAX) &&
           native.size() + kTempTail < PATH_MAX;
}

AtomicWriter::~AtomicWriter() {
    Discard();
}

bool AtomicWriter::Open(const std::string& path, bool replace) {
    Discard();
    m_native = FollowLinks(NativePath(path));
    if (m_native.empty()) return false;
    // A file that may not be written is refused, also for root, who could
    // replace it: its mode says that nobody is to change it.
    struct stat st;
    const bool exists = ::stat(m_native.c_str(), &st) == 0;
    if (exists && ((st.st_mode & 0222) == 0 || ::access(m_native.c_str(), W_OK) != 0)) return false;
    RemoveStaleTemps(m_native);
    m_fd = MakeTemp(m_native, m_temp);
    if (m_fd < 0) return false;
    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    ::fchmod(m_fd, exists && replace ? (st.st_mode & 07777) : 0644);
    m_replace = replace;
    m_ok = true;
    m_flushed = false;
    m_written = 0;
    m_oldSize = exists && S_ISREG(st.st_mode) ? st.st_size : 0;
    return true;
}

bool AtomicWriter::Write(std::string_view data) {
    if (m_fd < 0 || !m_ok) return false;
    m_flushed = false;
    if (m_buffer.size() + data.size() < kBufferSize) {
        m_buffer.append(data);
        return true;
    }
    m_ok = WriteAll(m_fd, m_buffer) && WriteAll(m_fd, data);
    // The disk starts on what came so far, so the flush at the end waits
    // only for the last piece.
    const int64_t end = m_written + int64_t(m_buffer.size() + data.size());
    if (m_ok) ::sync_file_range(m_fd, m_written, end - m_written, SYNC_FILE_RANGE_WRITE);
    m_written = end;
    m_buffer.clear();
    return m_ok;
}

bool AtomicWriter::Flush() {
    if (m_fd < 0 || !m_ok) return false;
    m_ok = WriteAll(m_fd, m_buffer) && ::fsync(m_fd) == 0;
    m_written += int64_t(m_buffer.size());
    // Let go of the buffer: a flushed writer may wait a while for its commit.
    std::string().swap(m_buffer);
    m_flushed = m_ok;
    return m_ok;
}

bool AtomicWriter::Commit(UnsyncedFolders* later) {
    if (m_fd < 0) return false;
    bool ok = m_flushed || Flush();
    // Freeing the blocks of a large file that is replaced takes a while on
    // some disks: the old file is held open over the rename and let go on a
    // thread of its own, so the caller does not wait for it.
    const int old = ok && m_replace && m_oldSize >= kLargeFile
                        ? ::open(m_native.c_str(), O_RDONLY | O_CLOEXEC)
                        : -1;
    // Renamed or linked while still locked, so no clean-up takes it for a stale file.
    if (ok && m_replace && ::rename(m_temp.c_str(), m_native.c_str()) != 0) ok = false;
    if (old >= 0) LetGo(old);
    if (ok && !m_replace && ::link(m_temp.c_str(), m_native.c_str()) != 0) ok = false;
    if (!ok || !m_replace) ::unlink(m_temp.c_str());
    // A link followed may have put the file in a folder of its own.
    if (ok && later) {
        std::vector<std::string>& folders = later->m_folders;
        if (std::find(folders.begin(), folders.end(), FolderOf(m_native)) == folders.end())
            folders.push_back(FolderOf(m_native));
    } else if (ok) {
        ok = SyncFolderOf(m_native);
    }
    ::close(m_fd); // the data is on disk already; closing only lets go of the lock
    m_fd = -1;
    m_buffer.clear();
    return ok;
}

void AtomicWriter::Discard() {
    if (m_fd < 0) return;
    ::unlink(m_temp.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

namespace {
bool Stat(const std::string& path, struct stat& st) {
    std::string native = NativePath(path);
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

// The entry itself: a symbolic link is not followed.
bool StatEntry(const std::string& path, struct stat& st) {
    std::string native = NativePath(path);
    return !native.empty() && ::lstat(native.c_str(), &st) == 0;
}

std::string IdentityOf(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}
} // namespace

std::string EntryIdentity(const std::string& path) {
    struct stat st;
    return StatEntry(path, st) ? IdentityOf(st) : std::string();
}

std::string AtomicWriter::Identity() const {
    struct stat st;
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? IdentityOf(st) : std::string();
}

bool Exists(const std::string& path) {
    struct stat st;
    return Stat(path, st);
}

bool StandsAt(const std::string& path) {
    struct stat st;
    return StatEntry(path, st);
}

bool IsSameEntry(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return StatEntry(a, first) && StatEntry(b, second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool IsMissing(const std::string& path) {
    const std::string native = NativePath(path);
    if (native.empty()) return false;
    struct stat st;
    if (::stat(native.c_str(), &st) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return Stat(path, st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return Stat(path, st) && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
    std::string native = NativePath(path);
    return IsRegularFile(path) && ::access(native.c_str(), X_OK) == 0;
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    return Stat(path, st) ? static_cast<int64_t>(st.st_size) : -1;
}

bool ModifiedTime(const std::string& path, std::tm& local) {
    struct stat st;
    if (!Stat(path, st)) return false;
    time_t t = st.st_mtime;
    return localtime_r(&t, &local) != nullptr;
}

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (!Stat(path, st)) return false;
    stamp.size = int64_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
}

bool MakeDirectory(const std::string& path) {
    std::string native = NativePath(path);
    return !native.empty() &&
           (::mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(path)));
}

FileLock::FileLock(const std::string& path) {
    const std::string native = NativePath(path);
    if (native.empty()) return;
    m_fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    int locked;
    while ((locked = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked == 0) {
        m_state = State::kHeld;
        return;
    }
    if (errno == EWOULDBLOCK) m_state = State::kInUse;
    ::close(m_fd);
    m_fd = -1;
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
}

bool MakeDirectories(const std::string& path) {
    for (size_t pos = 1; pos < path.size(); ++pos) {
        if (path[pos] == '/' && !MakeDirectory(path.substr(0, pos)) &&
            !IsDirectory(path.substr(0, pos)))
            return false;
    }
    return MakeDirectory(path);
}

bool Remove(const std::string& path) {
    std::string native = NativePath(path);
    return !native.empty() && ::remove(native.c_str()) == 0;
}

bool Rename(const std::string& from, const std::string& to) {
    std::string a = NativePath(from), b = NativePath(to);
    return !a.empty() && !b.empty() && ::rename(a.c_str(), b.c_str()) == 0 && SyncFolderOf(b);
}

bool Link(const std::string& from, const std::string& to) {
    std::string a = NativePath(from), b = NativePath(to);
    if (a.empty() || b.empty() || ::link(a.c_str(), b.c_str()) != 0) return false;
    if (SyncFolderOf(b)) return true;
    // Left in place, a name the caller was told it did not get would block it.
    ::unlink(b.c_str());
    return false;
}

bool UnsyncedFolders::Sync() {
    bool ok = true;
    for (const std::string& folder : m_folders)
        ok = SyncNativeFolder(folder) && ok;
    m_folders.clear();
    return ok;
}

std::vector<std::string> ListDirectory(const std::string& folder) {
    std::vector<std::string> names;
    std::string native = NativePath(folder.empty() ? std::string(".") : folder);
    DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        auto cp = text::Utf8ToCp932(name);
        if (cp) names.push_back(*cp);
    }
    ::closedir(dir);
    // std::string compares as unsigned bytes (char_traits<char>::compare is memcmp).
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform::fs
