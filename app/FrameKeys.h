// The main frame's keys: the table that turns keystrokes into frame
// commands, whatever window of the main loop they were pressed in.
#pragma once

// The command a key with these modifiers (wx key code and wxMOD_ flags)
// stands for; 0 when the table has none. The modifiers must match exactly.
int FrameKeyCommand(int keyCode, int modifiers);
