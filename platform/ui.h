// What the wx windows need of the machine: CP932 text to and from wxString,
// Windows colour values, fonts by face name, pictures in a theme's colour,
// the one message box, a new top-level window's first show, the keyboard and
// the user's presses.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui_answers.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class wxBitmap;
class wxDC;
class wxSize;
class wxMenuBar;
class wxTopLevelWindow;
class wxWindow;

namespace platform::ui {

// CP932 to wxString; bytes that are not CP932 show as U+FFFD.
wxString ToWx(std::string_view cp932);
// wxString to CP932; characters without a CP932 form become '?'.
std::string FromWx(const wxString& text);
// wxString to CP932, or nothing when a character has no CP932 form (for
// names, where a '?' in place of a character would make another name).
std::optional<std::string> FromWxExact(const wxString& text);

// COLORREF values are 0x00BBGGRR ints, as the settings keep them.
wxColour ColourFromRef(int colorref);
int ColourToRef(const wxColour& colour);

// The face the machine will draw for a face name: the name itself when it is
// installed, else the installed Japanese Gothic that fontconfig prefers.
std::string ResolveFace(std::string_view cp932Face);
// A font of the face (CP932, cut to 31 bytes) in tenths of a point.
wxFont MakeFont(std::string_view cp932Face, int tenthsOfPoint, bool bold = false,
                bool italic = false);

// A small picture of `size` that `draw` draws in black on white, shown in
// `colour` with what the drawing covers of each pixel as its opacity, so
// that it reads on whatever it is drawn on, a light or a dark theme.
wxBitmap TintedPicture(const wxSize& size, const wxColour& colour,
                       const std::function<void(wxDC&)>& draw);

// The least width of a top-level window whose title bar shows the caption
// whole: the text in the bold title font and the title bar's buttons.
int CaptionWidth(const wxWindow& window, const wxString& caption);

// The answering hook gets the CP932 text, caption and buttons; tests set it to
// capture boxes and answer them. An empty function restores the real box.
using MessageBoxHook =
    std::function<int(const std::string& text, const std::string& caption, int buttons)>;
void SetMessageBoxHook(MessageBoxHook hook);

// A modal box over the owner (may be null); the answer is a MessageAnswer.
// Its buttons read はい/いいえ, OK/キャンセル in any locale. It keeps inside
// its screen's work area: a long text wraps between phrases, and a text
// taller than the work area scrolls above the buttons.
int MessageBox(wxWindow* owner, std::string_view text, std::string_view caption,
               int buttons = kButtonsOk);

// The toolkit's file dialog over `parent`; `filter` is wx's "label|pattern"
// list in CP932. Nothing when cancelled; an empty path when the chosen one
// has no CP932 form (no file could be named by it). In a save dialog a name
// typed without an extension gets `saveExtension`, as Windows' does.
enum class FileDialogMode { Open, Save };
std::optional<std::string> ChooseFile(wxWindow* parent, FileDialogMode mode,
                                      std::string_view filter, std::string_view initialName = {},
                                      std::string_view saveExtension = {});

// GTK's and wx's own texts (dialogs, calendar, stock buttons) in the
// desktop's language, numbers still in the C form; called once as a program
// starts, before its first window.
void UseDesktopLanguage();

// Before a new top-level window is first shown: its toolkit window is made at
// the window's size. Left to itself, wx makes it 2 pixels wide while it waits
// for the window manager's frame sizes; GTK then lays the menu bar out in
// those 2 pixels, and may later shrink the window to its least size.
void PrepareFirstShow(wxTopLevelWindow* window);

// Calls `done` once the window manager has had its chance to maximize the
// window, unless the window goes first: as the X server maps the window when
// no window manager runs or the one that runs offers no maximized state, and
// 2 seconds later under one that offers it (it may not grant it all the same).
void OnceMaximizeHadItsChance(wxTopLevelWindow* window, std::function<void()> done);

// Calls `known` each time the window manager tells the sizes of the frame it
// puts around the window (_NET_FRAME_EXTENTS), once wx has taken them in: one
// that tells them only after the window is shown (a busy one) makes wx add
// them to a window already placed.
void OnFrameExtents(wxTopLevelWindow* window, std::function<void()> known);

// Whether the window manager has put the window's state to maximized, as the
// X server holds it now: a window manager may move and size the window on its
// way there before GTK hears of the state.
bool MaximizedByWindowManager(wxTopLevelWindow* window);

// Shows a hidden window without giving it the keyboard: it asks the window
// manager not to focus it as it maps (EWMH's user time of 0, which wx's
// ShowWithoutActivating sets), and says it takes no keyboard until the window
// manager has mapped it (ICCCM's input hint), which is all that window
// managers that focus every window they map and read no EWMH hints heed.
// Once mapped, the user may give it the keyboard as to any window.
void ShowWithoutKeyboard(wxTopLevelWindow* window);

// Keeps a window that floats on its owner (its parent) above it: tells the
// window manager the owner again and brings the window to the top without
// giving it the focus (wx's Raise presents the window, and the window
// manager then moves the keyboard to it). For once the owner is mapped.
void KeepAboveOwner(wxTopLevelWindow* window);

// KeepAboveOwner for every shown window the owner has, and last for a modal
// one among them, which also gets the keyboard: a window manager that took a
// box in before its owner (one that started with the program) stacks it
// under the owner until told again, and the program looks frozen.
void KeepOwnedWindowsAbove(wxWindow* owner);

// Whether the mouse pointer lies over the window itself now, as the X server
// stacks the windows: not when it is off the window, over one of its
// children or over another window in front of it.
bool IsPointerOver(const wxWindow& window);

// GTK opens a menu of the menu bar only once it holds the pointer and the
// keyboard; while another program holds them (a busy window manager holds a
// click until it has looked at it) it drops the menu, asked for by its Alt
// key, F10 or a click, but leaves the bar active and unseen, taking the next
// click and keys. The bar is let go at once instead, without a complaint from
// GTK on the first menu of a start either: the key can simply be pressed again.
void LetGoOfMenuBarWithoutMenu(wxMenuBar* bar);

// The window's controls are reached by the mouse alone: Tab, Shift+Tab,
// Ctrl+Tab and the arrows that no control takes leave the focus where it is.
void NoKeyboardNavigation(wxTopLevelWindow* window);

// Gives `keyboard` the keyboard once the window manager has taken `shown` in,
// and again whenever the window manager moves it elsewhere before the two
// have kept still for a moment: a window manager activates the windows it
// takes in when it pleases, and one that starts after the program takes in
// windows the program showed long before. Ends as soon as a modal box of the
// program has the keyboard, or another program's window the user went to
// (the keyboard left a window of ours that was still shown; a window the
// window manager picks itself after one of ours closed is no such choice),
// a few seconds after the window manager took `shown` in, and with either
// window; without a window manager it waits for one for a minute.
void GiveKeyboardOnceManaged(wxTopLevelWindow* shown, wxTopLevelWindow* keyboard);

// Calls `onPress` whenever the user presses a mouse button or a key in any of
// the program's windows, before the window takes it, for the life of the
// object. Menus and toolbar buttons included, of whose presses wx hears nothing.
class PressWatch {
public:
    explicit PressWatch(std::function<void()> onPress);
    ~PressWatch();
    PressWatch(const PressWatch&) = delete;
    PressWatch& operator=(const PressWatch&) = delete;

private:
    std::function<void()> m_onPress;
    unsigned long m_buttonHook = 0;
    unsigned long m_keyHook = 0;
};

} // namespace platform::ui
