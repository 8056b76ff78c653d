// What the programs write on their error output, as the walk judges it: a
// line that tells of a fault fails the walk.
#pragma once

#include <string>

namespace session {

// Whether a line of a program's error output tells of a fault: a critical,
// warning or error that GLib's logger wrote, for any domain (Gtk, Gdk, GLib,
// GLib-GObject, GLib-GIO, ...) or none, or a failed wx assertion. The lines
// known to be harmless (see ErrorOutput.cpp) do not.
bool TellsOfAFault(const std::string& line);

} // namespace session
