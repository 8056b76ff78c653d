// A small file system of the test's own: a tmpfs mounted on a folder for the
// life of the object, which runs out of room as a nearly full disk does, for
// the tests of writes that meet a full disk. Mounting needs root, as CI runs.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include "platform/fs.h"

class SmallDisk {
public:
    // `more` adds mount options ("nr_inodes=16"), `flags` mount flags (MS_RDONLY).
    SmallDisk(const std::string& folder, int64_t bytes, const std::string& more = "",
              unsigned long flags = 0)
        : m_folder(folder) {
        const std::string options =
            "size=" + std::to_string(bytes) + ",mode=0700" + (more.empty() ? "" : "," + more);
        m_mounted = platform::fs::MakeDirectory(folder) &&
                    ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | flags,
                            options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    // The room left for files, in bytes.
    int64_t Free() const {
        struct statvfs info;
        if (::statvfs(m_folder.c_str(), &info) != 0) return -1;
        return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
    }
    // Takes all the room but `bytes` with a file of its own; false when the
    // disk has less than that left or then leaves another amount.
    bool LeaveFree(int64_t bytes) const {
        const int64_t take = Free() - bytes;
        return take >= 0 &&
               platform::fs::WriteFileAtomic(m_folder + "/filler",
                                             std::string(size_t(take), 'f')) &&
               Free() == bytes;
    }

    // Takes all the files (inodes) but `count` with empty files of its own;
    // false when it then leaves another number.
    bool LeaveFiles(uint64_t count) const {
        std::vector<std::string> taken;
        for (int n = 0;; ++n) {
            const std::string name = m_folder + "/i" + std::to_string(n);
            if (FILE* f = platform::fs::CreateNew(name)) {
                std::fclose(f);
                taken.push_back(name);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (errno != ENOSPC || taken.size() < count) return false;
        for (uint64_t i = 0; i < count; ++i)
            platform::fs::Remove(taken[taken.size() - 1 - i]);
        struct statvfs info;
        return ::statvfs(m_folder.c_str(), &info) == 0 && info.f_favail == count;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};
