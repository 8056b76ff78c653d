// Quit signals through the event loop: GLib's signal source runs the close
// on the loop's thread, and a modal dialog hook knows which dialogs are open
// and keeps new ones from opening once the program is ending. What the hook
// cannot see (popup menus, GTK's own dialogs, a held mouse) is ended from
// GTK's side, and a bound ends whatever no one foresaw.
#include "platform/quit_signals.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/window.h>

namespace platform::ui {
namespace {

// The signal that asked the program to end; 0 while none has. Read and
// written on the event loop's thread and at exit only.
int g_quitSignal = 0;
// Set once the X server has gone: no dialog may open any more.
bool g_displayLost = false;
// How long a quit signal waits for the program's own end before the
// settings are written as they stand and the signal ends it.
constexpr guint kEndBoundSeconds = 5;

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
        dialog->Close(true);
        if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    }

protected:
    int Enter(wxDialog* dialog) override {
        if (g_quitSignal || g_displayLost) return wxID_CANCEL;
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
        ForEachToplevel([](GtkWidget* window) {
            if (GTK_IS_DIALOG(window) && gtk_window_get_modal(GTK_WINDOW(window)) &&
                gtk_widget_get_visible(window))
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        });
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
    if (!g_quitSignal) return;
    std::fflush(nullptr);
    std::signal(g_quitSignal, SIG_DFL);
    std::raise(g_quitSignal);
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
    if (!g_quitSignal) {
        g_quitSignal = GPOINTER_TO_INT(signal);
        g_timeout_add_seconds(kEndBoundSeconds, EndUnfinished, nullptr);
    }
    Hook().EndInnermost();
    return G_SOURCE_CONTINUE;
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
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, OnQuitSignal, GINT_TO_POINTER(signal));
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
