// Child processes started from an argument vector: no shell, no PATH search,
// no re-splitting, so nothing in an argument can change what is run.
#pragma once

#include <string>
#include <vector>

namespace platform::process {

// Starts args[0], which must be an absolute path of a regular executable file,
// with args[1..] as its arguments (all CP932, passed as UTF-8). The child gets
// the parent's environment, folder and standard streams and no other open
// file. Returns the process id, or -1 when nothing started (a failed exec too).
int Start(const std::vector<std::string>& args);

// True once the process has ended, with its exit code stored (128 plus the
// signal number for a process ended by a signal); false while it runs. An id
// that is no child of ours counts as ended with code -1.
bool Poll(int pid, int& exitCode);
// Waits without a time limit; the exit code as for Poll.
int Wait(int pid);

} // namespace platform::process
