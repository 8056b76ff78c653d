// What every session walk shares: its options, the desktop pinned to the
// run's own folders, the seeded choice of the next action by its kind's
// name, the numbered action list printed as it runs, the checks made after
// every action (the program alive, nothing from GTK on its error output,
// every modal window above its owner and holding the focus), how often each
// check was due and ran, and the failure report with the pictures of its
// moment.
#pragma once

#include "Desktop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace session {

struct Options {
    std::string program = "tessaro"; // or "ranzel"
    std::string tessaro, ranzel, samplegen, profile;
    std::string work; // scratch folder of this run
    unsigned seed = 1;
    int actions = 250; // actions before the closing quit
    int width = 1600, height = 1000;
    std::string lang = "ja_JP.UTF-8";
    int brands = 400;
    std::set<std::string> skip;    // checks switched off
    std::set<std::string> only;    // action kinds allowed (empty: all)
    std::set<std::string> without; // action kinds left out
    int lose = 0;                  // the Ranzel walk leaves out every lose-th settings input
    int stallManager = 0;          // ms the Tessaro walk stops openbox (print dialog, training day)
    int load = 0;                  // busy processes beside the program while the actions run
    bool busyManager = false;      // openbox stopped a while as one click in three is pressed
    std::string commandLine;       // as given, for the replay line
};

// An action kind: its name (as --only and --without name it), its weight in
// the seeded choice (0: not now) and what carries it out.
struct Action {
    std::string kind;
    int weight;
    std::function<bool()> run;
};

class Walk {
public:
    explicit Walk(const Options& options);
    virtual ~Walk() = default;
    // Runs the session; true when every check held.
    bool Run();

protected:
    virtual bool Prepare() = 0;      // data, folders, the program started
    virtual bool Step() = 0;         // one chosen action and its own checks
    virtual bool Finish() = 0;       // the closing quit and its checks
    virtual Window MainWindow() = 0; // the window other windows are masked against

    // The seeded choice by weight, or nullptr when no kind may be chosen.
    const Action* Choose(const std::vector<Action>& actions);
    int Random(int below);
    bool Allowed(const std::string& kind) const;
    bool Checking(const std::string& check) const { return !m_options.skip.count(check); }

    // Starts the next numbered action, printed at once: a run stopped from
    // outside still shows how far it came.
    void Begin(const std::string& description);
    void Note(const std::string& detail); // printed under the current action
    // A check is needed where the walk's model says what the program must
    // show, and has run where it read and compared what it checks; a run
    // that needed a check which never ran fails (a reader that finds
    // nothing on the screen every time checks nothing). "scroll.page" is
    // switched off with --skip scroll.
    void Need(const std::string& check);
    void Ran(const std::string& check);
    // A check that reads what it checks wherever it is needed.
    void Checked(const std::string& check) {
        Need(check);
        Ran(check);
    }
    // Records the first failure with pictures of its moment; returns false.
    bool Fail(const std::string& what);
    // The checks made after every action.
    bool CheckAlive();
    bool CheckErrorOutput();
    bool CheckWindows();
    bool CheckAll() { return CheckAlive() && CheckErrorOutput() && CheckWindows(); }
    // The program's window that holds the keyboard, by its name and kind.
    std::string KeyboardHolder();
    // After an action: the program has taken its events and the screen is still.
    Image Settled(std::vector<Rect>* seen = nullptr, int quiet = 250);
    Client* FindClient(std::vector<Client>& clients, Window id);
    std::string Folder(const std::string& name) const { return m_options.work + "/" + name; }
    // The environment a program starts in: this desktop, folders of the run's
    // own, the run's language, and nothing of the developer's desktop.
    std::map<std::string, std::string> ProgramEnvironment() const;

    Options m_options;
    Desktop m_desktop;
    Child m_program;
    std::vector<std::unique_ptr<Child>> m_load; // the busy processes of --load
    std::string m_errorPath;
    size_t m_errorSeen = 0;
    int m_number = 0;
    Image m_before, m_after;
    bool m_failed = false;
    std::string m_failure;

private:
    // The desktop's own folders: GTK's settings, themes and data come from
    // the run's folders only, so that no machine-wide settings.ini (a dark
    // theme, other fonts) changes what the programs look like.
    bool PinDesktop();
    void StartLoad();
    // Fails the run when a check it needed never ran.
    bool CheckCounts();
    void PrintCounts() const;
    std::string ReplayLine() const;

    struct Count {
        int needed = 0, ran = 0;
        int firstNeeded = 0; // the action that first needed it
    };
    std::map<std::string, Count> m_counts;
    uint64_t m_state;
};

} // namespace session
