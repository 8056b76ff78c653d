// The error output's lines judged: GLib's logger's and wx's assertions'
// formats, and the lines known to be harmless.
#include "ErrorOutput.h"

#include <regex>

namespace session {

namespace {

// GLib's logger: "(prog:pid): Domain-LEVEL **: hh:mm:ss.mmm: message", and
// without a domain "** (prog:pid): LEVEL **: ...". Messages ("Gtk-Message:")
// and debug lines carry no "**".
const std::regex kLogged(R"((?:^|[\s:])(?:([\w.+-]+)-)?(CRITICAL|WARNING|ERROR) \*\*: )"
                         R"((?:\d\d:\d\d:\d\d\.\d+: )?(.*))");

// wx's failed assertion: "file(line): assert "condition" failed in f(): message".
const std::regex kAssertion(R"(\(\d+\): assert ".*" failed)");

struct Harmless {
    const char* domain;
    const char* level;
    const char* message; // how the message begins
};

const Harmless kHarmless[] = {
    // GTK's CUPS print backend asks the system bus for printers each time a
    // print dialog opens: the walk's desktop has no system bus, and printing
    // to a file needs none.
    {"", "WARNING", "Couldn't connect to D-Bus system bus"},
};

} // namespace

bool TellsOfAFault(const std::string& line) {
    if (std::regex_search(line, kAssertion)) return true;
    std::smatch logged;
    if (!std::regex_search(line, logged, kLogged)) return false;
    for (const Harmless& h : kHarmless)
        if (logged[1] == h.domain && logged[2] == h.level &&
            logged[3].str().rfind(h.message, 0) == 0)
            return false;
    return true;
}

} // namespace session
