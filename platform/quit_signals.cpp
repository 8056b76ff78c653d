// Quit signals through the event loop: a thread of its own hears the signal
// and has the close run on the loop's thread, and a modal dialog hook knows
// which dialogs are open and keeps new ones from opening once the program is
// ending. What the hook cannot see (popup menus, GTK's own dialogs, a held
// mouse) is ended from GTK's side, and a bound ends whatever no one foresaw,
// also while the loop is held (the start's data load).
#include "platform/quit_signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/window.h>

namespace platform::ui {
namespace {

// The first quit signal, as it arrived: set by the signal handler only.
volatile std::sig_atomic_t g_arrived = 0;
// The signal that asked the program to end once the event loop has taken
// it; 0 before. Read and written on the event loop's thread and at exit only.
int g_quitSignal = 0;
// Set once the X server has gone: no dialog may open any more.
bool g_displayLost = false;
// The handler's wake-up of the thread that hears the signals.
int g_heard[2] = {-1, -1};
// How long after a quit signal the settings are written as they stand from
// the loop, if the program has not ended by then, and when the signal ends
// it whatever the loop is doing.
constexpr long long kSaveBoundMs = 4000;
constexpr long long kEndBoundMs = 5000;

class QuitHook : public wxModalDialogHook {
public:
    void SetEnd(std::function<void()> end) { m_end = std::move(end); }

    void EndInnermost() {
        if (m_open.empty()) {
            EndProgram();
            return;
        }
        wxDialog* dialog = m_open.back();
        // A wx dialog without a window of its own (the page setup) runs a
        // dialog of GTK's, which is cancelled; closing it as a wx window
        // would fail.
        if (!dialog->GetHandle()) {
            CancelToolkitDialogs();
            return;
        }
        EndToolkitGrabs();
        dialog->Close(true);
        if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    }

protected:
    int Enter(wxDialog* dialog) override {
        if (g_arrived || g_displayLost) return wxID_CANCEL;
        m_open.push_back(dialog);
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override {
        const auto last = std::find(m_open.rbegin(), m_open.rend(), dialog);
        if (last != m_open.rend()) m_open.erase(std::next(last).base());
        // The next one out ends once its own loop runs again: the code after
        // this dialog's ShowModal finishes first.
        if (g_quitSignal && wxTheApp) wxTheApp->CallAfter([this] { EndInnermost(); });
    }

private:
    void EndProgram() {
        if (!m_end) return;
        // A loop of the toolkit's own (a popup menu's, the print dialog's)
        // runs on the main window's stack: its menu or dialog is cancelled,
        // and the window goes once the loop has returned.
        CancelPopupMenus();
        if (g_main_depth() > 1) {
            CancelToolkitDialogs();
            g_timeout_add(100, EndLater, nullptr);
            return;
        }
        ReleaseMouse();
        const std::function<void()> end = std::move(m_end);
        m_end = nullptr;
        end();
        // The closed frame is deleted in wx's idle time, which only an
        // event of the toolkit's would start otherwise.
        wxWakeUpIdle();
    }

    static gboolean EndLater(gpointer);

    // Each of the toolkit's top-level windows, held while it is acted on:
    // answering one dialog destroys the ones opened from it (a file
    // chooser over the print dialog, and the chooser's own popups), which
    // may still be further on in the list.
    static void ForEachToplevel(void (*act)(GtkWidget*)) {
        GList* windows = gtk_window_list_toplevels();
        g_list_foreach(
            windows, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
        for (GList* item = windows; item; item = item->next)
            act(GTK_WIDGET(item->data));
        g_list_free_full(windows, g_object_unref);
    }

    // The toolkit's own modal dialogs, which the hook does not see. A
    // destroyed window is hidden, so each one goes once.
    static void CancelToolkitDialogs() {
        EndToolkitGrabs();
        ForEachToplevel([](GtkWidget* window) {
            if (GTK_IS_DIALOG(window) && gtk_window_get_modal(GTK_WINDOW(window)) &&
                gtk_widget_get_visible(window))
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        });
    }

    // A grab that a dialog's widget holds on a window of its own (the colour
    // chooser's eyedropper) ends before the dialog goes: destroyed with the
    // dialog, its window leaves the grab to its window group, which then
    // names a freed widget at each event. The pointer and keyboard are let
    // go as well.
    static void EndToolkitGrabs() {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        if (!seat) return;
        std::vector<GtkWindowGroup*> groups = {gtk_window_get_group(nullptr)};
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next)
            if (gtk_window_has_group(GTK_WINDOW(item->data)))
                groups.push_back(gtk_window_get_group(GTK_WINDOW(item->data)));
        g_list_free(windows);
        for (GdkDevice* device : {gdk_seat_get_pointer(seat), gdk_seat_get_keyboard(seat)})
            for (GtkWindowGroup* group : groups)
                if (GtkWidget* holder =
                        device ? gtk_window_group_get_current_device_grab(group, device) : nullptr)
                    gtk_device_grab_remove(holder, device);
        gdk_seat_ungrab(seat);
    }

    // Menus are shown in popup windows of their own; a cancelled one hands
    // back its grab.
    static void CancelPopupMenus() {
        ForEachToplevel([](GtkWidget* window) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
            if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child))
                gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
        });
    }

    // A window that holds the mouse (a row being dragged) is told that it
    // lost it, as when another program takes it: its drag ends unfinished,
    // and no window is destroyed while it holds the mouse.
    static void ReleaseMouse() {
        while (wxWindow* holder = wxWindow::GetCapture()) {
            holder->ReleaseMouse();
            wxMouseCaptureLostEvent lost(holder->GetId());
            lost.SetEventObject(holder);
            holder->GetEventHandler()->ProcessEvent(lost);
        }
    }

    std::vector<wxDialog*> m_open; // in the order shown, the innermost last
    std::function<void()> m_end;
};

QuitHook& Hook() {
    static QuitHook hook;
    return hook;
}

gboolean QuitHook::EndLater(gpointer) {
    Hook().EndInnermost();
    return G_SOURCE_REMOVE;
}

void EndBySignal() {
    const int signal = g_arrived;
    if (!signal) return;
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::function<void()>& DisplayLostSave() {
    static std::function<void()> save;
    return save;
}

// The bound: the program has not ended in time, in a state no one foresaw.
gboolean EndUnfinished(gpointer) {
    if (const std::function<void()> save = std::exchange(DisplayLostSave(), nullptr)) save();
    EndBySignal();
    return G_SOURCE_REMOVE;
}

gboolean OnQuitSignal(gpointer signal) {
    if (!g_quitSignal) g_quitSignal = GPOINTER_TO_INT(signal);
    Hook().EndInnermost();
    return G_SOURCE_REMOVE;
}

void OnSignalArrived(int signal) {
    const int saved = errno;
    if (!g_arrived) g_arrived = signal;
    const char number = static_cast<char>(signal);
    // A full pipe holds signals enough already.
    [[maybe_unused]] const ssize_t written = ::write(g_heard[1], &number, 1);
    errno = saved;
}

// The loop did not end the program in time, or could not even begin to
// (a start loading its data holds it): the signal ends it from this thread.
// Nothing is written or flushed here, as the loop's thread may hold what
// that needs; the settings file keeps its last whole save, as after a kill.
[[noreturn]] void EndFromBound() {
    const int signal = g_arrived;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// The thread that hears the signals: each one is handed to the loop, and
// the first starts the bound, which needs no loop to end the program.
void* HearSignals(void*) {
    const auto now = [] {
        timespec t;
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
    };
    long long first = -1;
    bool saveAsked = false;
    for (;;) {
        const long long next = first + (saveAsked ? kEndBoundMs : kSaveBoundMs);
        const int wait = first < 0 ? -1 : static_cast<int>(std::max(0LL, next - now()));
        pollfd pipe = {g_heard[0], POLLIN, 0};
        if (::poll(&pipe, 1, wait) > 0) {
            char numbers[16];
            const ssize_t got = ::read(g_heard[0], numbers, sizeof numbers);
            for (ssize_t i = 0; i < got; ++i)
                g_idle_add_full(G_PRIORITY_DEFAULT, OnQuitSignal, GINT_TO_POINTER(numbers[i]),
                                nullptr);
            if (got > 0 && first < 0) first = now();
        }
        if (first < 0) continue;
        if (!saveAsked && now() >= first + kSaveBoundMs) {
            saveAsked = true;
            g_idle_add_full(G_PRIORITY_HIGH, EndUnfinished, nullptr, nullptr);
        }
        if (now() >= first + kEndBoundMs) EndFromBound();
    }
}

XIOErrorHandler g_toolkitDisplayLost = nullptr;

// Xlib's call once the connection is broken; the toolkit's handler, called
// after, ends the process.
int OnDisplayLost(Display* display) {
    g_displayLost = true;
    // Taken first: a save that reached for the display would come back here.
    if (const std::function<void()> save = std::exchange(DisplayLostSave(), nullptr)) save();
    if (g_toolkitDisplayLost) return g_toolkitDisplayLost(display);
    std::_Exit(1);
}

} // namespace

void EndModalDialogsOnQuitSignals() {
    // Registered before the hook exists, so it runs after everything the
    // program registers or constructs later has been undone.
    std::atexit(EndBySignal);
    Hook().Register();
    // Without the pipe or the thread the signals keep their default: they
    // end the program at once.
    if (::pipe2(g_heard, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // The thread takes no signal itself: the loop's thread is interrupted
    // by none but these, and only for the handler's write.
    sigset_t all;
    sigset_t kept;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &kept);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, nullptr, HearSignals, nullptr) == 0;
    ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    if (!started) return;
    ::pthread_detach(thread);
    struct sigaction action = {};
    action.sa_handler = OnSignalArrived;
    sigemptyset(&action.sa_mask);
    // A read or wait of the loop's thread goes on as if nothing came.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // One the program was started to ignore (nohup, a script's
        // background job) stays ignored, as the starter asked.
        struct sigaction inherited = {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

bool QuitSignalCame() {
    return g_arrived != 0;
}

void SetDisplayLostSave(std::function<void()> save) {
    DisplayLostSave() = std::move(save);
    static bool installed = false;
    GdkDisplay* display = gdk_display_get_default();
    if (installed || !display || !GDK_IS_X11_DISPLAY(display)) return;
    g_toolkitDisplayLost = XSetIOErrorHandler(OnDisplayLost);
    installed = true;
}

void SetQuitSignalEnd(std::function<void()> end) {
    Hook().SetEnd(std::move(end));
    if (g_quitSignal && wxTheApp) wxTheApp->CallAfter([] { Hook().EndInnermost(); });
}

} // namespace platform::ui
