// A name typed into the tree's name box and never confirmed, when the user
// closes the program under a window manager: by its menu, by Alt+F4, or by
// the window manager's own close request. The name is kept as a confirmed
// one would be, or, when refused, the bookmark keeps its name quietly.
#include "WindowManager.h"

#include "core/FilePath.h"
#include "navigation/BrandTreeView.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <wx/textctrl.h>

namespace {

enum class CloseBy { kMenu, kAltF4, kWindowManager };

struct CloseCase {
    const char* name;
    CloseBy by;
    const char* typed;
    // The new bookmark's name in its row and file after the close.
    const char* kept;
};

const CloseCase kCloseCases[] = {
    {"MenuExit", CloseBy::kMenu, "dividend", "dividend"},
    {"AltF4", CloseBy::kAltF4, "dividend", "dividend"},
    {"WindowManagerClose", CloseBy::kWindowManager, "dividend", "dividend"},
    // Another bookmark's name: the new one keeps its proposed name.
    {"RefusedName", CloseBy::kWindowManager, "held", "新規お気に入り"},
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

// What a task bar, or the close button of the window's frame, asks the
// window manager for; it then asks the program to close the window.
void RequestClose(wxWindow* window) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = XidOf(window);
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a user's tool
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

class TypedNameAtCloseTest : public ManagedStartupFixture,
                             public ::testing::WithParamInterface<CloseCase> {
protected:
    void SetUp() override {
        ManagedStartupFixture::SetUp();
        settings.GetList("Bookmark").AddRow(CVariant("held"), 2);
    }
};

TEST_P(TypedNameAtCloseTest, TheTypedNameIsKeptAsIfConfirmed) {
    const CloseCase& c = GetParam();
    bool menuOpen = false;
    const auto nameBox = [](CMainFrame& frame) -> wxTextCtrl* {
        wxTextCtrl* edit = frame.GetTreeView()->GetEditControl();
        return edit && gtk_widget_get_mapped(edit->GetHandle()) && wxWindow::FindFocus() == edit
                   ? edit
                   : nullptr;
    };
    std::vector<Step> steps{
        {[this](CMainFrame& f) { return AutoCheckDone(f); },
         [&menuOpen](CMainFrame& frame) {
             frame.Bind(wxEVT_MENU_OPEN, [&menuOpen](wxMenuEvent& event) {
                 menuOpen = true;
                 event.Skip();
             });
             Activate(&frame);
         }},
        {[](CMainFrame& frame) { return frame.IsActive(); },
         [](CMainFrame& frame) { ClickMenuItem(frame, kCmdNewBookmark); }},
        {[&](CMainFrame& frame) { return nameBox(frame) != nullptr; },
         [&c](CMainFrame&) { CommandOutput(std::string("xdotool key ctrl+a type ") + c.typed); }},
        {[&](CMainFrame& frame) {
             wxTextCtrl* edit = nameBox(frame);
             return edit && platform::ui::FromWx(edit->GetValue()) == c.typed;
         },
         [&c](CMainFrame& frame) {
             switch (c.by) {
             case CloseBy::kMenu:
                 CommandOutput("xdotool key alt+f");
                 break;
             case CloseBy::kAltF4:
                 CommandOutput("xdotool key alt+F4");
                 break;
             case CloseBy::kWindowManager:
                 RequestClose(&frame);
                 break;
             }
         }},
    };
    if (c.by == CloseBy::kMenu)
        steps.push_back({[&menuOpen](CMainFrame&) { return menuOpen; },
                         [](CMainFrame&) { CommandOutput("xdotool key x"); }});
    // The program ends by itself; the fixture's own close would come after
    // this step, which never becomes ready.
    steps.push_back({[](CMainFrame&) { return false; }, nullptr});
    ASSERT_EQ(Run(steps), 1);

    CSettingsDocument written;
    ASSERT_TRUE(written.Load(userFolder + "/Tessaro.ini"));
    std::vector<String> rows;
    for (const CCsvTable::Row& row : written.GetList("Bookmark").GetRows())
        rows.push_back(row.front().ToString());
    EXPECT_EQ(rows, (std::vector<String>{"held", c.kept}));
    std::vector<String> files;
    StringList listed;
    ListFiles(userFolder + "/profile", "qf3", listed);
    for (const String& path : listed)
        files.push_back(GetFileStem(path));
    // The default profile's bookmark has no row here; "held" has no file.
    std::vector<String> expected{"お気に入り", c.kept};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    // A refused name is not asked about while the program ends.
    EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedNameAtCloseTest, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
