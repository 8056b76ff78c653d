// The session test's own desktop: an X server and a window manager started
// for one run, the programs under test as child processes, and what a user
// does and sees there (XTest input, the window manager's stacking, screen
// pixels read back from the server). Nothing here links the programs' code.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace session {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    Rect Intersect(const Rect& o) const;
    std::string Text() const;
};

// Pixels as 0xRRGGBB.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    bool Empty() const { return px.empty(); }
    // The pane painted in the colour: the rows and columns that hold most of
    // it, so that stray pixels elsewhere do not count.
    Rect PaneOf(uint32_t colour) const;
    int Count(uint32_t colour, const Rect& in) const;
    bool WritePng(const std::string& path) const;
};
// A PPM file (pdftoppm's output) read in.
Image ReadPpm(const std::string& path);

// A child process in a process group of its own, ended with the test. Its
// standard output and error go to files when paths are given.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& folder = "", const std::string& out = "",
               const std::string& err = "", int keepFd = -1);
    bool Running();
    // The exit status as a shell shows it: the code, or 128 + the signal.
    std::optional<int> ExitStatus();
    bool Wait(int milliseconds);
    void Stop();
    int Pid() const { return m_pid; }

private:
    int m_pid = 0;
    std::optional<int> m_status;
};

// Runs a command to its end; its exit status, or -1.
int RunCommand(const std::vector<std::string>& argv, const std::string& out = "");
std::string ReadFile(const std::string& path);
void Sleep(int milliseconds);
long long NowMs();

struct Client {
    Window id = 0;
    std::string name;
    bool modal = false;
    Window owner = 0; // WM_TRANSIENT_FOR
    std::string type; // _NET_WM_WINDOW_TYPE without its prefix
    Rect rect;        // the client area on the screen
};

// Xvfb with openbox on a display of its own, and a connection to it.
class Desktop {
public:
    ~Desktop();
    bool Start(int width, int height, std::string& error);
    int Number() const { return m_number; }
    Display* X() const { return m_display; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Input as a user gives it. A button let go is waited for until the
    // server shows it up: a window manager holds every click on a client's
    // window until it has looked at it (openbox: click to focus), and keys
    // sent meanwhile would overtake the click, as no program can take the
    // pointer then (a menu asked for by its key does not open).
    void Move(int x, int y);
    void Button(int button, bool press);
    void Click(int x, int y, int button = 1);
    // A key by its keysym name ("Return", "a", "Down"), with modifiers
    // ("ctrl", "alt", "shift") joined by '+': "alt+f", "ctrl+p".
    void Key(const std::string& chord);
    void Type(const std::string& text);
    int PointerX() const { return m_pointerX; }
    int PointerY() const { return m_pointerY; }

    // What the window manager and the server say.
    std::vector<Client> Clients(); // bottom to top
    Window ActiveWindow();
    Window FocusWindow();
    // Whether `w` is `ancestor` or lies inside it.
    bool IsWithin(Window w, Window ancestor);
    // The top-level windows on the screen (the window manager's frames and
    // unmanaged pop-ups), except the one that holds `except`.
    std::vector<Rect> OtherTopLevels(Window except);
    // The menus on the screen: the unmanaged windows that the toolkit marks
    // as a menu dropped from a menu bar or popped up (not a tooltip).
    std::vector<Rect> Menus();
    // Whether a click at the point reaches the client: no other top-level
    // window (a frame of the window manager or a pop-up) lies over it there.
    bool Reaches(Window client, int x, int y);
    // Asks the window for a _NET_WM_PING answer: whether its program took
    // every event sent so far within the time.
    bool Ping(Window window, int milliseconds);
    Image Grab();
    // Grabs until the screen stays the same for `quiet` ms (at most `cap`
    // ms); every top-level window seen meanwhile other than `main`'s is
    // added to `seen`.
    Image Settle(Window main, std::vector<Rect>* seen, int quiet = 250, int cap = 6000);
    // Stops the window manager for a while, as a loaded desktop's may not
    // run for seconds: what it does for the programs (the keyboard handed
    // back when a dialog goes, a click on a title bar) waits until then.
    void StallManager(int milliseconds);
    // From now on the window manager is stopped for 0.2 to 1.5 s as one
    // click in three is pressed, the choice and the while drawn from `seed`:
    // it holds that click until it runs again, as a loaded desktop's does.
    void BusyManager(unsigned seed);
    // Whether a button let go was still held after 20 s; asking clears it.
    bool TakeHeldClick();
    // How the window manager ended, as a shell shows it; none while it runs.
    std::optional<int> ManagerEnded();

private:
    // The viewable top-level windows on the screen that `taken` accepts.
    std::vector<Rect> TopLevels(const std::function<bool(Window)>& taken);
    bool HasWindowManager();
    Window FrameOf(Window client);
    Window Parent(Window w, Window* root = nullptr);

    Child m_server, m_manager;
    std::thread m_resume; // continues a stalled window manager
    std::optional<std::minstd_rand> m_busyManager;
    bool m_clickHeld = false;
    Display* m_display = nullptr;
    int m_number = -1;
    int m_width = 0, m_height = 0;
    int m_pointerX = 0, m_pointerY = 0;
};

} // namespace session
