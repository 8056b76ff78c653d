// Quit signals through the event loop: GLib's signal source runs the close
// on the loop's thread, and a modal dialog hook knows which dialogs are open
// and keeps new ones from opening once the program is ending.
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

namespace platform::ui {
namespace {

// The signal that asked the program to end; 0 while none has. Read and
// written on the event loop's thread and at exit only.
int g_quitSignal = 0;

class QuitHook : public wxModalDialogHook {
public:
    void SetEnd(std::function<void()> end) { m_end = std::move(end); }

    void EndInnermost() {
        if (m_open.empty()) {
            EndProgram();
            return;
        }
        wxDialog* dialog = m_open.back();
        dialog->Close(true);
        if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    }

protected:
    int Enter(wxDialog* dialog) override {
        if (g_quitSignal) return wxID_CANCEL;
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
        // A loop of the toolkit's own (the print dialog's) runs on the main
        // window's stack: its dialog is cancelled, and the window goes once
        // the loop has returned.
        if (g_main_depth() > 1) {
            CancelToolkitDialogs();
            g_timeout_add(100, EndLater, nullptr);
            return;
        }
        const std::function<void()> end = std::move(m_end);
        m_end = nullptr;
        end();
    }

    static gboolean EndLater(gpointer);

    // The toolkit's own modal dialogs, which the hook does not see.
    static void CancelToolkitDialogs() {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
            GtkWidget* window = GTK_WIDGET(item->data);
            if (GTK_IS_DIALOG(window) && gtk_window_get_modal(GTK_WINDOW(window)) &&
                gtk_widget_get_visible(window))
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
        g_list_free(windows);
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

gboolean OnQuitSignal(gpointer signal) {
    if (!g_quitSignal) g_quitSignal = GPOINTER_TO_INT(signal);
    Hook().EndInnermost();
    return G_SOURCE_CONTINUE;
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

XIOErrorHandler g_toolkitDisplayLost = nullptr;

// Xlib's call once the connection is broken; the toolkit's handler, called
// after, ends the process.
int OnDisplayLost(Display* display) {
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
