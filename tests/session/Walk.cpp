// The shared part of the session walks (see Walk.h).
#include "Walk.h"

#include "ErrorOutput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace session {

namespace {

// splitmix64's mixing step.
uint64_t Mix(uint64_t z) {
    // Each xor with a right shift folds high bits into low ones before the multiply spreads them
    // upward again; the last shift does the same for the second product.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

// Seeds mixed apart, so that no seed walks another's way a few steps on.
Walk::Walk(const Options& options) : m_options(options), m_state(Mix(options.seed + 0x5EED)) {}

// The state moves on by a fixed step before it is mixed, so every call uses up one draw, even one
// with `below` at zero or less, which always yields 0. Otherwise the result is in [0, below).
int Walk::Random(int below) {
    // splitmix64: the same seed walks the same way on every machine.
    const uint64_t z = Mix(m_state += 0x9E3779B97F4A7C15ull);
    return below > 0 ? static_cast<int>(z % static_cast<uint64_t>(below)) : 0;
}

// `rfind` at position 0 tests for a prefix, so "ja_JP.UTF-8" sets LANGUAGE to "ja". DISPLAY names
// the run's desktop: desktop number 5 gives ":5".
std::map<std::string, std::string> Walk::ProgramEnvironment() const {
    const bool japanese = m_options.lang.rfind("ja", 0) == 0;
    return {{"DISPLAY", ":" + std::to_string(m_desktop.Number())},
            {"XDG_DATA_HOME", Folder("xdg")},
            {"XDG_CONFIG_HOME", Folder("config")},
            {"XDG_RUNTIME_DIR", Folder("run")},
            {"TMPDIR", Folder("tmp")},
            // GTK reads settings.ini from every folder of XDG_CONFIG_DIRS and
            // from GTK_DATA_PREFIX/share/gtk-3.0, themes from XDG_DATA_DIRS
            // and GTK_DATA_PREFIX/share/themes: all of them the run's own.
            {"XDG_CONFIG_DIRS", Folder("desktop/config")},
            {"XDG_DATA_DIRS", Folder("desktop/share")},
            {"GTK_DATA_PREFIX", Folder("desktop/gtk")},
            // GTK's own light Adwaita, whatever the settings name.
            {"GTK_THEME", "Adwaita"},
            {"HOME", Folder("home")},
            {"LANG", m_options.lang},
            {"LC_ALL", m_options.lang},
            {"LANGUAGE", japanese ? "ja" : ""},
            {"GSETTINGS_BACKEND", "memory"},
            {"NO_AT_BRIDGE", "1"},
            {"GTK_IM_MODULE", ""},
            {"XMODIFIERS", ""},
            {"GTK_MODULES", ""},
            {"GTK3_MODULES", ""},
            {"GTK_PATH", ""},
            {"GTK_CSD", ""},
            {"GTK_OVERLAY_SCROLLING", ""},
            {"GTK_DEBUG", ""},
            {"GDK_SCALE", ""},
            {"GDK_DPI_SCALE", ""},
            {"GDK_BACKEND", "x11"},
            {"WAYLAND_DISPLAY", ""}};
}

// Filesystem errors from creating folders and links are kept in `error` and not checked. Only the
// missing schemas folder fails the step.
bool Walk::PinDesktop() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const char* name :
         {"config/gtk-3.0", "desktop/config", "desktop/share", "desktop/gtk", "tmp"})
        fs::create_directories(Folder(name), error);
    // Read last, over /etc/gtk-3.0's file: the look as GTK's defaults give
    // it, a caret that does not blink and no animations, so that a still
    // screen means the program has done.
    std::ofstream(Folder("config/gtk-3.0/settings.ini"))
        << "[Settings]\ngtk-theme-name = Adwaita\ngtk-application-prefer-dark-theme = false\n"
           "gtk-icon-theme-name = Adwaita\ngtk-font-name = Sans 10\ngtk-xft-antialias = -1\n"
           "gtk-xft-hinting = -1\ngtk-xft-dpi = -1\ngtk-primary-button-warps-slider = true\n"
           "gtk-cursor-blink = false\ngtk-enable-animations = false\n";
    // Of the machine's data only what the toolkit needs besides themes: the
    // settings schemas (file choosers), the icons and the MIME database.
    const char* machine = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS falls back to the two usual roots. Empty pieces between
    // colons are dropped below.
    std::stringstream dirs(machine && *machine ? machine : "/usr/local/share:/usr/share");
    std::vector<std::string> roots;
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty()) roots.push_back(dir);
    // The `break` makes the first root holding a piece win. With "/usr/local/share:/usr/share",
    // and mime in both, the link points into /usr/local/share.
    for (const std::string piece : {"glib-2.0/schemas", "icons/Adwaita", "icons/hicolor", "mime"})
        for (const std::string& root : roots)
            if (fs::is_directory(root + "/" + piece)) {
                const fs::path link = Folder("desktop/share/" + piece);
                fs::create_directories(link.parent_path(), error);
                // If the link already exists, creating it fails into `error` and the old link
                // stays as it is.
                fs::create_directory_symlink(root + "/" + piece, link, error);
                break;
            }
    // Icons and the MIME database may be absent without failing. File choosers need the schemas,
    // so the walk stops without them.
    if (!fs::exists(Folder("desktop/share/glib-2.0/schemas")))
        return Fail("no GSettings schemas in " + std::string(machine ? machine : "/usr/share"));
    return true;
}

// A non-empty `only` set admits just its kinds. `without` removes a kind even when `only` names
// it.
bool Walk::Allowed(const std::string& kind) const {
    if (!m_options.only.empty() && !m_options.only.count(kind)) return false;
    return !m_options.without.count(kind);
}

// A weighted draw over the allowed actions, where negative weights count as zero. With allowed
// weights 3, 0 and 2, total is 5. A pick of 4 passes the first (4 ≥ 3, pick becomes 1), skips the
// zero, and 1 < 2 returns the third. It returns nullptr when nothing allowed has weight.
const Action* Walk::Choose(const std::vector<Action>& actions) {
    int total = 0;
    for (const Action& a : actions)
        if (Allowed(a.kind)) total += std::max(a.weight, 0);
    if (total == 0) return nullptr;
    int pick = Random(total);
    for (const Action& a : actions) {
        if (!Allowed(a.kind) || a.weight <= 0) continue;
        if (pick < a.weight) return &a;
        pick -= a.weight;
    }
    return nullptr;
}

// Numbering starts at 1. Clearing both images means a failure in this action writes only pictures
// grabbed during it, not the previous action's.
void Walk::Begin(const std::string& description) {
    ++m_number;
    std::cout << "  " << m_number << ". " << description << std::endl;
    m_before = {};
    m_after = {};
}

void Walk::Note(const std::string& detail) {
    std::cout << "       [" << detail << "]" << std::endl;
}

// A check is switched on or off by the part of its name before the first '.'. "stacking.modal"
// goes by "stacking", and a name without '.' goes by the whole name. `firstNeeded` keeps the
// action number of the first need for the failure message.
void Walk::Need(const std::string& check) {
    if (!Checking(check.substr(0, check.find('.')))) return;
    Count& count = m_counts[check];
    if (count.needed++ == 0) count.firstNeeded = m_number;
}

void Walk::Ran(const std::string& check) {
    if (Checking(check.substr(0, check.find('.')))) ++m_counts[check].ran;
}

// The map is walked in name order and only the first check that was needed but never ran is
// reported.
bool Walk::CheckCounts() {
    for (const auto& [check, count] : m_counts)
        if (count.needed > 0 && count.ran == 0)
            return Fail("the check \"" + check + "\" was needed " + std::to_string(count.needed) +
                        " times (first at action " + std::to_string(count.firstNeeded) +
                        ") and never ran: what it reads was never found on the screen");
    return true;
}

void Walk::PrintCounts() const {
    std::cout << "checks (needed / ran):";
    for (const auto& [check, count] : m_counts)
        std::cout << " " << check << " " << count.needed << "/" << count.ran;
    std::cout << std::endl;
}

// The line ends with "--actions " so the caller appends the number of actions to replay.
std::string Walk::ReplayLine() const {
    return m_options.commandLine + " --seed " + std::to_string(m_options.seed) + " --actions ";
}

// Only the first failure is kept: later calls return false without changing the message or
// pictures. Returning false lets callers write `return Fail(...)`.
bool Walk::Fail(const std::string& what) {
    if (m_failed) return false;
    m_failed = true;
    m_failure = what;
    // Without it no window has a title bar and keys go nowhere: the failure
    // is then the desktop's, not the program's.
    if (const auto ended = m_desktop.ManagerEnded())
        m_failure += "; the desktop's window manager had ended (exit status " +
                     std::to_string(*ended) + "), not by the walk";
    std::cout << "       FAILED: " << m_failure << std::endl;
    const std::string folder = Folder("failure");
    std::filesystem::create_directories(folder);
    m_before.WritePng(folder + "/before.png");
    m_after.WritePng(folder + "/after.png");
    m_desktop.Grab().WritePng(folder + "/now.png");
    return false;
}

// An exit status that cannot be read is shown as -1.
bool Walk::CheckAlive() {
    Checked("alive");
    if (m_program.Running()) return true;
    const auto status = m_program.ExitStatus();
    return Fail("the program ended (exit status " + std::to_string(status.value_or(-1)) + ")");
}

// Only whole lines past `m_errorSeen` are read. With text "a\nb\nc" and `m_errorSeen` 0, `end` is
// 3, `fresh` is "a\nb\n" and `m_errorSeen` becomes 4. "c" waits for its newline.
bool Walk::CheckErrorOutput() {
    Checked("stderr");
    const std::string text = ReadFile(m_errorPath);
    const size_t end = text.rfind('\n');
    if (end == std::string::npos || end + 1 <= m_errorSeen) return true;
    const std::string fresh = text.substr(m_errorSeen, end + 1 - m_errorSeen);
    m_errorSeen = end + 1;
    // The offset moves on even when the check is off, so turning it on later does not report old
    // lines.
    if (!Checking("stderr")) return true;
    size_t at = 0;
    while (at < fresh.size()) {
        // `fresh` ends with '\n', so `next` is found for every line and the loop ends exactly at
        // its size.
        const size_t next = fresh.find('\n', at);
        const std::string line = fresh.substr(at, next - at);
        if (TellsOfAFault(line)) return Fail("the error output tells of a fault: " + line);
        at = next + 1;
    }
    return true;
}

Client* Walk::FindClient(std::vector<Client>& clients, Window id) {
    for (Client& c : clients)
        if (c.id == id) return &c;
    return nullptr;
}

namespace {

std::string Named(const Client& c) {
    return "\"" + c.name + "\" (" + (c.modal ? "modal " : "") + c.type + ")";
}

} // namespace

// The first client whose window contains the focus window is named.
std::string Walk::KeyboardHolder() {
    const Window focus = m_desktop.FocusWindow();
    for (const Client& c : m_desktop.Clients())
        if (m_desktop.IsWithin(focus, c.id)) return Named(c);
    return "no window of the program";
}

// Clients are taken as listed bottom to top. A window whose owner appears later in the list lies
// below it, and the last modal seen is the topmost. Each check is retried every 100 ms for 5 s
// before it fails.
bool Walk::CheckWindows() {
    if (!Checking("stacking")) return true;
    Checked("stacking");
    // The window manager may take a moment to stack and focus a new window.
    const long long end = NowMs() + 5000;
    std::string problem;
    for (;;) {
        problem.clear();
        std::vector<Client> clients = m_desktop.Clients();
        const Client* topModal = nullptr;
        for (size_t i = 0; i < clients.size() && problem.empty(); ++i) {
            const Client& c = clients[i];
            if (c.modal) topModal = &c;
            if (!c.owner) continue;
            for (size_t j = i + 1; j < clients.size(); ++j)
                if (clients[j].id == c.owner)
                    problem = "the window " + Named(c) + " is stacked below its owner " +
                              Named(clients[j]);
        }
        if (problem.empty() && topModal) {
            if (!m_desktop.IsWithin(m_desktop.FocusWindow(), topModal->id))
                problem = "the modal window " + Named(*topModal) + " does not have the focus (" +
                          KeyboardHolder() + " has it)";
        }
        if (problem.empty()) return true;
        if (NowMs() > end) break;
        Sleep(100);
    }
    // The grab is kept so the failure writes a picture of the bad stacking. An earlier one of this
    // action is not overwritten.
    if (m_after.Empty()) m_after = m_desktop.Grab();
    return Fail(problem);
}

// The second `Running` test keeps a program that ended during the ping from being reported as
// unresponsive. After a failure the screen is still settled and returned.
Image Walk::Settled(std::vector<Rect>* seen, int quiet) {
    const Window main = MainWindow();
    if (main && m_program.Running() && !m_desktop.Ping(main, 30000) && m_program.Running())
        Fail("the program did not answer for 30 s");
    return m_desktop.Settle(main, seen, quiet);
}

// As a loaded machine runs the program: processes that take every moment of
// a processor they get, ended with the actions (or with the test).
void Walk::StartLoad() {
    // A busy process that fails to start is left out, so the printed count can be below `load`.
    for (int i = 0; i < m_options.load; ++i) {
        auto busy = std::make_unique<Child>();
        if (busy->Start({"sh", "-c", "while :; do :; done"}, {})) m_load.push_back(std::move(busy));
    }
    if (m_options.load)
        std::cout << "       [" << m_load.size() << " busy processes beside the program]"
                  << std::endl;
}

// The loop stops at the first failure or after `actions` steps. A step that returns false without
// failing is turned into a generic failure.
bool Walk::Run() {
    std::string error;
    std::filesystem::create_directories(m_options.work);
    const std::string what = m_options.program + " seed " + std::to_string(m_options.seed);
    std::cout << "session test: " << what << ", " << m_options.actions
              << " actions; the first N again: " << ReplayLine() << "N" << std::endl;
    if (!m_desktop.Start(m_options.width, m_options.height, error)) {
        std::cout << "session test: no desktop to run on: " << error << std::endl;
        return false;
    }
    if (PinDesktop() && Prepare()) {
        StartLoad();
        if (m_options.busyManager) m_desktop.BusyManager(m_options.seed);
        while (!m_failed && m_number < m_options.actions) {
            if (!Step() && !m_failed) Fail("the action could not be carried out");
            // A click the window manager held is a failure even after a step that succeeded.
            if (!m_failed && m_desktop.TakeHeldClick())
                Fail("the window manager held a click for 20 s");
        }
        m_load.clear();
    }
    // Finish and the count check run only on a walk that has not failed, so they never replace the
    // first failure.
    if (!m_failed) Finish();
    if (!m_failed) CheckCounts();

    PrintCounts();
    if (!m_failed) {
        std::cout << "session test: " << what << ": " << m_number << " actions, every check held"
                  << std::endl;
        m_program.Stop();
        std::error_code ignored;
        // The work folder is removed only on success. On failure it stays, holding the pictures
        // and the error output named below.
        std::filesystem::remove_all(m_options.work, ignored);
        return true;
    }
    std::cout << "session test: " << what << " FAILED at action " << m_number << ": " << m_failure
              << "\n";
    // `m_number` is capped at `actions`, giving the count to replay up to the failing step.
    std::cout << "replay: " << ReplayLine() << std::min(m_number, m_options.actions) << "\n";
    std::cout << "pictures of the failing moment (before.png, after.png, now.png): "
              << Folder("failure") << "\n";
    std::cout << "the program's error output: " << m_errorPath << std::endl;
    m_program.Stop();
    return false;
}

} // namespace session
