// A program stopped (SIGSTOP) as a busy machine leaves it unscheduled, for
// the tests that hold a window manager: stopped only at a moment it holds no
// file lock, since one stopped holding fontconfig's lock on a font cache it
// rebuilds would stall every program that loads fonts, other tests' too.
#pragma once

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// Whether the process holds a file lock (POSIX or flock) now, as /proc/locks
// lists them; a line marked "->" is a lock waited for, not held.
inline bool HoldsFileLock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access;
        long holder = 0;
        if (fields >> number >> kind >> mode >> access >> holder && kind != "->" && holder == pid)
            return true;
    }
    return false;
}

// The process's state as /proc/<pid>/stat has it ('T' stopped); 0 when gone.
inline char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t name = text.rfind(')');
    return name == std::string::npos || name + 2 >= text.size() ? 0 : text[name + 2];
}

// Stops the process at a moment it holds no file lock, letting it run again
// while it holds one until it lets go; false when it goes, or holds a lock for
// `ms` milliseconds on end (it is left running then).
inline bool StopHoldingNothing(pid_t pid, int ms = 30000) {
    const auto pause = [] { ::usleep(2000); };
    const auto now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
    };
    const long long due = now() + ms;
    for (;;) {
        if (::kill(pid, SIGSTOP) != 0) return false;
        // The signal takes the process off the processor a moment later.
        for (char state; (state = ProcessState(pid)) != 'T'; pause())
            if (state == 0 || state == 'Z') return false;
        if (!HoldsFileLock(pid)) return true;
        ::kill(pid, SIGCONT);
        for (; HoldsFileLock(pid); pause())
            if (now() > due) return false;
    }
}
