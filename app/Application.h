// RunApplication: the chart program from its start-up checks to the written
// settings; its result is the process's exit code.
#pragma once

// 1 after a normal close; 0 when the quit came while a tool was waited for,
// or when start-up stopped (another chart program runs on the per-user
// folder, set-up tool not started, database, price quick file, column specs
// or user filters not loaded, no main window); -1 when the set-up tool ran
// and the data are still missing. Every wx call needs the wx application to
// exist; the program takes no arguments.
int RunApplication();
