// fsync and fdatasync of the test programs: the system's, except for folders
// while a FolderSyncs watches.
#include "FolderSyncs.h"

#include <dlfcn.h>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>

namespace {

// With error 0 nothing fails; with only 0 every folder sync fails; otherwise the syncs numbered
// only through only+count-1 (from 1) fail.
struct Watch {
    int error = 0;
    int only = 0;
    int count = 1;
    std::vector<ino_t> synced;
};

// Saves sync from worker threads too.
std::mutex g_mutex;
Watch* g_watch = nullptr;

using Sync = int (*)(int);

// Files, and descriptors fstat cannot read, go straight to the real call; a folder sync is noted
// first, so its number is its place in synced. Example: only 2, count 2 fails the second and
// third.
int Answer(int fd, Sync real) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return real(fd);
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_watch) {
            g_watch->synced.push_back(st.st_ino);
            const int nth = int(g_watch->synced.size());
            if (!g_watch->only || (nth >= g_watch->only && nth < g_watch->only + g_watch->count))
                error = g_watch->error;
        }
    }
    // A failed sync never reaches the system: it returns -1 with errno set, as the real call does.
    if (!error) return real(fd);
    errno = error;
    return -1;
}

} // namespace

extern "C" int fsync(int fd) {
    // RTLD_NEXT finds the definition this one hides, looked up once.
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    return Answer(fd, real);
}

extern "C" int fdatasync(int fd) {
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    return Answer(fd, real);
}

// Replaces any earlier watch, so counting starts again at one.
FolderSyncs::FolderSyncs(int error, int only, int count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_watch;
    g_watch = new Watch{error, only, count, {}};
}

FolderSyncs::~FolderSyncs() {
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_watch;
    g_watch = nullptr;
}

std::vector<ino_t> FolderSyncs::Synced() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_watch ? g_watch->synced : std::vector<ino_t>();
}

// Matched by inode, so any path to the folder counts; -1 when it cannot be stat'ed.
int FolderSyncs::CountOf(const char* folder) const {
    struct stat st;
    if (::stat(folder, &st) != 0) return -1;
    const std::vector<ino_t> synced = Synced();
    return int(std::count(synced.begin(), synced.end(), st.st_ino));
}
