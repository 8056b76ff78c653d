// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), taken
// through the program's normal exit path instead of dying with its temporary
// files, its unwritten settings and a half-done job.
#pragma once

#include <functional>

namespace platform::ui {

// From now on SIGTERM, SIGINT and SIGHUP end the program as its own buttons
// would. The signal only wakes the event loop (a thread of this module hears
// it); there the innermost modal dialog gets a close that cannot be vetoed
// (its close handler may end its work first; a dialog that GTK runs for wx,
// as the page setup, is cancelled), then each dialog out from it once the
// one inside has ended, and dialogs opened meanwhile return wxID_CANCEL
// unshown. A grab of GTK's own (the colour chooser's eyedropper) ends
// before its dialog is answered. Open popup menus are cancelled and a
// window holding the mouse gets wxEVT_MOUSE_CAPTURE_LOST. Once the program
// has exited normally (atexit functions and static objects done), the
// signal ends it, so its parent sees what ended it. A program still running
// 4 seconds after the signal runs the save given to SetDisplayLostSave from
// its loop; one still running after 5 seconds, its loop held or not, is
// ended by the signal at once, writing nothing more. A quit signal the program was started to
// ignore (nohup) stays ignored. Called once, first thing in main.
void EndModalDialogsOnQuitSignals();

// Whether a quit signal has come, whether or not the loop has run since:
// a start that has not shown its frame yet need not begin its session.
bool QuitSignalCame();

// For a program whose main window is not a dialog: what ends it as its own
// exit command does (closing that window), run once a quit signal has come
// and every modal dialog has ended, from the main loop itself, never inside
// a loop of the toolkit's own (the print dialog's). Given after a signal
// came, it runs at the loop's next turn. An empty one is forgotten.
void SetQuitSignalEnd(std::function<void()> end);

// What the program keeps when its X server goes away (the toolkit then ends
// it with status 1 and nothing else runs), or when a quit signal has not
// ended it in time: work on its own data and files only, never on windows,
// which cannot be reached any more; no dialog opens meanwhile. Runs once. An
// empty one is forgotten. Only once the toolkit has opened its display.
void SetDisplayLostSave(std::function<void()> save);

} // namespace platform::ui
