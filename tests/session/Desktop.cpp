// The session test's X server, window manager, child processes, input and
// screen reading (see Desktop.h).
#include "Desktop.h"

#include "../common/HeldProcess.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The parent's environment, copied into each child's by Child::Start.
extern char** environ;

namespace session {

// Returns an empty Rect when the two only touch or do not overlap. For example, {0,0,10,10} and
// {10,0,5,5} give r == l == 10.
Rect Rect::Intersect(const Rect& o) const {
    const int l = std::max(x, o.x), t = std::max(y, o.y);
    const int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
}

// Formats as "x,y wxh", e.g. "290,191 732x549".
std::string Rect::Text() const {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
           std::to_string(h);
}

namespace {

// From the first to the last index that holds a few pixels of the colour:
// a pane's rows and columns keep some of their background between dense
// panes and beside windows laid over them, while a stray pixel elsewhere
// makes no such index.
std::pair<int, int> DenseRun(const std::vector<int>& counts) {
    // The threshold is the larger of 8 and a fiftieth of the densest index. A densest row of 700
    // needs 14 pixels, and one of 100 needs 8. The run returned is half-open, [first, last + 1),
    // or {0, 0} when no index reaches it.
    const int most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    const int least = std::max(8, most / 50);
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(counts.size()); ++i)
        if (counts[i] >= least) {
            if (first < 0) first = i;
            last = i;
        }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

} // namespace

// Tallies each pixel of exactly `colour` per row and per column, then takes the dense run on each
// axis. The Rect is empty when either axis has none.
Rect Image::PaneOf(uint32_t colour) const {
    std::vector<int> rows(h, 0), columns(w, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (At(x, y) == colour) {
                ++rows[y];
                ++columns[x];
            }
    const auto [top, bottom] = DenseRun(rows);
    const auto [left, right] = DenseRun(columns);
    return bottom > top && right > left ? Rect{left, top, right - left, bottom - top} : Rect{};
}

// Clipping to the image first means any part of `in` off the image counts nothing.
int Image::Count(uint32_t colour, const Rect& in) const {
    const Rect r = in.Intersect({0, 0, w, h});
    int n = 0;
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x)
            n += At(x, y) == colour;
    return n;
}

namespace {

// Writes the value most significant byte first.
void PutBig(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type and data together, as PNG chunks
// require.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBig(out, static_cast<uint32_t>(data.size()));
    std::string body = type + data;
    out += body;
    PutBig(out, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

} // namespace

// Returns false for an empty image or a failed compression; otherwise it returns whether the file
// stream stayed good after writing.
bool Image::WritePng(const std::string& path) const {
    if (Empty()) return false;
    std::string raw;
    raw.reserve(static_cast<size_t>(h) * (w * 3 + 1));
    for (int y = 0; y < h; ++y) {
        // Each scanline starts with filter byte 0, followed by the pixel's bytes from high to low.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = At(x, y);
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
        }
    }
    // compressBound gives the worst-case size; compress2 replaces `size` with the bytes actually
    // written, hence the resize.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 6) != Z_OK)
        return false;
    packed.resize(size);
    std::string header;
    PutBig(header, static_cast<uint32_t>(w));
    PutBig(header, static_cast<uint32_t>(h));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    std::ofstream file(path, std::ios::binary);
    file << png;
    return static_cast<bool>(file);
}

// Accepts only a binary P6 header with a maximum of 255 and enough bytes for every pixel. Anything
// else yields an empty Image.
Image ReadPpm(const std::string& path) {
    Image image;
    const std::string data = ReadFile(path);
    std::istringstream in(data);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.w >> image.h >> maxValue;
    if (magic != "P6" || image.w <= 0 || image.h <= 0 || maxValue != 255) return {};
    // tellg stops at the single whitespace after the maximum value; the pixels start one byte past
    // it.
    const size_t at = static_cast<size_t>(in.tellg()) + 1;
    if (data.size() < at + static_cast<size_t>(image.w) * image.h * 3) return {};
    image.px.resize(static_cast<size_t>(image.w) * image.h);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    for (size_t i = 0; i < image.px.size(); ++i, p += 3)
        image.px[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    return image;
}

// ---- child processes -------------------------------------------------------

namespace {

// The pid of each started and not yet stopped child, which is also its process group id.
std::vector<int> g_groups; // process groups to end when the test is stopped

// Kills every recorded group outright, then exits with 128 plus the signal number.
void EndGroups(int signal) {
    for (int group : g_groups)
        if (group > 0) ::kill(-group, SIGKILL);
    ::_exit(128 + signal);
}

// The static flag keeps the handlers from being installed more than once per process.
void InstallStopHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
        std::signal(s, EndGroups);
}

} // namespace

// The child's environment is the parent's, minus every key named in `env`, plus each `env` entry
// with a non-empty value. So an empty value removes a variable.
bool Child::Start(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env, const std::string& folder,
                  const std::string& out, const std::string& err, int keepFd) {
    InstallStopHandlers();
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (!env.count(key)) envText.push_back(entry);
    }
    for (const auto& [key, value] : env)
        if (!value.empty()) envText.push_back(key + "=" + value);
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Taken before fork, so the child can tell whether its parent died before the death signal was
    // armed.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    // The parent calls setpgid on the child as well, so the group exists whichever side runs
    // first.
    if (pid == 0) {
        ::setpgid(0, 0);
        // The test's end, however it comes, ends the child too.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // PR_SET_PDEATHSIG does nothing if the parent is already gone, which getppid reveals.
        if (::getppid() != parent) ::_exit(127);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
        // stdin always comes from /dev/null. An empty `out` or `err` sends that stream there too,
        // while named files are appended to.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        const int o = out.empty() ? null : ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int e = err.empty() ? null : ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // Closes inherited descriptors 3 to 1023, except `keepFd`, which Xvfb's -displayfd pipe
        // relies on.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd) ::close(fd);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    m_pid = pid;
    m_status.reset();
    // Recorded so a stop signal ends this group too; Stop removes it again.
    g_groups.push_back(pid);
    return true;
}

// Reaps without blocking and caches the status: the exit code, 128 plus the signal, or -1 when
// waitpid fails. Once a status is cached, or with no child, it returns false.
bool Child::Running() {
    if (m_pid <= 0 || m_status) return false;
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return true;
    if (r == m_pid)
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else
        m_status = -1;
    return false;
}

// Polls first, so a child that has ended gets its status; this is nullopt while it still runs.
std::optional<int> Child::ExitStatus() {
    Running();
    return m_status;
}

// Polls every 20 ms and returns false if the child outlives `milliseconds`.
bool Child::Wait(int milliseconds) {
    const long long end = NowMs() + milliseconds;
    while (Running()) {
        if (NowMs() > end) return false;
        Sleep(20);
    }
    return true;
}

// Sends SIGTERM to the group and waits 3 s, then SIGKILL and another 3 s.
void Child::Stop() {
    if (m_pid <= 0) return;
    if (Running()) {
        ::kill(-m_pid, SIGTERM);
        if (!Wait(3000)) {
            ::kill(-m_pid, SIGKILL);
            Wait(3000);
        }
    }
    // Whatever the group started is ended with it.
    ::kill(-m_pid, SIGKILL);
    g_groups.erase(std::remove(g_groups.begin(), g_groups.end(), m_pid), g_groups.end());
    m_pid = 0;
}

// stdout goes to `out` and stderr to `out` plus ".err". Returns -1 when the command cannot start,
// runs past 120 s, or has no known status.
int RunCommand(const std::vector<std::string>& argv, const std::string& out) {
    Child child;
    if (!child.Start(argv, {}, "", out, out.empty() ? "" : out + ".err")) return -1;
    if (!child.Wait(120000)) return -1;
    return child.ExitStatus().value_or(-1);
}

// A file that cannot be read gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Uses the steady clock, so changes to the wall clock do not stretch or cut timeouts.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the desktop -----------------------------------------------------------

namespace {

// Windows come and go between a query and the next: their errors are no fault.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Returning 0 keeps Xlib from its default handler, which exits the process on an error such as
    // BadWindow.
    return 0;
}

// Creates the atom if the server does not have it yet.
Atom A(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

// Reads up to 4096 items and keeps them only in 32-bit format, which Xlib hands back as longs. The
// result is empty when the property is missing or has another type.
std::vector<unsigned long> Property(Display* d, Window w, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, A(d, name), 0, 4096, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(reinterpret_cast<unsigned long*>(data)[i]);
        XFree(data);
    }
    return values;
}

// Any property type is accepted, but only 8-bit data is kept as text.
std::string TextProperty(Display* d, Window w, const char* name) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, w, A(d, name), 0, 4096, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

} // namespace

// The resume thread is joined before the manager is stopped, so its SIGCONT goes to a process that
// still exists.
Desktop::~Desktop() {
    if (m_display) XCloseDisplay(m_display);
    if (m_resume.joinable()) m_resume.join();
    m_manager.Stop();
    m_server.Stop();
}

// Xvfb writes its display number to the pipe given by -displayfd. That write end is passed as
// keepFd so it survives the child's closing loop.
bool Desktop::Start(int width, int height, std::string& error) {
    m_width = width;
    m_height = height;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return error = "no pipe", false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // A display of its own: no lock shared with the other tests.
    if (!m_server.Start({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                         "-nolisten", "tcp", "-noreset"},
                        {}, "", "", "", pipeFds[1])) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return error = "Xvfb does not start", false;
    }
    ::close(pipeFds[1]);
    std::string number;
    const long long end = NowMs() + 20000;
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    // Reads until a newline, the end of the pipe, Xvfb ending, or 20 s, sleeping 20 ms when
    // nothing is ready yet.
    while (NowMs() < end && number.find('\n') == std::string::npos) {
        char c[16];
        const ssize_t n = ::read(pipeFds[0], c, sizeof c);
        if (n > 0)
            number.append(c, n);
        else if (n == 0 || !m_server.Running())
            break;
        else
            Sleep(20);
    }
    ::close(pipeFds[0]);
    if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0])))
        return error = "Xvfb gave no display number", false;
    // stoi stops at the trailing newline.
    m_number = std::stoi(number);
    const std::string name = ":" + std::to_string(m_number);
    m_display = XOpenDisplay(name.c_str());
    if (!m_display) return error = "cannot open display " + name, false;
    XSetErrorHandler(IgnoreErrors);
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &errorBase, &major, &minor))
        return error = "the X server has no XTEST", false;
    // Needed for a client's _NET_WM_PING reply, which EWMH has it send to the root, to reach this
    // connection for Ping.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);

    if (!m_manager.Start({"openbox", "--sm-disable"}, {{"DISPLAY", name}}))
        return error = "openbox does not start", false;
    // Waits up to 200 polls of 50 ms, that is 10 s, for openbox to take the display.
    for (int i = 0; i < 200 && !HasWindowManager(); ++i)
        Sleep(50);
    if (!HasWindowManager()) return error = "openbox does not take the display", false;
    // Parks the pointer on the bottom-right pixel.
    Move(width - 1, height - 1);
    return true;
}

// The check window the root names must name itself.
bool Desktop::HasWindowManager() {
    // Follows EWMH: the root names a check window, and that window must name itself.
    const auto check =
        Property(m_display, DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    const auto self = Property(m_display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !self.empty() && self[0] == check[0];
}

// The position is recorded and the event synced, so the server has it before the next call.
void Desktop::Move(int x, int y) {
    m_pointerX = x;
    m_pointerY = y;
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

// With BusyManager set, a press stalls the window manager when a draw is divisible by 3. A second
// draw sets the length, from 200 to 1499 ms. After a release it waits up to 20 s for the server to
// report every button up.
void Desktop::Button(int button, bool press) {
    if (press && m_busyManager && (*m_busyManager)() % 3 == 0)
        StallManager(200 + static_cast<int>((*m_busyManager)() % 1300));
    XTestFakeButtonEvent(m_display, button, press, CurrentTime);
    XSync(m_display, False);
    if (press) return;
    const auto held = [&] {
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x,
                      &y, &mask);
        return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (held() && std::chrono::steady_clock::now() < end)
        Sleep(20);
    // Stays true across clicks until TakeHeldClick clears it.
    m_clickHeld = m_clickHeld || held();
}

// Without this, presses never stall the manager.
void Desktop::BusyManager(unsigned seed) {
    m_busyManager.emplace(seed);
}

bool Desktop::TakeHeldClick() {
    return std::exchange(m_clickHeld, false);
}

void Desktop::Click(int x, int y, int button) {
    Move(x, y);
    Sleep(30);
    Button(button, true);
    Sleep(30);
    Button(button, false);
}

// Splits a chord such as "ctrl+shift+a" on '+'. Every part but the last is a modifier: "ctrl",
// "alt", or shift for any other name. Modifiers are pressed in order and released in reverse. A
// key name X does not know still presses and releases the modifiers.
void Desktop::Key(const std::string& chord) {
    std::vector<std::string> parts;
    std::stringstream in(chord);
    for (std::string part; std::getline(in, part, '+');)
        parts.push_back(part);
    const std::string last = parts.empty() ? "" : parts.back();
    std::vector<KeyCode> held;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* name = parts[i] == "ctrl"  ? "Control_L"
                           : parts[i] == "alt" ? "Alt_L"
                                               : "Shift_L";
        held.push_back(XKeysymToKeycode(m_display, XStringToKeysym(name)));
    }
    KeySym sym = XStringToKeysym(last.c_str());
    KeyCode code = XKeysymToKeycode(m_display, sym);
    // A character on the key's shifted level needs shift as well.
    if (code && XkbKeycodeToKeysym(m_display, code, 0, 0) != sym &&
        XkbKeycodeToKeysym(m_display, code, 0, 1) == sym)
        held.push_back(XKeysymToKeycode(m_display, XStringToKeysym("Shift_L")));
    for (KeyCode k : held)
        XTestFakeKeyEvent(m_display, k, True, CurrentTime);
    if (code) {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    }
    for (auto k = held.rbegin(); k != held.rend(); ++k)
        XTestFakeKeyEvent(m_display, *k, False, CurrentTime);
    XSync(m_display, False);
    // A 15 ms pause after each key.
    Sleep(15);
}

// Characters whose keysym names differ from the character itself are mapped by name. Any other
// character is sent as a one-letter name, and Key adds shift for a capital.
void Desktop::Type(const std::string& text) {
    static const std::map<char, const char*> names = {{'/', "slash"},      {'.', "period"},
                                                      {'-', "minus"},      {' ', "space"},
                                                      {'_', "underscore"}, {'#', "numbersign"}};
    for (char c : text) {
        const auto named = names.find(c);
        Key(named != names.end() ? named->second : std::string(1, c));
    }
}

// Lists the windows of _NET_CLIENT_LIST_STACKING, which EWMH orders bottom to top. The type keeps
// only the first listed type, without its prefix, e.g. "DIALOG". The rect is in root coordinates
// and stays default when the window has gone.
std::vector<Client> Desktop::Clients() {
    std::vector<Client> clients;
    Display* d = m_display;
    for (unsigned long id :
         Property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        Client c;
        c.id = id;
        c.name = TextProperty(d, id, "_NET_WM_NAME");
        if (c.name.empty()) c.name = TextProperty(d, id, "WM_NAME");
        for (unsigned long state : Property(d, id, "_NET_WM_STATE", XA_ATOM))
            c.modal = c.modal || state == A(d, "_NET_WM_STATE_MODAL");
        Window owner = 0;
        if (XGetTransientForHint(d, id, &owner)) c.owner = owner;
        const auto types = Property(d, id, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        if (!types.empty()) {
            char* name = XGetAtomName(d, types[0]);
            if (name) {
                c.type = name;
                XFree(name);
                const std::string prefix = "_NET_WM_WINDOW_TYPE_";
                if (c.type.rfind(prefix, 0) == 0) c.type = c.type.substr(prefix.size());
            }
        }
        XWindowAttributes a;
        Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes(d, id, &a) &&
            XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &x, &y, &child))
            c.rect = {x, y, a.width, a.height};
        clients.push_back(c);
    }
    return clients;
}

Window Desktop::ActiveWindow() {
    const auto v =
        Property(m_display, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // 0 when the manager names no active window.
    return v.empty() ? 0 : v[0];
}

Window Desktop::FocusWindow() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus;
}

// The window's parent (0 when X knows no such window); `root` gets the root.
Window Desktop::Parent(Window w, Window* root) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(m_display, w, &r, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (root) *root = r;
    return parent;
}

// Walks up at most 30 levels and stops at the root.
bool Desktop::IsWithin(Window w, Window ancestor) {
    for (int depth = 0; w && depth < 30; ++depth) {
        if (w == ancestor) return true;
        Window root = 0;
        const Window parent = Parent(w, &root);
        if (w == root) return false;
        w = parent;
    }
    return false;
}

// Returns the ancestor whose parent is the root: the manager's frame, or the client itself when it
// is not reparented. The result is 0 when X does not know a window on the way or the chain is
// deeper than 20.
Window Desktop::FrameOf(Window client) {
    Window w = client;
    for (int depth = 0; w && depth < 20; ++depth) {
        Window root = 0;
        const Window parent = Parent(w, &root);
        if (!parent) return 0;
        if (parent == root) return w;
        w = parent;
    }
    return 0;
}

std::vector<Rect> Desktop::OtherTopLevels(Window except) {
    // An `except` of 0 leaves nothing out.
    const Window skip = except ? FrameOf(except) : 0;
    return TopLevels([skip](Window w) { return w != skip; });
}

// Takes root children whose first window type is a dropdown or popup menu.
std::vector<Rect> Desktop::Menus() {
    Display* d = m_display;
    const Atom dropped = A(d, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
               popped = A(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    return TopLevels([&](Window w) {
        const auto types = Property(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        return !types.empty() && (types[0] == dropped || types[0] == popped);
    });
}

// Keeps root children that are viewable, can be drawn, pass `taken`, and lie at least partly on
// screen. Each rect includes the border on both sides.
std::vector<Rect> Desktop::TopLevels(const std::function<bool(Window)>& taken) {
    std::vector<Rect> rects;
    Display* d = m_display;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return rects;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable ||
            a.c_class == InputOnly || !taken(children[i]))
            continue;
        const Rect r{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
        if (!r.Intersect({0, 0, m_width, m_height}).Empty()) rects.push_back(r);
    }
    if (children) XFree(children);
    return rects;
}

// The root's children come bottom to top, so the last viewable one containing the point is the
// topmost there. The client reaches the point only when that is its frame.
bool Desktop::Reaches(Window client, int x, int y) {
    Display* d = m_display;
    const Window frame = FrameOf(client);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!frame || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return false;
    Window top = 0; // the root's children come bottom to top
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            a.c_class != InputOnly && x >= a.x && y >= a.y &&
            x < a.x + a.width + 2 * a.border_width && y < a.y + a.height + 2 * a.border_width)
            top = children[i];
    }
    if (children) XFree(children);
    return top == frame;
}

// Joining first leaves at most one pending resume. When StopHoldingNothing fails, nothing is
// stalled; otherwise a thread sends SIGCONT after `milliseconds`.
void Desktop::StallManager(int milliseconds) {
    if (m_resume.joinable()) m_resume.join();
    const int pid = m_manager.Pid();
    // Never while it holds a lock the programs wait for (a font cache's).
    if (pid <= 0 || !StopHoldingNothing(pid)) return;
    m_resume = std::thread([pid, milliseconds] {
        Sleep(milliseconds);
        ::kill(pid, SIGCONT);
    });
}

std::optional<int> Desktop::ManagerEnded() {
    if (m_manager.Running()) return std::nullopt;
    // nullopt while openbox runs; then its status, or -1 when it is unknown.
    return m_manager.ExitStatus().value_or(-1);
}

bool Desktop::Ping(Window window, int milliseconds) {
    Display* d = m_display;
    const Atom protocols = A(d, "WM_PROTOCOLS"), ping = A(d, "_NET_WM_PING");
    // The stamp rises with each call, so a late reply to an earlier ping never matches this one.
    static long serial = 1000;
    const long stamp = ++serial;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    const long long end = NowMs() + milliseconds;
    while (NowMs() < end) {
        // Every other event read here is consumed and dropped.
        while (XPending(d)) {
            XEvent got;
            XNextEvent(d, &got);
            if (got.type == ClientMessage && got.xclient.message_type == protocols &&
                static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == stamp)
                return true;
        }
        Sleep(10);
    }
    return false;
}

// Returns an empty Image when the root cannot be read.
Image Desktop::Grab() {
    Image image;
    XImage* x = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, m_width, m_height,
                          AllPlanes, ZPixmap);
    if (!x) return image;
    image.w = m_width;
    image.h = m_height;
    image.px.resize(static_cast<size_t>(m_width) * m_height);
    // 32-bit pixels with red, green and blue masks in that order are read directly. Any other
    // layout goes through XGetPixel, and both paths drop the top byte.
    const bool fast = x->bits_per_pixel == 32 && x->red_mask == 0xFF0000 &&
                      x->green_mask == 0xFF00 && x->blue_mask == 0xFF;
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(x->data + y * x->bytes_per_line);
        for (int c = 0; c < m_width; ++c)
            image.px[static_cast<size_t>(y) * m_width + c] =
                fast ? (row[c] & 0xFFFFFF) : static_cast<uint32_t>(XGetPixel(x, c, y) & 0xFFFFFF);
    }
    XDestroyImage(x);
    return image;
}

// Grabs the screen every 40 ms until it stays unchanged for `quiet` ms or `cap` ms pass since the
// start. With quiet 500 and cap 5000, a chart redrawn every 100 ms returns after 5 s. Each round
// appends the other windows' rects to `seen`, duplicates included.
Image Desktop::Settle(Window main, std::vector<Rect>* seen, int quiet, int cap) {
    const long long start = NowMs();
    Image last = Grab();
    long long sameSince = NowMs();
    for (;;) {
        if (seen)
            for (const Rect& r : OtherTopLevels(main))
                seen->push_back(r);
        if (NowMs() - sameSince >= quiet || NowMs() - start >= cap) return last;
        Sleep(40);
        Image next = Grab();
        if (next.px != last.px) {
            last = std::move(next);
            sameSince = NowMs();
        }
    }
}

} // namespace session
