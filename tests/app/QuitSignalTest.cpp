// The chart program ended from outside, as a desktop's logout ends it: a
// quit signal (SIGTERM, SIGHUP, SIGINT) closes it as 終了 does, whatever is
// open (a box, a popup menu, the preview, the page setup, a dialog of GTK's
// opened from another, a row held in a drag, the colour chooser's eyedropper
// holding the pointer) ended first and the settings
// written, and then ends it by that signal, with nothing on its standard
// error; a kill no program can take still leaves the bookmark made in the
// session in the settings, and a lost X server the indicators and a typed
// name. A real Tessaro under openbox, read back from its files.
#include "StartupFixture.h"
#include "WindowManager.h"

#include "core/UserFolders.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>

#include <sys/wait.h>

#include <X11/Xutil.h>

namespace {

enum class Before {
    kStartBox,
    kPrintDialog,
    kNewBookmark,
    kTreePopup,
    kListPopup,
    kToolBarPopup,
    kPreview,
    kPageSetup,
    kListDrag,
    kPrintFileChooser,
    kCustomPaperSizes,
    kEyedropper,
};

struct EndCase {
    const char* name;
    int signal;
    Before before;
};

const EndCase kEndCases[] = {
    // The update tool is missing: its box is open, owned by the frame.
    {"TermOverTheStartBox", SIGTERM, Before::kStartBox},
    // GTK's own dialog in GTK's own loop, which no hook of wx sees.
    {"TermOverThePrintDialog", SIGTERM, Before::kPrintDialog},
    {"HangUpAfterANewBookmark", SIGHUP, Before::kNewBookmark},
    {"InterruptAfterANewBookmark", SIGINT, Before::kNewBookmark},
    // Loops of GTK's own under the main one, which no hook of wx sees.
    {"TermOverATreeNodesMenu", SIGTERM, Before::kTreePopup},
    {"HangUpOverAListRowsMenu", SIGHUP, Before::kListPopup},
    {"InterruptOverTheToolBarsMenu", SIGINT, Before::kToolBarPopup},
    {"HangUpOverThePreview", SIGHUP, Before::kPreview},
    // A wx dialog without a window of its own, which runs GTK's dialog.
    {"TermOverThePageSetup", SIGTERM, Before::kPageSetup},
    {"TermOverAHeldDrag", SIGTERM, Before::kListDrag},
    // GTK's dialogs opened from GTK's dialogs: answering the outer one
    // destroys the inner one.
    {"TermOverThePrintDialogsFileChooser", SIGTERM, Before::kPrintFileChooser},
    {"InterruptOverThePrintDialogsFileChooser", SIGINT, Before::kPrintFileChooser},
    {"HangUpOverThePrintDialogsFileChooser", SIGHUP, Before::kPrintFileChooser},
    {"TermOverThePageSetupsCustomSizes", SIGTERM, Before::kCustomPaperSizes},
    {"InterruptOverThePageSetupsCustomSizes", SIGINT, Before::kCustomPaperSizes},
    {"HangUpOverThePageSetupsCustomSizes", SIGHUP, Before::kCustomPaperSizes},
    // GTK's colour chooser, opened from the settings dialog, holding the
    // pointer for its eyedropper.
    {"TermOverTheColourChoosersEyedropper", SIGTERM, Before::kEyedropper},
    {"InterruptOverTheColourChoosersEyedropper", SIGINT, Before::kEyedropper},
    {"HangUpOverTheColourChoosersEyedropper", SIGHUP, Before::kEyedropper},
    {"KillAfterANewBookmark", SIGKILL, Before::kNewBookmark},
    // Its X server goes away: GTK ends the program with status 1.
    {"XServerGoneAfterANewBookmark", 0, Before::kNewBookmark},
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

const char kNewBookmark[] = "新規お気に入り";
// Typed into a new bookmark's name box before the X server goes.
const char kTypedName[] = "typed";

// Where things are in the frame, from its top left corner as xdotool gives
// it, in the frame's first-start place and layout on a 1280x1024 screen.
const wxPoint kTreeNode(63, 223);        // "株式"
const wxPoint kIndexNode(80, 91);        // "指数"
const wxPoint kBookmarksNode(84, 351);   // "お気に入り"
const wxPoint kBookmarkNode(80, 377);    // "held", the one bookmark, once shown
const wxPoint kNewBookmarkNode(80, 429); // a new bookmark's, after a new screening's
const wxPoint kListRow(298, 89);         // the list's first row
const wxPoint kToolBarArrow(1155, 28);   // the toolbar's overflow arrow
// and in GTK's dialogs, from theirs, as they open over that frame.
const wxPoint kFilePrinter(82, 65);    // the print dialog's "Print to File"
const wxPoint kFileButton(158, 276);   // its file's button, once chosen
const wxPoint kPaperSize(262, 61);     // the page setup's paper size
const wxPoint kBackgroundRow(66, 105); // the settings' "チャートの背景色"
const wxPoint kColourButton(417, 175); // its colour, once the row is chosen
const wxPoint kEyedropper(170, 212);   // the colour chooser's eyedropper

// The share of a picture's pixels that are of a kind.
double Share(const std::vector<unsigned long>& pixels,
             const std::function<bool(unsigned long)>& ofKind) {
    if (pixels.empty()) return 0;
    return static_cast<double>(std::count_if(pixels.begin(), pixels.end(), ofKind)) / pixels.size();
}

// The selection's blue (a 24-bit TrueColor screen: 0xRRGGBB).
bool IsHighlight(unsigned long pixel) {
    return (pixel & 0xff) > 150 && (pixel >> 16 & 0xff) < 120;
}

// The top left corner of a window on the screen, as xdotool gives it.
wxPoint WindowCorner(const std::string& id) {
    const std::string text = CommandOutput("xdotool getwindowgeometry " + id);
    const size_t at = text.find("Position: ");
    if (at == std::string::npos) return {};
    return {std::atoi(text.c_str() + at + 10), std::atoi(text.c_str() + text.find(',', at) + 1)};
}

// A click at a point, the pointer brought there from just below it: under a
// window manager a --sync move to where the pointer already is waits for a
// motion that never comes, and the click is never made. The test goes on once
// the window manager has let the click through, as a user's next key comes
// after their click.
void Click(const wxPoint& at, int button) {
    CommandOutput("timeout 10 xdotool mousemove " + At(at + wxPoint(0, 5)) + " mousemove --sync " +
                  At(at) + " click " + std::to_string(button));
    if (!WaitFor(PointerButtonsUp, 20000)) ADD_FAILURE() << "the window manager held a click";
}

// Whether another program holds the pointer: a grab of the test's own is
// refused then. Asked for at a time long past, the grab is refused as too
// early once anyone has grabbed, so the test never takes the pointer from
// the program.
bool PointerHeldElsewhere() {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const Time longPast = 1;
    const int grabbed = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync,
                                     GrabModeAsync, None, None, longPast);
    if (grabbed == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return grabbed == AlreadyGrabbed;
}

// Lines of a program's standard error that tell of a fault: wx's
// assertions, GTK's criticals and warnings (GIO's note that there is no
// system bus is about the machine).
std::vector<std::string> Complaints(const std::string& errors) {
    std::vector<std::string> found;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        if ((line.find("assert") != std::string::npos ||
             line.find("CRITICAL") != std::string::npos ||
             line.find("WARNING") != std::string::npos) &&
            line.find("D-Bus") == std::string::npos)
            found.push_back(line);
    return found;
}

class QuitSignalTest : public StartupFixture, public ::testing::WithParamInterface<EndCase> {
protected:
    CSettingsDocument Written() const {
        CSettingsDocument written;
        written.Load(userFolder + "/Tessaro.ini");
        return written;
    }
    bool HasBookmarkRow() const {
        return Written().GetList("Bookmark").HasRow(CVariant(kNewBookmark));
    }
};

TEST_P(QuitSignalTest, TheSettingsAndTheSessionsBookmarkAreKept) {
    const EndCase& c = GetParam();
    MakeData();
    if (c.before != Before::kStartBox) WriteTool("Quillet", 0);
    // One bookmark of two brands, shown with the first column spec, for the
    // list's menu and the drop target.
    settings.GetList("Bookmark").AddRow(CVariant("held"), 2);
    settings.GetList("Bookmark").SetCell(CVariant("held"), 1, CVariant(0));
    ASSERT_TRUE(InstallDefaultProfile(GetDefaultProfileFolder(), GetProfileFolder()));
    ASSERT_TRUE(
        platform::fs::WriteFileAtomic(userFolder + "/profile/held.qf3", "1001\r\n1002\r\n"));
    SaveSettings();
    std::optional<OwnXServer> server;
    if (!c.signal) {
        server.emplace();
        ASSERT_TRUE(server->Up());
    }
    const WindowManager manager;
    ASSERT_TRUE(manager.Running());
    const std::string errorFile = userFolder + "/stderr.txt";
    // GTK's own settings (the page setup's custom sizes) stay in the test's
    // folder; the file chooser's GSettings, without a session bus, would
    // complain of the machine.
    ChildProgram tessaro(
        {TESSARO_PROGRAM},
        {"XDG_CONFIG_HOME=" + dataFolder + "/../config", "GSETTINGS_BACKEND=memory"}, errorFile);
    ASSERT_TRUE(tessaro.Started());
    const pid_t pid = tessaro.Pid();

    wxPoint corner, dialog;
    if (c.before == Before::kStartBox) {
        ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid, "DIALOG").empty(); }, 30000))
            << "no start-up box";
    } else {
        const std::string frame =
            ProgramFrame(pid, [&] { return platform::fs::Exists(LogPath("Quillet")); });
        ASSERT_FALSE(frame.empty()) << "no frame";
        CommandOutput("timeout 10 xdotool windowactivate --sync " + frame);
        corner = WindowCorner(frame);
    }
    // A menu of the program's own (popup) or of GTK's (drop-down) on screen.
    const auto popupShown = [&] {
        return !WindowsOf(pid, "POPUP_MENU").empty() || !WindowsOf(pid, "DROPDOWN_MENU").empty();
    };
    // How much of a rectangle of the frame's shows pixels of a kind, once
    // that is more than a share.
    const auto shows = [&](const wxPoint& from, const wxSize& size, double share,
                           const std::function<bool(unsigned long)>& ofKind) {
        return WaitFor(
            [&] { return Share(ScreenPixels(wxRect(corner + from, size)), ofKind) > share; },
            20000);
    };
    bool buttonHeld = false;
    switch (c.before) {
    case Before::kPrintDialog:
        CommandOutput("timeout 10 xdotool key ctrl+p");
        ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid, "DIALOG").empty(); }, 30000))
            << "no print dialog";
        break;
    case Before::kNewBookmark:
        // Before the X server goes, a new screening, which the settings get
        // only at the end.
        if (!c.signal) CommandOutput("timeout 10 xdotool key alt+e s Return");
        // 編集 → お気に入りの新規作成: the bookmark's file is written at once.
        CommandOutput("timeout 10 xdotool key alt+e b");
        ASSERT_TRUE(WaitFor(
            [&] { return platform::fs::Exists(userFolder + "/profile/" + kNewBookmark + ".qf3"); },
            20000))
            << "no new bookmark";
        // Nothing ends the program at its end after a kill: its row must be
        // there already.
        if (c.signal == SIGKILL || !c.signal)
            EXPECT_TRUE(WaitFor([&] { return HasBookmarkRow(); }, 10000))
                << "the new bookmark's row is not in the settings file";
        if (!c.signal) {
            // The user types once the name box shows, its proposed name
            // selected: keys typed before it opens go to the tree.
            ASSERT_TRUE(shows(kNewBookmarkNode - wxPoint(15, 6), wxSize(30, 12), 0.3, IsHighlight))
                << "no name box shown";
            // Its name typed and left unconfirmed; 移動平均 and MACD on, and a
            // price check whose tool run shows that what was typed before it
            // has been taken.
            CommandOutput(std::string("timeout 10 xdotool type ") + kTypedName);
            CommandOutput("timeout 10 xdotool key alt+c a alt+c d alt+d a");
            EXPECT_TRUE(WaitFor([&] { return ToolRuns("Quillet").size() == 2; }, 20000))
                << "no second price check";
        }
        break;
    case Before::kTreePopup:
        Click(corner + kTreeNode, 3);
        ASSERT_TRUE(WaitFor(popupShown, 20000)) << "no tree menu";
        break;
    case Before::kListPopup:
        // The bookmark's brands in the list, and the first row's menu.
        Click(corner + kBookmarksNode, 1);
        CommandOutput("timeout 10 xdotool key Right Down");
        Click(corner + kListRow, 3);
        ASSERT_TRUE(WaitFor(popupShown, 20000)) << "no list menu";
        break;
    case Before::kToolBarPopup:
        // The arrow shows once GTK has laid out the toolbar in the shown
        // frame: clicked again, as a user would, until its menu opens.
        ASSERT_TRUE(WaitFor(
            [&] {
                Click(corner + kToolBarArrow, 1);
                return WaitFor(popupShown, 3000);
            },
            30000))
            << "no toolbar menu";
        break;
    case Before::kPreview: {
        // ファイル → 印刷プレビュー: the page takes the place of the views,
        // and the tree's rows and icons go from its corner.
        CommandOutput("timeout 10 xdotool key alt+f v");
        const wxRect tree(corner + wxPoint(10, 80), wxSize(140, 250));
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::vector<unsigned long> pixels = ScreenPixels(tree);
                return !pixels.empty() && Share(pixels, [&](unsigned long pixel) {
                                              return pixel == pixels.front();
                                          }) == 1;
            },
            20000))
            << "no preview";
        // and the frame has settled: a signal that came while the program
        // still had the preview's paint and layout to take would find the
        // toolkit busy, as a user's logout never does.
        const wxRect client(corner, wxSize(1100, 600));
        std::vector<unsigned long> last;
        int still = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                std::vector<unsigned long> now = ScreenPixels(client);
                still = now == last ? still + 1 : 0;
                last = std::move(now);
                return still >= 10;
            },
            20000))
            << "the preview never settled";
        break;
    }
    case Before::kPageSetup:
        CommandOutput("timeout 10 xdotool key alt+f r");
        ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid, "DIALOG").empty(); }, 30000))
            << "no page setup";
        break;
    case Before::kListDrag: {
        // The bookmark shown, and the indices back in the list.
        Click(corner + kBookmarksNode, 1);
        CommandOutput("timeout 10 xdotool key Right");
        Click(corner + kIndexNode, 1);
        CommandOutput("timeout 10 xdotool mousemove --sync " + At(corner + kListRow) +
                      " mousedown 1");
        buttonHeld = true;
        for (int step = 1; step <= 10; ++step)
            CommandOutput("timeout 10 xdotool mousemove --sync " +
                          At(corner + kListRow + (kBookmarkNode - kListRow) * step / 10));
        // The bookmark's row lights up as the drop target under the held row.
        ASSERT_TRUE(shows(kBookmarkNode - wxPoint(15, 6), wxSize(30, 12), 0.3, IsHighlight))
            << "no drop target shown";
        break;
    }
    case Before::kPrintFileChooser:
        // Ctrl+P, the file printer, and its file button (clicked again, as
        // a user would, until the button has come and its chooser opens).
        CommandOutput("timeout 10 xdotool key ctrl+p");
        ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid, "DIALOG").empty(); }, 30000))
            << "no print dialog";
        dialog = WindowCorner(WindowsOf(pid, "DIALOG").front());
        Click(dialog + kFilePrinter, 1);
        ASSERT_TRUE(WaitFor(
            [&] {
                Click(dialog + kFileButton, 1);
                return WaitFor([&] { return WindowsOf(pid, "DIALOG").size() == 2; }, 3000);
            },
            20000))
            << "no file chooser over the print dialog";
        break;
    case Before::kCustomPaperSizes:
        // ファイル → ページ設定, the paper size's list (clicked again until
        // the shown dialog takes the click), and its last entry.
        CommandOutput("timeout 10 xdotool key alt+f r");
        ASSERT_TRUE(WaitFor([&] { return !WindowsOf(pid, "DIALOG").empty(); }, 30000))
            << "no page setup";
        dialog = WindowCorner(WindowsOf(pid, "DIALOG").front());
        ASSERT_TRUE(WaitFor(
            [&] {
                Click(dialog + kPaperSize, 1);
                return WaitFor([&] { return !WindowsOf(pid, "COMBO").empty(); }, 3000);
            },
            20000))
            << "no paper size list";
        CommandOutput("timeout 10 xdotool key End Return");
        ASSERT_TRUE(WaitFor([&] { return WindowsOf(pid, "DIALOG").size() == 2; }, 20000))
            << "no custom sizes over the page setup";
        break;
    case Before::kEyedropper: {
        // ファイル → 各種設定, the chart's background row and its colour
        // (clicked again until the chooser opens), then the chooser's
        // eyedropper (again until it holds the pointer).
        CommandOutput("timeout 10 xdotool key alt+f c");
        ASSERT_TRUE(WaitFor([&] { return WindowsOf(pid, "DIALOG").size() == 1; }, 30000))
            << "no settings dialog";
        const std::string settings = WindowsOf(pid, "DIALOG").front();
        dialog = WindowCorner(settings);
        ASSERT_TRUE(WaitFor(
            [&] {
                Click(dialog + kBackgroundRow, 1);
                Click(dialog + kColourButton, 1);
                return WaitFor([&] { return WindowsOf(pid, "DIALOG").size() == 2; }, 3000);
            },
            20000))
            << "no colour chooser over the settings";
        std::vector<std::string> dialogs = WindowsOf(pid, "DIALOG");
        std::erase(dialogs, settings);
        ASSERT_EQ(dialogs.size(), 1u);
        const wxPoint chooser = WindowCorner(dialogs.front());
        ASSERT_TRUE(WaitFor(
            [&] {
                Click(chooser + kEyedropper, 1);
                return WaitFor(PointerHeldElsewhere, 2000);
            },
            20000))
            << "the eyedropper does not hold the pointer";
        break;
    }
    case Before::kStartBox:
        break;
    }
    // GTK warns of its own as the custom sizes open (a title bar set on a
    // realized window): only what comes after the signal counts there.
    std::string errors;
    if (c.before == Before::kCustomPaperSizes) platform::fs::ReadFile(errorFile, errors);
    const size_t errorsBefore = errors.size();
    if (c.signal)
        tessaro.Signal(c.signal);
    else
        server->Stop();
    const std::optional<int> status = tessaro.Ended(30000);
    if (buttonHeld) CommandOutput("timeout 10 xdotool mouseup 1");
    ASSERT_TRUE(status) << "still running";
    if (c.signal)
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal)
            << "exit status " << *status;
    else
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "exit status " << *status;

    CSettingsDocument written = Written();
    if (c.signal != SIGKILL)
        EXPECT_FALSE(written.GetSection("Window").Get("MainWindowRect", "").ToString().empty())
            << "the frame's state was not written";
    if (c.before == Before::kNewBookmark && c.signal) EXPECT_TRUE(HasBookmarkRow());
    // Without its X server the program writes the settings as they stand:
    // the typed name, the indicators and the screening made.
    if (!c.signal) {
        EXPECT_TRUE(written.GetList("Bookmark").HasRow(CVariant(kTypedName)))
            << "the typed name was lost";
        EXPECT_TRUE(platform::fs::Exists(userFolder + "/profile/" + kTypedName + ".qf3"));
        EXPECT_FALSE(HasBookmarkRow());
        for (const char* key : {"MAToggle", "MACDToggle"})
            EXPECT_EQ(written.GetSection("Window").Get(key, 0).ToInt(), 1) << key;
        EXPECT_TRUE(written.GetList("Screening").HasRow(CVariant("新規スクリーニング")))
            << "the settings were not written as the X server went away";
    }
    if (c.signal && c.signal != SIGKILL) {
        platform::fs::ReadFile(errorFile, errors);
        EXPECT_EQ(Complaints(errors.substr(errorsBefore)), std::vector<std::string>());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitSignalTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
