// POSIX file calls behind CP932 paths.
#include "platform/fs.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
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

bool ReadFile(const std::string& path, std::string& out) {
    FILE* f = Open(path, "rb");
    if (!f) return false;
    out.clear();
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        out.append(block, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace {

// Writes a flushed temporary file beside the target, then renames it over the
// target or, for a new file, links it in place (which fails when one exists).
bool WriteBeside(const std::string& path, std::string_view data, bool replace) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    std::string temp = native + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    struct stat st;
    fchmod(fd, replace && ::stat(native.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && replace) {
        if (::rename(temp.c_str(), native.c_str()) != 0) ok = false;
        if (!ok) ::unlink(temp.c_str());
        return ok;
    }
    if (ok && ::link(temp.c_str(), native.c_str()) != 0) ok = false;
    ::unlink(temp.c_str());
    return ok;
}

} // namespace

bool WriteFileAtomic(const std::string& path, std::string_view data) {
    return WriteBeside(path, data, true);
}

bool WriteNewFile(const std::string& path, std::string_view data) {
    return WriteBeside(path, data, false);
}

namespace {
bool Stat(const std::string& path, struct stat& st) {
    std::string native = NativePath(path);
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}
} // namespace

bool Exists(const std::string& path) {
    struct stat st;
    return Stat(path, st);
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

bool MakeDirectory(const std::string& path) {
    std::string native = NativePath(path);
    return !native.empty() &&
           (::mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(path)));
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
    return !a.empty() && !b.empty() && ::rename(a.c_str(), b.c_str()) == 0;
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
