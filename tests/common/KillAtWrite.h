// A kill (SIGKILL) at a chosen step of what a process writes: the work runs
// in a child process that the test traces, and the child is killed as it
// enters its n-th system call that changes a file or a folder, so that call
// never happens. Running n = 1, 2, ... until the work ends by itself lands a
// kill before every step of it, as a power cut or a kill -9 could.
#pragma once

#include <cstdint>
#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kill_at_write {

// The calls that change what is on disk; opens only when they may write.
inline bool ChangesFiles(const __ptrace_syscall_info& call) {
    const auto writes = [](uint64_t flags) {
        return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
    };
    switch (call.entry.nr) {
#ifdef SYS_open
    case SYS_open:
        return writes(call.entry.args[1]);
#endif
    case SYS_openat:
        return writes(call.entry.args[2]);
#ifdef SYS_creat
    case SYS_creat:
#endif
#ifdef SYS_rename
    case SYS_rename:
#endif
#ifdef SYS_link
    case SYS_link:
#endif
#ifdef SYS_unlink
    case SYS_unlink:
#endif
#ifdef SYS_rmdir
    case SYS_rmdir:
#endif
#ifdef SYS_mkdir
    case SYS_mkdir:
#endif
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
    case SYS_unlinkat:
    case SYS_mkdirat:
    case SYS_write:
    case SYS_writev:
    case SYS_pwrite64:
    case SYS_pwritev:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_sync_file_range:
    case SYS_ftruncate:
    case SYS_truncate:
    case SYS_fallocate:
    case SYS_fchmod:
        return true;
    default:
        return false;
    }
}

} // namespace kill_at_write

// Forks: the child runs `prepare`, then `work`, then ends with status 0.
// The child is killed as it enters the n-th (from 1) call of `work` that
// changes files. True when it was killed there; false when the work ended
// first (fewer such calls) or the child could not be traced.
inline bool KillAtWrite(int n, const std::function<void()>& prepare,
                        const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        prepare();
        // Counting starts here, once the parent has seen the stop.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
        ::raise(SIGSTOP);
        work();
        ::_exit(0);
    }
    int status = 0;
    bool killed = false;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int seen = 0;
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0) break;
        signal = 0;
        if (::waitpid(pid, &status, 0) != pid) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal of the child's own is delivered as it came.
            signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info call{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) <= 0) continue;
        if (call.op != PTRACE_SYSCALL_INFO_ENTRY || !kill_at_write::ChangesFiles(call)) continue;
        if (++seen == n) {
            // Killed at the call's entry: the call is never made.
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    // Reaped whatever ended it.
    while (::waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    }
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
