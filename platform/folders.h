// Where things live on this machine: the per-user data root, the program's
// own folder and the temporary folder. Results are CP932 with '/' separators.
#pragma once

#include <string>

namespace platform::folders {

// $XDG_DATA_HOME, or ~/.local/share; without a trailing '/'. Empty when
// neither can be found.
std::string UserDataRoot();
// The full path of the running program (from /proc/self/exe); empty on failure.
std::string ProgramPath();
// $TMPDIR or /tmp, with a trailing '/'.
std::string TempFolder();
// This process's own folder under TempFolder(), made on first use with
// mkdtemp (mode 0700) and removed with what it holds when the process exits;
// with a trailing '/'. Empty when it cannot be made. The process holds a lock
// on the folder for its whole life: that is how a folder shows that its
// process still runs, whatever the process ids the system hands out later.
// A mark file made under the lock shows that a process of this program made
// the folder.
std::string PrivateTempFolder();
// Removes, with what they hold, this user's private folders under
// TempFolder() that no running process holds: those of processes that ended
// without their exit path (killed, crashed). A running process's folder is
// never touched, nor one that no process of this program made (a folder of
// the same form of the user's own).
void RemoveEndedPrivateFolders();

} // namespace platform::folders
