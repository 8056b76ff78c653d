// File operations on CP932 paths with '/' separators; the path becomes UTF-8
// only at the system call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// The UTF-8 form of a CP932 path, or the empty text when it has none.
std::string NativePath(const std::string& path);
// The CP932 form of a UTF-8 path from the system, or the empty text.
std::string FromNativePath(const std::string& native);

// fopen on a CP932 path; mode as for fopen.
FILE* Open(const std::string& path, const char* mode);
// A new file for binary writing, mode 0600; null when the name exists
// already (a file or a planted link is never overwritten) or on failure.
FILE* CreateNew(const std::string& path);

bool ReadFile(const std::string& path, std::string& out);
// As ReadFile for a plain file (a link to one is followed); false at once
// for anything else (a FIFO, a device, a folder), which is never waited on.
bool ReadRegularFile(const std::string& path, std::string& out);
// Reads up to `size` bytes at `offset` without moving the file's position, so
// threads may read one open file side by side. The count read (short only at
// the end of the file), or -1 when a read failed.
int64_t ReadAt(FILE* file, int64_t offset, char* buffer, size_t size);
// The size of an open regular file; -1 for anything else (a folder opens for
// reading too) or when the system does not tell.
int64_t RegularFileSize(FILE* file);
// Writes to a temporary file in the same folder, flushes it to disk and
// renames it over the target, so the old file survives any failure. A target
// without write permission is refused (false, untouched); a symbolic link is
// written through, its final target replaced and the link kept. Temporary
// files left next to the target by saves that died are removed. The new name
// is on disk (the folder synced, where its file system can sync a folder)
// when it returns true.
bool WriteFileAtomic(const std::string& path, std::string_view data);
class AtomicWriter;
class UnsyncedFolders;
// With `held`, the data is written and flushed under the temporary name only,
// and the rename waits for held->Commit() (or held->Discard()).
bool WriteFileAtomic(const std::string& path, std::string_view data, AtomicWriter* held);
// Removes the temporary files in `folder` of saves whose processes ended
// before renaming them (killed, crashed): names of a save's own form, of a
// target the caller saves there, that no save holds. A target is a whole
// name ("Tessaro.ini") or, with a leading '.', an extension (".dat"); any
// other name of that form is the user's own and stays. A save in progress,
// in any process, keeps its file.
void RemoveEndedSaves(const std::string& folder, std::initializer_list<std::string_view> targets);
// As WriteFileAtomic for a file that must not exist yet: false, and nothing
// changed, when it does (also when another process makes it meanwhile).
bool WriteNewFile(const std::string& path, std::string_view data);
// False for a path no file could ever be saved under: it has no UTF-8 form,
// or its name, with the temporary name's tail a save adds, is longer than
// the folder's file system takes (a CP932 name grows by half in UTF-8).
bool CanHoldFile(const std::string& path);

// A file written in pieces: the data goes to a locked temporary file beside
// the target, and Commit flushes it and renames it over the target (or, with
// replace false, links it in place only when no file of that name exists).
// Until then the old file stays as it was; dropped without Commit, or after
// any failure, the temporary file is removed. The rules of WriteFileAtomic
// apply (links followed, a write-protected target refused).
class AtomicWriter {
public:
    AtomicWriter() = default;
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;
    ~AtomicWriter();

    bool Open(const std::string& path, bool replace = true);
    // Buffered; false once any write failed.
    bool Write(std::string_view data);
    // Puts everything written on disk under the temporary name, so that a
    // later Commit only renames: writers of several files may flush side by
    // side and commit in their own order.
    bool Flush();
    // With `later`, the folder that takes the new name is synced by
    // later->Sync() in place of here: a job that puts many files in one
    // folder syncs it once for them all, before it says it is done.
    bool Commit(UnsyncedFolders* later = nullptr);
    void Discard();
    bool IsOpen() const { return m_fd >= 0; }
    // The EntryIdentity the file has once committed without replacing
    // (nothing writes it after a Flush); empty when not open.
    std::string Identity() const;

private:
    static constexpr size_t kBufferSize = 1 << 20;
    // A replaced file from this size on is let go off the caller's thread.
    static constexpr int64_t kLargeFile = 1 << 20;

    std::string m_native;
    std::string m_temp;
    std::string m_buffer;
    int m_fd = -1;
    bool m_replace = true;
    bool m_ok = false;
    bool m_flushed = false; // on disk as written so far
    int64_t m_written = 0;  // bytes handed to the system
    int64_t m_oldSize = 0;  // of the file to be replaced
};

// An exclusive lock on the file at a path (made empty, mode 0600, when
// missing, and never removed), taken without waiting and held while the
// object lives: one process at a time can hold it. The system lets it go
// when the holder ends, a kill included, so none is ever left stale, and
// no program started meanwhile inherits it.
class FileLock {
public:
    enum class State {
        kHeld,
        // Another process holds it (or another FileLock of this one).
        kInUse,
        // The file cannot be opened or its file system takes no locks.
        kUnavailable,
    };
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    State GetState() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::kUnavailable;
};

bool Exists(const std::string& path);
// The entry at the path itself, symbolic links not followed: true for a
// file, a folder and a link whether it leads anywhere or not.
bool StandsAt(const std::string& path);
// True when both paths are names of one entry (hard links of one file, or of
// one symbolic link), links not followed: a link and its target are not.
bool IsSameEntry(const std::string& a, const std::string& b);
// What tells the entry at the path from any that stands there later: its
// device, inode and modification time to the nanosecond, as text (links
// not followed); empty when nothing stands there.
std::string EntryIdentity(const std::string& path);
// True only when nothing is at the path (it or a folder on the way does not
// exist); false for anything there and for a path that cannot be examined.
bool IsMissing(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsExecutableFile(const std::string& path);
int64_t FileSize(const std::string& path); // -1 when the file cannot be read
bool ModifiedTime(const std::string& path, std::tm& local);

// What tells a file from the same file changed: its size and its modification
// time to the nanosecond.
struct FileStamp {
    int64_t size = -1;
    int64_t modified = 0; // nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};
// False, with the stamp unchanged, when the file cannot be examined.
bool GetFileStamp(const std::string& path, FileStamp& stamp);

bool MakeDirectory(const std::string& path);
bool MakeDirectories(const std::string& path);
bool Remove(const std::string& path);
// Rename, and a second name for a file that never replaces one: each puts
// the change on disk (the folder synced, where its file system can sync a
// folder) before it returns true, so that a power loss cannot undo it behind
// a later write that depends on it. A link whose folder then fails to sync
// (EIO) is taken back: false always leaves the second name free.
bool Rename(const std::string& from, const std::string& to);
bool Link(const std::string& from, const std::string& to);
// The folders of files committed with their syncs left for later.
class UnsyncedFolders {
public:
    // Puts the new names on disk, each folder synced once. True also where
    // the file system cannot sync a folder (EINVAL, ENOTSUP) or the folder
    // may not be read, as for a save; false after a real error (EIO).
    bool Sync();

private:
    friend class AtomicWriter;
    std::vector<std::string> m_folders; // native paths, each once
};

// Names (not paths) of the entries of a folder, sorted in CP932 byte order so
// that results never depend on the order of the directory. Entries whose
// names have no CP932 form are left out.
std::vector<std::string> ListDirectory(const std::string& folder);

} // namespace platform::fs
