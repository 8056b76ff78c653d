// The message loop of the one user-interface thread: the start-up routine
// runs it, and the main frame ends it with the program's exit code.
#pragma once

class CMessageLoop {
public:
    // Runs until PostQuit; returns the code given there.
    static int Run();
    // Ends the running loop once the events under way are handled; nothing
    // happens while no loop runs.
    static void PostQuit(int code);
};
