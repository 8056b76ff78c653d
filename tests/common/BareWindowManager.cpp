// A window manager of the barest kind, as some tiling ones are towards a
// program's requests: it maps windows and places and sizes them as asked,
// puts no frame around them, and ignores every state a program asks for
// (maximized among them). With --claim-maximize it names the maximized
// states among those it supports all the same; with --grant-maximize-after
// MS it also grants them, that many milliseconds after they were asked for.
// With --focus-on-map it gives every window it maps the keyboard, as minimal
// ones do, unless the window's input hint says it takes none; a click never
// moves the keyboard.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <poll.h>
#include <time.h>

namespace {

bool g_otherManager = false;

// A window that went before its request was read, or another manager.
int OnError(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) g_otherManager = true;
    return 0;
}

Atom AtomOf(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// Milliseconds on the monotonic clock.
long long Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Options {
    bool claimMaximize = false;
    // Negative: never granted.
    int grantMaximizeAfter = -1;
    bool focusOnMap = false;
};

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--claim-maximize") {
            options.claimMaximize = true;
        } else if (option == "--grant-maximize-after" && i + 1 < argc) {
            options.claimMaximize = true;
            options.grantMaximizeAfter = std::atoi(argv[++i]);
        } else if (option == "--focus-on-map") {
            options.focusOnMap = true;
        }
    }
    return options;
}

// The check window and the supported hints, as window managers announce
// themselves to programs.
void Announce(Display* display, Window root, bool claimMaximize) {
    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom checkAtom = AtomOf(display, "_NET_SUPPORTING_WM_CHECK");
    for (Window on : {root, check})
        XChangeProperty(display, on, checkAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    const char name[] = "bare";
    XChangeProperty(display, check, AtomOf(display, "_NET_WM_NAME"), AtomOf(display, "UTF8_STRING"),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(name),
                    std::strlen(name));
    std::vector<Atom> supported{checkAtom, AtomOf(display, "_NET_WM_NAME")};
    if (claimMaximize)
        for (const char* state :
             {"_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"})
            supported.push_back(AtomOf(display, state));
    XChangeProperty(display, root, AtomOf(display, "_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported.data()),
                    static_cast<int>(supported.size()));
}

// The 32-bit items of a window's property.
std::vector<long> PropertyOf(Display* display, Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, AtomOf(display, name), 0, 64, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data && format == 32)
        items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return items;
}

bool AsksForMaximize(Display* display, const long* states, size_t count) {
    const long vertical = static_cast<long>(AtomOf(display, "_NET_WM_STATE_MAXIMIZED_VERT"));
    const long horizontal = static_cast<long>(AtomOf(display, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    return std::any_of(states, states + count,
                       [&](long state) { return state == vertical || state == horizontal; });
}

// Gives a window it maps the keyboard as ICCCM has it: a window whose input
// hint is not False is focused, and one that lists WM_TAKE_FOCUS is also
// told to take it (the answer to a window whose input hint is False). What
// EWMH hints ask of the map (a user time of 0) is not read.
void FocusOnMap(Display* display, Window window) {
    bool input = true;
    if (XWMHints* hints = XGetWMHints(display, window)) {
        if (hints->flags & InputHint) input = hints->input != False;
        XFree(hints);
    }
    if (input) XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) return;
    const Atom takeFocus = AtomOf(display, "WM_TAKE_FOCUS");
    if (std::find(protocols, protocols + count, takeFocus) != protocols + count) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = AtomOf(display, "WM_PROTOCOLS");
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(takeFocus);
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &message);
    }
    XFree(protocols);
}

// A window's maximize, due at its time.
struct Grant {
    Window window;
    long long due;
};

void Maximize(Display* display, Window window) {
    const Atom states[] = {AtomOf(display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                           AtomOf(display, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    // The state first: the program reads it when the new size reaches it.
    XChangeProperty(display, window, AtomOf(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
    const int screen = DefaultScreen(display);
    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                      static_cast<unsigned>(DisplayHeight(display, screen)));
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSetErrorHandler(OnError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (g_otherManager) return 1;
    Announce(display, root, options.claimMaximize);
    XSync(display, False);
    const Atom stateAtom = AtomOf(display, "_NET_WM_STATE");
    std::vector<Grant> grants;
    const auto grantLater = [&](Window window) {
        if (options.grantMaximizeAfter >= 0)
            grants.push_back({window, Now() + options.grantMaximizeAfter});
    };
    for (;;) {
        // The maximizes due, then a wait for the next event or the next one due.
        const long long now = Now();
        for (auto grant = grants.begin(); grant != grants.end();) {
            if (grant->due > now) {
                ++grant;
                continue;
            }
            Maximize(display, grant->window);
            grant = grants.erase(grant);
        }
        XFlush(display);
        if (!XPending(display)) {
            int wait = -1;
            for (const Grant& grant : grants) {
                const int due = static_cast<int>(std::max(0LL, grant.due - now));
                wait = wait < 0 ? due : std::min(wait, due);
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, wait);
            if (!XPending(display)) continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            // A state set before the map asks for it as a message does later.
            const std::vector<long> states = PropertyOf(display, window, "_NET_WM_STATE", XA_ATOM);
            if (AsksForMaximize(display, states.data(), states.size())) grantLater(window);
            XMapWindow(display, window);
            if (options.focusOnMap) FocusOnMap(display, window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = asked.x;
            changes.y = asked.y;
            changes.width = asked.width;
            changes.height = asked.height;
            changes.border_width = asked.border_width;
            changes.sibling = asked.above;
            changes.stack_mode = asked.detail;
            XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask),
                             &changes);
        } else if (event.type == ClientMessage && event.xclient.message_type == stateAtom) {
            // Added (1) or toggled (2) on: the two states asked for.
            const XClientMessageEvent& message = event.xclient;
            if (message.data.l[0] != 0 && AsksForMaximize(display, message.data.l + 1, 2))
                grantLater(message.window);
        }
        // Other client messages (the active window) go unanswered.
    }
}
