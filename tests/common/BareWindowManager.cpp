// A window manager of the barest kind, as some tiling ones are towards a
// program's requests: it maps windows and places and sizes them as asked,
// puts no frame around them, and ignores every state a program asks for
// (maximized among them). With --claim-maximize it names the maximized
// states among those it supports all the same.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <vector>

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

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSetErrorHandler(OnError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (g_otherManager) return 1;
    Announce(display, root, argc > 1 && std::strcmp(argv[1], "--claim-maximize") == 0);
    XSync(display, False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            XMapWindow(display, event.xmaprequest.window);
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
        }
        // Client messages (a state, the active window) go unanswered.
        XFlush(display);
    }
}
