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
// This process's own folder under TempFolder(), made with mkdtemp (mode
// 0700) and removed with what it holds when the process exits; with a
// trailing '/'. Empty when it cannot be made, and then `error`, when given,
// gets the system's reason (an errno value); a later call tries again. The
// process holds a lock on the folder for its whole life: that is how a
// folder shows that its process still runs, whatever the process ids the
// system hands out later. A mark file made under the lock shows that a
// process of this program made the folder; a folder that cannot be marked is
// removed at once, never used.
std::string PrivateTempFolder(int* error = nullptr);
// The most steps (an entry removed or moved) that RemoveEndedPrivateFolders
// takes, so a start shows its window quickly whatever an ended process left.
constexpr long kSweepSteps = 1000;
// Removes, with what they hold, this user's private folders under
// TempFolder() that no running process holds: those of processes that ended
// without their exit path (killed, crashed). A running process's folder is
// never touched, nor one that no process of this program made (a folder of
// the same form of the user's own). A folder's mark goes only with its last
// entry, and no walk holds more than two folders open, however deep. Stops
// after kSweepSteps; true when it did, so that some may be left, still marked.
bool RemoveEndedPrivateFolders();
// The same sweep without the bound, on a thread of its own, for what the
// bounded one left: it touches only folders whose lock it takes, so it runs
// beside the window. The process's exit stops it after the step it is taking
// and waits for it; what it had yet to remove keeps its mark and goes at a
// later start. One call a process: later ones do nothing.
void RemoveEndedPrivateFoldersInBackground();

} // namespace platform::folders
