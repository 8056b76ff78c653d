// A small file system of the test's own: a tmpfs mounted on a folder for the
// life of the object, which runs out of room as a nearly full disk does, for
// the tests of writes that meet a full disk. Mounting needs root, as CI runs.
#pragma once

#include <cstdint>
#include <string>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include "platform/fs.h"

class SmallDisk {
public:
    SmallDisk(const std::string& folder, int64_t bytes) : m_folder(folder) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        m_mounted =
            platform::fs::MakeDirectory(folder) &&
            ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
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

private:
    std::string m_folder;
    bool m_mounted = false;
};
