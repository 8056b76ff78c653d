// Folder look-ups through the environment and /proc.
#include "platform/folders.h"
#include "platform/fs.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace platform::folders {
namespace {
std::string StripSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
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
std::string& PrivateFolderPath() {
    static std::string path;
    return path;
}

// Only the entries of our own folder go: nothing outside it is touched.
void RemovePrivateFolder() {
    const std::string& folder = PrivateFolderPath();
    if (folder.empty()) return;
    for (const std::string& name : fs::ListDirectory(folder))
        fs::Remove(folder + name);
    ::rmdir(fs::NativePath(folder).c_str());
}
} // namespace

std::string PrivateTempFolder() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string pattern = fs::NativePath(TempFolder() + "ranzel-XXXXXX");
        if (pattern.empty() || !::mkdtemp(pattern.data())) return;
        PrivateFolderPath() = fs::FromNativePath(pattern) + "/";
        std::atexit(RemovePrivateFolder);
    });
    return PrivateFolderPath();
}

} // namespace platform::folders
