// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), taken by
// a program of modal dialogs through its normal exit path instead of dying
// with its temporary files and a half-done job.
#pragma once

namespace platform::ui {

// From now on SIGTERM, SIGINT and SIGHUP end the program as its own buttons
// would. The signal only wakes the event loop (GLib's handler writes to a
// pipe); there the innermost modal dialog gets a close that cannot be vetoed
// (its close handler may end its work first), then each dialog out from it
// once the one inside has ended, and dialogs opened meanwhile return
// wxID_CANCEL unshown. Once the program has exited normally (atexit
// functions and static objects done), the signal ends it, so its parent sees
// what ended it. Called once, first thing in main.
void EndModalDialogsOnQuitSignals();

} // namespace platform::ui
