// A tree of nested folders deeper than any walk that holds a folder open per
// level can go, for the tests of what removes such trees.
#pragma once

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// `levels` folders "d" each in the last, a file "f" beside each; made from
// the top down holding one folder open at a time. False when it stopped.
inline bool MakeDeepTree(const std::string& folder, int levels) {
    int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels && at >= 0; ++level) {
        const int file = ::openat(at, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int next = file >= 0 && ::close(file) == 0 && ::mkdirat(at, "d", 0700) == 0
                             ? ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(at);
        at = next;
    }
    return at >= 0 && ::close(at) == 0;
}
