// The folder syncs of the test's own process, watched and answered as a file
// system of the test's choice answers them: fsync and fdatasync of this
// program go through FolderSyncs.cpp, which passes files' syncs to the
// system untouched.
#pragma once

#include <sys/types.h>

#include <vector>

// For its life, notes each folder synced (its inode number) and, with an
// error, fails the sync with it as a file system that refuses folder syncs
// (EINVAL, ENOTSUP) or a failing disk (EIO) does: every sync, or with `only`
// just the only-th (from 1), as a disk failing once, and with `count` that
// many in a row from it. One at a time.
class FolderSyncs {
public:
    explicit FolderSyncs(int error = 0, int only = 0, int count = 1);
    ~FolderSyncs();
    FolderSyncs(const FolderSyncs&) = delete;
    FolderSyncs& operator=(const FolderSyncs&) = delete;

    std::vector<ino_t> Synced() const;
    // The count of syncs of the folder at the path.
    int CountOf(const char* folder) const;
};
