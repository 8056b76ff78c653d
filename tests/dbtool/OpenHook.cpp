// The test program's own fopen, which the program's code calls in place of
// the C library's: it runs a test's change before the chosen opening and
// then opens through the C library.
#include "OpenHook.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_path;
int g_remaining = 0;
std::function<void()> g_change;
// The change may open files itself; those pass straight through.
thread_local bool g_inChange = false;

} // namespace

void SetOpenHook(const std::string& path, int nth, std::function<void()> change) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_path = path;
    g_remaining = nth;
    g_change = std::move(change);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
    using Open = FILE* (*)(const char*, const char*);
    static const Open open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    if (!g_inChange && path) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_remaining > 0 && g_path == path && --g_remaining == 0) {
            g_inChange = true;
            g_change();
            g_change = nullptr;
            g_inChange = false;
        }
    }
    return open(path, mode);
}
