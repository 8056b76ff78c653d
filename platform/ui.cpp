// The wx side of the platform layer: text, colour, font and message-box
// conversions, kept here so that no other code converts CP932 for wx itself,
// and the GTK and X details of a top-level window's showing and keyboard and
// of the user's presses.
#include "platform/ui.h"

#include "platform/text.h"

#include <algorithm>
#include <clocale>
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/timer.h>
#include <wx/translation.h>
#include <wx/weakref.h>
// After wx: Xlib's macros (None, Status) would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

namespace platform::ui {

wxString ToWx(std::string_view cp932) {
    bool ascii = true;
    for (unsigned char c : cp932)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    // Most chart texts are numbers and dates: skip the converter for them.
    if (ascii) return wxString::FromAscii(cp932.data(), cp932.size());
    const std::string utf8 = text::Cp932ToUtf8Lossy(cp932);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return text::Utf8ToCp932Lossy(std::string_view(utf8.data(), utf8.length()));
}

std::optional<std::string> FromWxExact(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return text::Utf8ToCp932(std::string_view(utf8.data(), utf8.length()));
}

wxColour ColourFromRef(int colorref) {
    const unsigned v = static_cast<unsigned>(colorref);
    return wxColour(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int ColourToRef(const wxColour& colour) {
    return colour.Red() | colour.Green() << 8 | colour.Blue() << 16;
}

namespace {

bool IsInstalledFamily(const std::string& utf8Family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

std::string JapaneseGothicFamily() {
    std::string family;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) return family;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// Faces are resolved once each: fontconfig look-ups cost far more than a paint
// may spend.
std::string ResolveUtf8Face(const std::string& utf8Face) {
    static std::mutex lock;
    static std::map<std::string, std::string> resolved;
    std::lock_guard<std::mutex> guard(lock);
    auto it = resolved.find(utf8Face);
    if (it != resolved.end()) return it->second;
    std::string face =
        !utf8Face.empty() && IsInstalledFamily(utf8Face) ? utf8Face : JapaneseGothicFamily();
    resolved.emplace(utf8Face, face);
    return face;
}

// At most 31 bytes, never ending in the first half of a double-byte character.
std::string_view CutFace(std::string_view face) {
    if (face.size() <= 31) return face;
    size_t end = 0;
    while (end < face.size()) {
        const size_t next = end + (text::IsLeadByte(face[end]) ? 2 : 1);
        if (next > 31) break;
        end = next;
    }
    return face.substr(0, end);
}

std::string InstalledUtf8Face(std::string_view cp932Face) {
    return ResolveUtf8Face(text::Cp932ToUtf8Lossy(CutFace(cp932Face)));
}

// The one message box. Its buttons are named in Japanese whatever the
// locale (the toolkit's stock labels follow the locale, English under C),
// and it is as wide as its caption, which the window manager would cut.
class QuestionBox : public wxGenericMessageDialog {
public:
    QuestionBox(wxWindow* owner, const wxString& text, const wxString& caption, long style)
        : wxGenericMessageDialog(owner, text, caption, style) {
        SetYesNoLabels(ToWx("はい"), ToWx("いいえ"));
        SetOKCancelLabels(ToWx("OK"), ToWx("キャンセル"));
    }

    // The base makes its controls here; the width is set once they exist.
    int ShowModal() override {
        DoCreateMsgdialog();
        const int width = CaptionWidth(*this, GetTitle());
        if (GetSize().x < width) {
            SetSize(width, -1);
            Centre();
        }
        // A window manager that starts after the box leaves it without the
        // keyboard, and the box's keys go nowhere.
        GiveKeyboardOnceManaged(this, this);
        return wxDialog::ShowModal();
    }
};

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

} // namespace

std::string ResolveFace(std::string_view cp932Face) {
    return text::Utf8ToCp932Lossy(InstalledUtf8Face(cp932Face));
}

wxFont MakeFont(std::string_view cp932Face, int tenthsOfPoint, bool bold, bool italic) {
    const std::string face = InstalledUtf8Face(cp932Face);
    wxFontInfo info(tenthsOfPoint > 0 ? tenthsOfPoint / 10.0 : 10.0);
    if (!face.empty()) info.FaceName(wxString::FromUTF8(face.c_str()));
    return wxFont(info.Bold(bold).Italic(italic));
}

wxBitmap TintedPicture(const wxSize& size, const wxColour& colour,
                       const std::function<void(wxDC&)>& draw) {
    wxBitmap coverage(size, 24);
    {
        wxMemoryDC dc(coverage);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetTextForeground(*wxBLACK);
        draw(dc);
    }
    // How dark a pixel came out is how much of it the drawing covers.
    wxImage image = coverage.ConvertToImage();
    image.InitAlpha();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int white = (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3;
            image.SetAlpha(x, y, static_cast<unsigned char>(255 - white));
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
        }
    return wxBitmap(image);
}

int CaptionWidth(const wxWindow& window, const wxString& caption) {
    // Title bars draw their text bold beside an icon and three buttons.
    const wxFont title = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    int width = 0;
    int height = 0;
    window.GetTextExtent(caption, &width, &height, nullptr, nullptr, &title);
    return width + window.FromDIP(120);
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

int MessageBox(wxWindow* owner, std::string_view text, std::string_view caption, int buttons) {
    if (Hook()) return Hook()(std::string(text), std::string(caption), buttons);
    long style = wxOK;
    if (buttons == kButtonsYesNo) style = wxYES_NO;
    if (buttons == kButtonsOkCancel) style = wxOK | wxCANCEL;
    QuestionBox box(owner, ToWx(text), ToWx(caption), style);
    switch (box.ShowModal()) {
    case wxID_YES:
        return kAnswerYes;
    case wxID_NO:
        return kAnswerNo;
    case wxID_CANCEL:
        return kAnswerCancel;
    default:
        return kAnswerOk;
    }
}

std::optional<std::string> ChooseFile(wxWindow* parent, FileDialogMode mode,
                                      std::string_view filter, std::string_view initialName,
                                      std::string_view saveExtension) {
    const bool save = mode == FileDialogMode::Save;
    wxFileDialog dialog(parent, ToWx(save ? "名前を付けて保存" : "開く"), wxString(),
                        ToWx(initialName), ToWx(filter),
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxFileName name(dialog.GetPath());
    if (save && !saveExtension.empty() && !name.HasExt()) name.SetExt(ToWx(saveExtension));
    return FromWxExact(name.GetFullPath()).value_or(std::string());
}

void UseDesktopLanguage() {
    // wx keeps GTK from taking the desktop's locale at start, and GTK's own
    // texts (the calendar, the file, colour, font and print dialogs) follow
    // it. Numbers keep the C form every file and text is written in.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_DEFAULT);
    translations->AddStdCatalog();
    wxTranslations::Set(translations);
}

void PrepareFirstShow(wxTopLevelWindow* window) {
    GtkWidget* widget = window->GetHandle();
    if (!widget || gtk_widget_get_realized(widget)) return;
    // The size GTK is asked for: the window's without the frame that the
    // window manager adds.
    int width = 0;
    int height = 0;
    window->GTKDoGetSize(&width, &height);
    // wx keeps an allocation that is not GTK's 1x1 default, and GTK realizes
    // the window at it without laying out the children at another.
    GtkAllocation allocation{0, 0, std::max(width, 1), std::max(height, 1)};
    gtk_widget_set_allocation(widget, &allocation);
}

namespace {

unsigned long XidOf(wxTopLevelWindow* window) {
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    return gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_window_get_xid(gdk) : 0;
}

// The 32-bit values of a window's property of that type (windows, atoms);
// none when the window is gone.
std::vector<unsigned long> PropertyOf(GdkDisplay* display, unsigned long of, const char* property,
                                      Atom type) {
    Atom held = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);
    const int result = XGetWindowProperty(
        GDK_DISPLAY_XDISPLAY(display), of, gdk_x11_get_xatom_by_name_for_display(display, property),
        0, 4096, False, type, &held, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    std::vector<unsigned long> values;
    if (result == Success && data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data) XFree(data);
    return values;
}

std::vector<unsigned long> WindowsOf(GdkDisplay* display, unsigned long of, const char* property) {
    return PropertyOf(display, of, property, XA_WINDOW);
}

// A wait for a window manager's maximize, while its window lives.
struct MaximizeWait {
    wxWeakRef<wxTopLevelWindow> window;
    std::function<void()> done;
    gulong mapHandler = 0;

    static constexpr guint kBound = 2000;

    void Done() const {
        if (window && !window->IsBeingDeleted()) done();
    }
    static void Delete(gpointer wait, GClosure*) { delete static_cast<MaximizeWait*>(wait); }

    static gboolean OnMap(GtkWidget* widget, GdkEvent*, gpointer data) {
        const auto* wait = static_cast<MaximizeWait*>(data);
        GdkScreen* screen = gtk_widget_get_screen(widget);
        const bool offered =
            gdk_x11_screen_supports_net_wm_hint(
                screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT")) &&
            gdk_x11_screen_supports_net_wm_hint(
                screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_HORZ"));
        if (offered)
            g_timeout_add_full(
                G_PRIORITY_DEFAULT, kBound,
                +[](gpointer later) {
                    static_cast<const MaximizeWait*>(later)->Done();
                    return G_SOURCE_REMOVE;
                },
                new MaximizeWait{wait->window, wait->done},
                +[](gpointer later) { delete static_cast<MaximizeWait*>(later); });
        else
            wait->Done();
        // Once: a window shown again is the user's. Deletes the wait.
        g_signal_handler_disconnect(widget, wait->mapHandler);
        return FALSE;
    }
};

} // namespace

void OnceMaximizeHadItsChance(wxTopLevelWindow* window, std::function<void()> done) {
    auto* wait = new MaximizeWait{window, std::move(done)};
    // GTK tells of the X server's map, which a window manager does when it
    // takes the window in; the wait goes with the window if that never comes.
    wait->mapHandler =
        g_signal_connect_data(window->GetHandle(), "map-event", G_CALLBACK(MaximizeWait::OnMap),
                              wait, MaximizeWait::Delete, GConnectFlags(0));
}

bool MaximizedByWindowManager(wxTopLevelWindow* window) {
    const unsigned long xid = XidOf(window);
    GdkDisplay* display = gdk_display_get_default();
    if (!xid || !display) return false;
    const std::vector<unsigned long> states = PropertyOf(display, xid, "_NET_WM_STATE", XA_ATOM);
    return std::any_of(states.begin(), states.end(), [display](unsigned long state) {
        return state ==
                   gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_VERT") ||
               state ==
                   gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
    });
}

namespace {

// The window manager has mapped the window, reading its input hint as it
// did: the window takes the keyboard again, after the events that came with
// the map (a WM_TAKE_FOCUS the manager sends every window it maps) are
// read, as GTK reads events before idle work.
gboolean AcceptKeyboardOnceMapped(GtkWidget* widget, GdkEvent*, gpointer) {
    if (gtk_window_get_accept_focus(GTK_WINDOW(widget))) return FALSE;
    gdk_display_sync(gtk_widget_get_display(widget));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer data) -> gboolean {
            // Hidden meanwhile, it waits for its next map.
            if (gtk_widget_get_mapped(GTK_WIDGET(data)))
                gtk_window_set_accept_focus(GTK_WINDOW(data), TRUE);
            return G_SOURCE_REMOVE;
        },
        g_object_ref(widget), g_object_unref);
    return FALSE;
}

} // namespace

void ShowWithoutKeyboard(wxTopLevelWindow* window) {
    GtkWidget* widget = window->GetHandle();
    if (!widget || window->IsShown()) return;
    static const char kWatched[] = "tessaro-keyboard-once-mapped";
    if (!g_object_get_data(G_OBJECT(widget), kWatched)) {
        g_signal_connect(widget, "map-event", G_CALLBACK(AcceptKeyboardOnceMapped), nullptr);
        g_object_set_data(G_OBJECT(widget), kWatched, widget);
    }
    gtk_window_set_accept_focus(GTK_WINDOW(widget), FALSE);
    window->ShowWithoutActivating();
}

void KeepAboveOwner(wxTopLevelWindow* window) {
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk) return;
    wxWindow* owner = window->GetParent();
    GtkWidget* ownerWidget = owner ? gtk_widget_get_toplevel(owner->GetHandle()) : nullptr;
    // The owner said again: a window manager that took this window in before
    // its owner found no owner then and stacks the two apart until told.
    if (GdkWindow* ownerGdk = ownerWidget ? gtk_widget_get_window(ownerWidget) : nullptr)
        gdk_window_set_transient_for(gdk, ownerGdk);
    gdk_window_raise(gdk);
}

void KeepOwnedWindowsAbove(wxWindow* owner) {
    wxTopLevelWindow* modal = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* owned = dynamic_cast<wxTopLevelWindow*>(window);
        if (!owned || owned->GetParent() != owner || !owned->IsShown() || owned->IsBeingDeleted())
            continue;
        const auto* dialog = dynamic_cast<const wxDialog*>(owned);
        if (dialog && dialog->IsModal())
            modal = owned;
        else
            KeepAboveOwner(owned);
    }
    if (!modal) return;
    KeepAboveOwner(modal);
    modal->Raise();
}

namespace {

// What the running window manager says: whether it manages the window, and
// the window it gave the keyboard (0 for none). A window manager that died
// leaves its root properties behind: its check window must name itself.
struct ManagerView {
    bool managed = false;
    unsigned long active = 0;
};

ManagerView ViewOf(unsigned long xid) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return {};
    const unsigned long root = DefaultRootWindow(GDK_DISPLAY_XDISPLAY(display));
    const std::vector<unsigned long> check = WindowsOf(display, root, "_NET_SUPPORTING_WM_CHECK");
    if (check.size() != 1 || WindowsOf(display, check[0], "_NET_SUPPORTING_WM_CHECK") != check)
        return {};
    const std::vector<unsigned long> clients = WindowsOf(display, root, "_NET_CLIENT_LIST");
    const std::vector<unsigned long> active = WindowsOf(display, root, "_NET_ACTIVE_WINDOW");
    return {std::find(clients.begin(), clients.end(), xid) != clients.end(),
            active.empty() ? 0 : active[0]};
}

// The widget of a window of this program; none for another program's
// window or one of ours that is gone.
GtkWidget* OwnWidget(GdkDisplay* display, unsigned long xid) {
    GdkWindow* own = xid ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
    gpointer widget = nullptr;
    if (own) gdk_window_get_user_data(own, &widget);
    return widget && GTK_IS_WIDGET(widget) ? GTK_WIDGET(widget) : nullptr;
}

// How the keyboard last left this program, read off the X server's focus
// events to its windows in the order the server sent them. Left from a
// window of ours that was still shown, the user took it (or a program the
// user started); left from one we had just hidden or destroyed, the window
// manager chose the next window itself, often another program's. That
// second case is no choice of the user's: a hand-over after a job must take
// the keyboard back.
class KeyboardTrail {
public:
    enum class Where { Never, Here, LeftWithClosedWindow, TakenAway };

    // Watches from the first call on.
    static KeyboardTrail& Get() {
        static KeyboardTrail trail;
        return trail;
    }
    Where Now() const { return m_where; }

private:
    KeyboardTrail() : m_display(gdk_display_get_default()) {
        if (!m_display || !GDK_IS_X11_DISPLAY(m_display)) return;
        Display* x = GDK_DISPLAY_XDISPLAY(m_display);
        m_root = DefaultRootWindow(x);
        int event = 0;
        int error = 0;
        if (!XQueryExtension(x, "XInputExtension", &m_input, &event, &error)) m_input = -1;
        gdk_window_add_filter(nullptr, &KeyboardTrail::Filter, this);
        // Until the next focus event, the window manager's word.
        const unsigned long active = ViewOf(0).active;
        if (OwnWidget(m_display, active)) {
            m_where = Where::Here;
            m_focused = active;
        } else if (active) {
            m_where = Where::TakenAway;
        }
    }

    // GDK reads focus through XInput 2 where the server has it, else as
    // core events; either way each event names one of our windows.
    static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
        auto* trail = static_cast<KeyboardTrail*>(data);
        const auto* event = static_cast<const XEvent*>(xevent);
        if (event->type == FocusIn || event->type == FocusOut) {
            trail->Focus(event->type == FocusIn, event->xfocus.window, event->xfocus.mode,
                         event->xfocus.detail);
        } else if (event->type == GenericEvent && event->xcookie.extension == trail->m_input &&
                   event->xcookie.data &&
                   (event->xcookie.evtype == XI_FocusIn || event->xcookie.evtype == XI_FocusOut)) {
            const auto* focus = static_cast<const XIFocusInEvent*>(event->xcookie.data);
            trail->Focus(event->xcookie.evtype == XI_FocusIn, focus->event, focus->mode,
                         focus->detail);
        } else if (event->type == UnmapNotify && event->xunmap.window == trail->m_focused) {
            // Hidden or destroyed by this program; the window manager unmaps
            // a window it minimizes, which is the user's move.
            GtkWidget* widget = OwnWidget(trail->m_display, trail->m_focused);
            trail->m_focusedClosed = !widget || !gtk_widget_get_visible(widget);
        }
        return GDK_FILTER_CONTINUE;
    }

    void Focus(bool in, unsigned long window, int mode, int detail) {
        // Grabs (menus, the window manager's own keys) lend the keyboard and
        // give it back; the pointer's focus follows the mouse, not the user's
        // choice; focus moving into a child stays in the window.
        if (window == m_root || mode == NotifyGrab || mode == NotifyUngrab ||
            mode == XINotifyPassiveGrab || mode == XINotifyPassiveUngrab ||
            detail == NotifyPointer || detail == NotifyPointerRoot || detail == NotifyDetailNone)
            return;
        if (in) {
            m_where = Where::Here;
            m_focused = ToplevelOf(window);
            m_focusedClosed = false;
        } else if (detail != NotifyInferior) {
            m_where = m_focusedClosed ? Where::LeftWithClosedWindow : Where::TakenAway;
        }
    }

    // The toplevel that GDK's focus child or the window itself belongs to.
    unsigned long ToplevelOf(unsigned long window) const {
        GdkWindow* own = gdk_x11_window_lookup_for_display(m_display, window);
        return own ? gdk_x11_window_get_xid(gdk_window_get_toplevel(own)) : window;
    }

    GdkDisplay* m_display;
    unsigned long m_root = 0;
    int m_input = -1;
    unsigned long m_focused = 0;
    bool m_focusedClosed = false;
    Where m_where = Where::Never;
};

// What a hand-over does while `active` has the keyboard. It gives way to a
// modal window of this program (a box over the owner) and to another
// program's window the user went to. A window of this program that is
// hidden or gone, which the window manager may still name for a moment, is
// neither: the server answers after the requests that unmapped it.
enum class Turn { Ask, Wait, GiveWay };

Turn TurnFor(unsigned long active) {
    GdkDisplay* display = gdk_display_get_default();
    if (!active || !display || !GDK_IS_X11_DISPLAY(display)) return Turn::Ask;
    if (gdk_x11_window_lookup_for_display(display, active)) {
        GtkWidget* widget = OwnWidget(display, active);
        return widget && GTK_IS_WINDOW(widget) && gtk_widget_get_mapped(widget) &&
                       gtk_window_get_modal(GTK_WINDOW(widget))
                   ? Turn::GiveWay
                   : Turn::Ask;
    }
    XWindowAttributes attributes;
    gdk_x11_display_error_trap_push(display);
    const int status = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), active, &attributes);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (!status || attributes.map_state != IsViewable) return Turn::Ask;
    switch (KeyboardTrail::Get().Now()) {
    case KeyboardTrail::Where::TakenAway:
        return Turn::GiveWay;
    case KeyboardTrail::Where::Here:
        // The events of the move are not read yet.
        return Turn::Wait;
    default:
        return Turn::Ask;
    }
}

class KeyboardHandOver : public wxTimer {
public:
    KeyboardHandOver(wxTopLevelWindow* shown, wxTopLevelWindow* keyboard)
        : m_shown(shown), m_keyboard(keyboard) {
        Start(kTick);
    }

    void Notify() override {
        if (!m_shown || !m_keyboard || m_shown->IsBeingDeleted() || m_keyboard->IsBeingDeleted() ||
            ++m_ticks > kWaitTicks) {
            End();
            return;
        }
        const ManagerView view = ViewOf(XidOf(m_shown));
        const unsigned long keyboard = XidOf(m_keyboard);
        if (!view.managed || !keyboard) return;
        if (!m_managedAt) m_managedAt = m_ticks;
        if (view.active == keyboard) {
            if (++m_still >= kStillTicks) End();
            return;
        }
        m_still = 0;
        // The window manager activates a window soon after it takes it in;
        // a later move of the keyboard is the user's, or a box's.
        const Turn turn = TurnFor(view.active);
        if (m_ticks - m_managedAt > kSettleTicks || turn == Turn::GiveWay) {
            End();
            return;
        }
        if (turn == Turn::Wait) return;
        // Asked again now and then, not on every tick: the answer comes
        // through the window manager.
        if (m_askedAt && m_ticks - m_askedAt < kAskAgainTicks) return;
        m_askedAt = m_ticks;
        GtkWidget* widget = m_keyboard->GetHandle();
        gtk_window_present_with_time(GTK_WINDOW(widget),
                                     gdk_x11_get_server_time(gtk_widget_get_window(widget)));
    }

private:
    void End() {
        Stop();
        wxTheApp->CallAfter([this] { delete this; });
    }

    static constexpr int kTick = 100;
    static constexpr int kStillTicks = 5;
    static constexpr int kAskAgainTicks = 5;
    static constexpr int kSettleTicks = 50;
    static constexpr int kWaitTicks = 600;
    wxWeakRef<wxTopLevelWindow> m_shown;
    wxWeakRef<wxTopLevelWindow> m_keyboard;
    int m_ticks = 0;
    int m_managedAt = 0;
    int m_still = 0;
    int m_askedAt = 0;
};

} // namespace

bool IsPointerOver(const wxWindow& window) {
    GdkWindow* own = window.GTKGetDrawingWindow();
    if (!own || !gdk_window_is_viewable(own)) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(own));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    return pointer && gdk_device_get_window_at_position(pointer, nullptr, nullptr) == own;
}

namespace {

// Whether the item has a menu that GTK did not show.
bool MenuNotShown(GtkWidget* item) {
    GtkWidget* menu = item ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr;
    return menu && !gtk_widget_get_mapped(gtk_widget_get_toplevel(menu));
}

gboolean LetGoUnlessShown(gpointer shell) {
    if (MenuNotShown(gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(shell))))
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(shell));
    return G_SOURCE_REMOVE;
}

void OnItemSelected(GtkMenuItem* item, gpointer) {
    if (!MenuNotShown(GTK_WIDGET(item))) return;
    // Once GTK has done with the key or click that asked: it may try the
    // popup again and select in the menu before it returns.
    g_idle_add_full(G_PRIORITY_HIGH, LetGoUnlessShown,
                    g_object_ref(gtk_widget_get_parent(GTK_WIDGET(item))), g_object_unref);
}

} // namespace

void LetGoOfMenuBarWithoutMenu(wxMenuBar* bar) {
    GtkWidget* shell = bar ? bar->GetHandle() : nullptr;
    if (shell && !GTK_IS_MENU_BAR(shell) && GTK_IS_BIN(shell))
        shell = gtk_bin_get_child(GTK_BIN(shell)); // a dockable bar's box
    if (!shell || !GTK_IS_MENU_BAR(shell)) return;
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* at = items; at; at = at->next) {
        if (!GTK_IS_MENU_ITEM(at->data)) continue;
        // A menu whose popup failed still takes GTK's grab as its item is
        // selected, which needs the window of the menu's popup: made here as
        // by the menu's first showing.
        if (GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(at->data)))
            gtk_widget_realize(gtk_widget_get_toplevel(menu));
        // The bar selects an item to show its menu on every way of asking:
        // its Alt key, F10 and a click. After GTK's own handler, which shows
        // the menu or drops it.
        g_signal_connect_after(at->data, "select", G_CALLBACK(OnItemSelected), nullptr);
    }
    g_list_free(items);
}

void NoKeyboardNavigation(wxTopLevelWindow* window) {
    // GTK's key bindings of a window move the focus through this signal.
    g_signal_connect(window->GetHandle(), "move-focus",
                     G_CALLBACK(+[](GtkWidget* widget, GtkDirectionType, gpointer) {
                         g_signal_stop_emission_by_name(widget, "move-focus");
                     }),
                     nullptr);
    // Some of wx's own controls (a combo's field) move it themselves on Tab.
    window->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_TAB) event.Skip();
    });
}

void GiveKeyboardOnceManaged(wxTopLevelWindow* shown, wxTopLevelWindow* keyboard) {
    // From now on, where the keyboard goes is known when a hand-over asks.
    KeyboardTrail::Get();
    if (shown && keyboard) new KeyboardHandOver(shown, keyboard);
}

namespace {

gboolean OnPressEmission(GSignalInvocationHint*, guint, const GValue*, gpointer onPress) {
    (*static_cast<const std::function<void()>*>(onPress))();
    return TRUE; // stays hooked
}

// The signal every widget emits as a press reaches it.
guint PressSignal(const char* name) {
    return g_signal_lookup(name, GTK_TYPE_WIDGET);
}

} // namespace

PressWatch::PressWatch(std::function<void()> onPress) : m_onPress(std::move(onPress)) {
    m_buttonHook = g_signal_add_emission_hook(PressSignal("button-press-event"), 0, OnPressEmission,
                                              &m_onPress, nullptr);
    m_keyHook = g_signal_add_emission_hook(PressSignal("key-press-event"), 0, OnPressEmission,
                                           &m_onPress, nullptr);
}

PressWatch::~PressWatch() {
    g_signal_remove_emission_hook(PressSignal("button-press-event"), m_buttonHook);
    g_signal_remove_emission_hook(PressSignal("key-press-event"), m_keyHook);
}

} // namespace platform::ui
