// Openbox on the test's display, other programs started beside it, and what
// the window manager says of the windows (stacking, the active window), for
// the tests of windows under a window manager.
#pragma once

#include "../library/CommandOutput.h"
#include "HeldProcess.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

extern char** environ;

// The check window the root names must name itself: openbox killed on a
// loaded machine can leave the root's name behind, and the X server hands
// the dead window's id to the next program's windows.
inline bool HasWindowManager() {
    const auto checkWindow = [](const std::string& of) {
        const std::string text =
            CommandOutput("xprop " + of + " _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        const size_t at = text.find("window id # 0x");
        return at == std::string::npos
                   ? std::string()
                   : text.substr(at + 12, text.find_first_of(" \n", at + 12) - at - 12);
    };
    const std::string id = checkWindow("-root");
    return !id.empty() && checkWindow("-id " + id) == id;
}

// A program started on the test's display (its path looked up) for the life
// of the object; `environment` ("NAME=value") replaces or adds to the test's.
class ChildProgram {
public:
    // Its standard error goes to errorFile when one is named.
    explicit ChildProgram(std::vector<std::string> arguments,
                          std::vector<std::string> environment = {},
                          const std::string& errorFile = "") {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view name(*entry, std::strcspn(*entry, "="));
            if (std::none_of(environment.begin(), environment.end(), [&](const std::string& e) {
                    return e.size() > name.size() && e.compare(0, name.size(), name) == 0 &&
                           e[name.size()] == '=';
                }))
                envp.push_back(*entry);
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!errorFile.empty())
            ::posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The quit signals at their defaults and none blocked, as a desktop
        // starts a program, whatever the test inherited: a test run as a
        // background job ignores SIGINT, and a signal that came before the
        // program took it would be lost.
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        sigset_t quit;
        sigemptyset(&quit);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&quit, signal);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attributes, &quit);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (::posix_spawnp(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            m_pid = 0;
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    // Openbox notes a signal in a flag that its loop reads only once awake:
    // one that lands as it goes to sleep waits for the next X event, which
    // may never come. A program still there after a while is killed.
    ~ChildProgram() {
        if (!m_pid) return;
        ::kill(m_pid, SIGTERM);
        for (int waited = 0; waited < 3000; waited += 20) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
            wxMilliSleep(20);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    bool Started() const { return m_pid != 0; }
    pid_t Pid() const { return m_pid; }
    void Signal(int signal) const {
        if (m_pid) ::kill(m_pid, signal);
    }
    // How the program ended (waitpid's status), waited for up to `ms`; none
    // while it still runs.
    std::optional<int> Ended(int ms) {
        for (int waited = 0; m_pid; waited += 20) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return status;
            }
            if (waited >= ms) break;
            wxMilliSleep(20);
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = 0;
};

// Openbox on the test's display for the life of the object, with the
// environment's entries added ("NAME=value"); none when one already runs there.
class WindowManager {
public:
    explicit WindowManager(std::vector<std::string> environment = {}) {
        if (HasWindowManager()) return;
        // Openbox on a new X server, on a loaded machine, may take seconds.
        m_openbox.emplace(std::vector<std::string>{"openbox", "--sm-disable"},
                          std::move(environment));
        for (int i = 0; m_openbox->Started() && i < 400 && !HasWindowManager(); ++i)
            wxMilliSleep(50);
    }
    bool Running() const { return HasWindowManager(); }
    // Held, the window manager reads later everything the programs asked of
    // it meanwhile, at once, as on a loaded machine; but never while it holds
    // a lock that other programs wait for (it loads its fonts once it has
    // announced itself). False when it could not be held so.
    [[nodiscard]] bool Hold() const { return !m_openbox || StopHoldingNothing(m_openbox->Pid()); }
    void Release() const {
        if (m_openbox) m_openbox->Signal(SIGCONT);
    }
    pid_t Pid() const { return m_openbox ? m_openbox->Pid() : 0; }

private:
    std::optional<ChildProgram> m_openbox;
};

// Whether `done` comes true within ms milliseconds, asked every 50: the
// time the asking takes (programs run for it) counts.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    const wxStopWatch clock;
    while (clock.Time() < ms) {
        if (done()) return true;
        wxMilliSleep(50);
    }
    return done();
}

// The program's shown windows of a type ("NORMAL", "DIALOG", "UTILITY"), as
// the window manager is told.
inline std::vector<std::string> WindowsOf(pid_t pid, const std::string& type) {
    std::vector<std::string> found;
    std::istringstream ids(CommandOutput("xdotool search --onlyvisible --pid " +
                                         std::to_string(pid) + " 2>/dev/null"));
    for (std::string id; ids >> id;)
        if (CommandOutput("xprop -id " + id + " _NET_WM_WINDOW_TYPE").find("_TYPE_" + type) !=
            std::string::npos)
            found.push_back(id);
    return found;
}

// The one frame (a NORMAL window) of a program started under the window
// manager, once it shows and `started` holds; empty when not within 30 s.
inline std::string ProgramFrame(pid_t pid, const std::function<bool()>& started) {
    std::vector<std::string> frame;
    WaitFor(
        [&] {
            frame = WindowsOf(pid, "NORMAL");
            return frame.size() == 1 && started();
        },
        30000);
    return frame.size() == 1 && started() ? frame[0] : std::string();
}

// A window's place on the screen, as the X server has it: the client
// window's own, without a frame a window manager may put around it.
inline std::optional<wxRect> ScreenRect(const std::string& id) {
    const std::string info = CommandOutput("xwininfo -id " + id);
    int value[4] = {};
    const char* labels[] = {
        "Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    for (int i = 0; i < 4; ++i) {
        const size_t at = info.find(labels[i]);
        if (at == std::string::npos) return std::nullopt;
        value[i] = std::atoi(info.c_str() + at + std::strlen(labels[i]));
    }
    return wxRect(value[0], value[1], value[2], value[3]);
}

// A window's place with its title bar and border, as the X server shows it
// (the window manager names their sizes); none before it has taken the
// window in.
inline std::optional<wxRect> OuterRect(const std::string& id) {
    const std::optional<wxRect> inner = ScreenRect(id);
    // left, right, top, bottom
    const std::string extents = CommandOutput("xprop -id " + id + " _NET_FRAME_EXTENTS");
    int e[4] = {};
    const size_t at = extents.find('=');
    if (!inner || at == std::string::npos ||
        std::sscanf(extents.c_str() + at + 1, "%d, %d, %d, %d", &e[0], &e[1], &e[2], &e[3]) != 4)
        return std::nullopt;
    return wxRect(inner->x - e[0], inner->y - e[2], inner->width + e[0] + e[1],
                  inner->height + e[2] + e[3]);
}

// The screen's pixels in a rectangle, row by row, as the X server that
// DISPLAY names shows them: the program's, which need not be the one the
// test's own toolkit opened.
inline std::vector<unsigned long> ScreenPixels(const wxRect& rect) {
    std::vector<unsigned long> pixels;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return pixels;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                                  rect.height, AllPlanes, ZPixmap)) {
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

// Whether the X server that DISPLAY names shows every pointer button up. A
// window manager holds each click on a client until it has looked at it,
// the release queued till then: keys sent meanwhile reach the client first.
inline bool PointerButtonsUp() {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return true;
    Window root = None;
    Window child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
    XCloseDisplay(display);
    return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) == 0;
}

// The top-level window that holds the X keyboard focus (XGetInputFocus) on
// the display DISPLAY names, as a decimal id as xdotool writes them: GTK
// gives the focus to a child of its own in the window. Empty when none.
inline std::string FocusedWindow() {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    for (Window at = focus; focus != None && focus != PointerRoot && at != root;) {
        Window treeRoot = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, at, &treeRoot, &parent, &children, &count)) break;
        if (children) XFree(children);
        focus = at;
        at = parent;
    }
    XCloseDisplay(display);
    return focus == None || focus == PointerRoot ? std::string() : std::to_string(focus);
}

// An X server of the test's own, of the given screen size, which can be
// taken away from the program: DISPLAY names it to the programs started
// while it lives. The test's own connection stays with the display it opened.
class OwnXServer {
public:
    explicit OwnXServer(const std::string& screen = "1280x1024x24")
        : m_previous(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") {
        int ready[2];
        if (::pipe(ready) != 0) return;
        ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        // The server writes its display number to the pipe once it takes
        // connections, and picks a number no other server holds. It keeps
        // running as clients come and go: a server that resets once its last
        // client leaves (a test's xprop) drops a program connecting meanwhile.
        m_server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]),
                                                  "-screen", "0", screen, "-nolisten", "tcp",
                                                  "-noreset"});
        ::close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (m_server->Started() && ::poll(&wait, 1, 20000) == 1 &&
               ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty() || c != '\n') return;
        m_display = ":" + number;
        ::setenv("DISPLAY", m_display.c_str(), 1);
    }
    ~OwnXServer() {
        m_server.reset();
        ::setenv("DISPLAY", m_previous.c_str(), 1);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    bool Up() const { return !m_display.empty(); }
    // ":N", empty when the server did not come up.
    const std::string& Display() const { return m_display; }
    // Ends the server (SIGTERM), as a session's end does.
    void Stop() { m_server.reset(); }

private:
    std::string m_previous;
    std::optional<ChildProgram> m_server;
    std::string m_display;
};

inline unsigned long XidOf(wxWindow* window) {
    return gdk_x11_window_get_xid(gtk_widget_get_window(window->GetHandle()));
}

// Bottom to top, as the window manager stacks its clients.
inline std::vector<unsigned long> Stacking() {
    std::vector<unsigned long> ids;
    const std::string text = CommandOutput("xprop -root _NET_CLIENT_LIST_STACKING");
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        ids.push_back(std::stoul(text.substr(at), nullptr, 16));
    return ids;
}

// Where a window stands in that stack; the stack's size when not in it.
inline size_t StackedAt(const std::vector<unsigned long>& stack, wxWindow* window) {
    return static_cast<size_t>(std::find(stack.begin(), stack.end(), XidOf(window)) -
                               stack.begin());
}

// Whether the window manager has taken the window in, and the window is as
// a user finds it then: a tool window shown without the keyboard takes it
// again once the program has read its map, a moment after the manager
// stacked it. A test that activates it before then would find it refusing.
inline bool IsManaged(wxWindow* window) {
    const std::vector<unsigned long> stack = Stacking();
    if (!window || StackedAt(stack, window) == stack.size()) return false;
    GtkWidget* top = gtk_widget_get_toplevel(window->GetHandle());
    return !GTK_IS_WINDOW(top) || gtk_window_get_accept_focus(GTK_WINDOW(top));
}

// The window that has the keyboard, as the window manager says.
inline unsigned long ActiveWindow() {
    const std::string text = CommandOutput("xprop -root _NET_ACTIVE_WINDOW");
    const size_t at = text.find("0x");
    return at == std::string::npos ? 0 : std::stoul(text.substr(at), nullptr, 16);
}

// Whether GTK has laid the window out at the size wx gave it, and every
// window it sits in, in a top-level window GTK has seen mapped: a frame the
// window manager has activated may not be, and a click aimed from wx's
// rectangles would land on whatever GTK shows there.
inline bool LaidOut(wxWindow* window) {
    for (; window; window = window->GetParent()) {
        GtkWidget* widget = window->GetHandle();
        if (window->IsTopLevel()) {
            GdkWindow* shown = gtk_widget_get_window(widget);
            return shown && !(gdk_window_get_state(shown) & GDK_WINDOW_STATE_WITHDRAWN);
        }
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        if (!gtk_widget_get_mapped(widget) || allocation.width != window->GetSize().x ||
            allocation.height != window->GetSize().y)
            return false;
    }
    return false;
}

// Whether a click at the point of the screen lands on the window or on the
// frame the window manager put around it: a window that is managed may still
// lie under another one, as a tool window under its owner until the program
// has raised it again.
inline bool ClickLandsOn(wxWindow* window, const wxPoint& point) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window root = DefaultRootWindow(display);
    Window atPoint = None;
    int x = 0;
    int y = 0;
    if (!XTranslateCoordinates(display, root, root, point.x, point.y, &x, &y, &atPoint) ||
        atPoint == None)
        return false;
    // The window's top-level ancestor: the frame, or the window itself.
    Window top = XidOf(window);
    for (;;) {
        Window treeRoot = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, top, &treeRoot, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return top == atPoint;
        top = parent;
    }
}

// A point of the screen in xdotool's words ("x y"); a rectangle's centre.
inline std::string At(const wxPoint& point) {
    return std::to_string(point.x) + " " + std::to_string(point.y);
}
inline std::string At(const wxRect& rect) {
    return At(rect.GetPosition() + rect.GetSize() / 2);
}

// Asks the window manager to give the window the keyboard, as a click on
// its title bar does.
inline void Activate(unsigned long window) {
    CommandOutput("xdotool windowactivate " + std::to_string(window));
}
inline void Activate(wxWindow* window) {
    Activate(XidOf(window));
}

// The user's click on a window's title bar, given again each second while
// the window manager has not answered: true once the window has the keyboard.
class UserActivation {
public:
    bool Done(wxWindow* window) {
        if (ActiveWindow() == XidOf(window)) {
            m_asked = false;
            return true;
        }
        if (!m_asked || m_clock.Time() > 1000) {
            Activate(window);
            m_asked = true;
            m_clock.Start();
        }
        return false;
    }

private:
    bool m_asked = false;
    wxStopWatch m_clock;
};

// The window of another program once the window manager has taken it in:
// the one client that is not this program's.
inline unsigned long OtherProgramsWindow() {
    GdkDisplay* display = gdk_display_get_default();
    for (unsigned long id : Stacking())
        if (!gdk_x11_window_lookup_for_display(display, id)) return id;
    return 0;
}
