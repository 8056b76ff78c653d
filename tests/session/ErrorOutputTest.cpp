// The walk's reading of the programs' error output: whatever GLib's logger
// or wx's assertions write of a fault fails the walk, and the lines known to
// be harmless do not.
#include <gtest/gtest.h>

#include "ErrorOutput.h"

namespace session {
namespace {

// A line of error output and whether TellsOfAFault must call it a fault; `name` becomes the test's
// name, so each must be unique and hold only letters, digits or underscores.
struct LineCase {
    const char* name;
    const char* line;
    bool fault;
};

// GoogleTest finds this printer by argument lookup in this namespace; without it a failing case
// would be shown as the struct's raw bytes rather than its name.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

// The cases cover the logger's two forms (with a domain, and "** (prog:pid): LEVEL" without one),
// lines with and without the timestamp, wx assertions, and lines without "**" that must pass;
// SystemBusCritical shows that a harmless entry must match its level as well as its message.
const LineCase kLines[] = {
    {"GdkCritical",
     "(Tessaro:27115): Gdk-CRITICAL **: 18:26:22.691: gdk_window_get_window_type: assertion "
     "'GDK_IS_WINDOW (window)' failed",
     true},
    {"GtkCritical",
     "(Tessaro:27115): Gtk-CRITICAL **: 18:26:22.691: gtk_widget_get_scale_factor: assertion "
     "'GTK_IS_WIDGET (widget)' failed",
     true},
    {"GtkWarning",
     "(Tessaro:27115): Gtk-WARNING **: 18:26:22.691: Negative content width -2 (allocation 1, "
     "extents 2x1) while allocating gadget (node button, owner GtkButton)",
     true},
    {"GdkWarning", "(Ranzel:4410): Gdk-WARNING **: 09:00:01.002: XID collision, trouble ahead",
     true},
    {"GLibCritical",
     "(Tessaro:27115): GLib-CRITICAL **: 18:26:22.691: g_source_remove: assertion 'tag > 0' failed",
     true},
    {"GObjectCritical",
     "(Tessaro:27115): GLib-GObject-CRITICAL **: 18:26:22.691: g_object_unref: assertion "
     "'G_IS_OBJECT (object)' failed",
     true},
    {"GioWarning",
     "(Ranzel:4410): GLib-GIO-WARNING **: 09:00:01.002: Your application does not implement "
     "g_application_activate()",
     true},
    {"WithoutTime", "(Tessaro:27115): GLib-GObject-WARNING **: invalid cast from 'GtkBox'", true},
    {"WithoutDomain", "** (Tessaro:27115): CRITICAL **: 18:26:22.691: something failed", true},
    {"Error", "(Tessaro:27115): Gtk-ERROR **: 18:26:22.691: out of memory", true},
    {"WxAssertion",
     "./src/gtk/window.cpp(2961): assert \"m_widget\" failed in Raise(): invalid window", true},
    {"WxFailure", "app/MainFrame.cpp(88): assert \"\"Assert failure\"\" failed in OnIdle(): lost",
     true},
    // The print backend's note that the desktop has no system bus.
    {"SystemBusNote",
     "** (Tessaro:23691): WARNING **: 18:37:49.628: Couldn't connect to D-Bus system bus, "
     "接続できませんでした: そのようなファイルやディレクトリはありません",
     false},
    // Only as that warning: the same words as a critical are not known.
    {"SystemBusCritical",
     "** (Tessaro:23691): CRITICAL **: 18:37:49.628: Couldn't connect to D-Bus system bus", true},
    {"GtkMessage", "Gtk-Message: 18:26:22.691: Failed to load module \"canberra-gtk-module\"",
     false},
    {"OpenboxMessage",
     "Openbox-Message: Unable to find a valid menu file \"/var/lib/openbox/debian-menu.xml\"",
     false},
    {"Blank", "", false},
};

// The fixture adds nothing: each test takes its line from GetParam().
class ErrorOutputTest : public ::testing::TestWithParam<LineCase> {};

// The line itself is streamed on failure, so the report shows the exact text that was misjudged,
// not just true against false.
TEST_P(ErrorOutputTest, FaultsFailTheWalk) {
    EXPECT_EQ(TellsOfAFault(GetParam().line), GetParam().fault) << GetParam().line;
}

// The generator turns each case's name into the test's suffix, e.g.
// Lines/ErrorOutputTest.FaultsFailTheWalk/GtkCritical.
INSTANTIATE_TEST_SUITE_P(Lines, ErrorOutputTest, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace session
