// The frame's keys in every window of the main loop, pressed as a user
// presses them (XTest through xdotool) under a window manager: Ctrl+P from
// the simulator, the cursor window and the code box opens the print dialog,
// twice before the loop runs opens it once, the editing keys leave the code
// box as it was, and the simulator opens without taking the keyboard from
// the frame.
#include "../library/CommandOutput.h"
#include "StartupFixture.h"
#include "WindowManager.h"

#include "app/BrandCodeBox.h"
#include "app/FrameKeys.h"
#include "chart/CandleChart.h"
#include "navigation/BrandTreeView.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/timer.h>

namespace {

TEST(FrameKeysTableTest, TheTableTurnsItsKeysIntoCommandsAndNoOthers) {
    const struct {
        const char* name;
        int keyCode;
        int modifiers;
        int command;
    } cases[] = {
        {"Ctrl+N", 'N', wxMOD_CONTROL, kCmdFileNew},
        {"Ctrl+O", 'O', wxMOD_CONTROL, kCmdFileOpen},
        {"Ctrl+S", 'S', wxMOD_CONTROL, kCmdFileSave},
        {"Ctrl+P", 'P', wxMOD_CONTROL, kCmdPrint},
        {"Ctrl+Z", 'Z', wxMOD_CONTROL, kCmdEditUndo},
        {"Ctrl+X", 'X', wxMOD_CONTROL, kCmdEditCut},
        {"Ctrl+C", 'C', wxMOD_CONTROL, kCmdEditCopy},
        {"Ctrl+V", 'V', wxMOD_CONTROL, kCmdEditPaste},
        {"Alt+Backspace", WXK_BACK, wxMOD_ALT, kCmdEditUndo},
        {"Shift+Delete", WXK_DELETE, wxMOD_SHIFT, kCmdEditCut},
        {"Shift+keypad Delete", WXK_NUMPAD_DELETE, wxMOD_SHIFT, kCmdEditCut},
        {"Ctrl+Insert", WXK_INSERT, wxMOD_CONTROL, kCmdEditCopy},
        {"Shift+Insert", WXK_INSERT, wxMOD_SHIFT, kCmdEditPaste},
        {"Shift+keypad Insert", WXK_NUMPAD_INSERT, wxMOD_SHIFT, kCmdEditPaste},
        {"F6", WXK_F6, wxMOD_NONE, kCmdNextPane},
        {"Shift+F6", WXK_F6, wxMOD_SHIFT, kCmdPreviousPane},
        // Meta (the Super key) is no modifier of the table.
        {"Ctrl+Meta+P", 'P', wxMOD_CONTROL | wxMOD_META, kCmdPrint},
        // The modifiers must match.
        {"P", 'P', wxMOD_NONE, 0},
        {"Ctrl+Shift+P", 'P', wxMOD_CONTROL | wxMOD_SHIFT, 0},
        {"Alt+P", 'P', wxMOD_ALT, 0},
        {"Ctrl+Alt+C", 'C', wxMOD_CONTROL | wxMOD_ALT, 0},
        {"Delete", WXK_DELETE, wxMOD_NONE, 0},
        {"Backspace", WXK_BACK, wxMOD_NONE, 0},
        {"Ctrl+F6", WXK_F6, wxMOD_CONTROL, 0},
        {"Ctrl+A", 'A', wxMOD_CONTROL, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameKeyCommand(c.keyCode, c.modifiers), c.command) << c.name;
}

// GTK's print dialog, shown by the print command in a loop of its own: each
// one mapped on the screen is counted and cancelled, as a user would.
class PrintDialogWatch {
public:
    PrintDialogWatch() {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        m_timer.Start(50);
    }
    int Seen() const { return m_seen; }
    // Also while one is made but not yet mapped.
    bool Open() const { return m_open; }

private:
    void Look() {
        // Not before the program has read what was typed ahead of the
        // dialog, as no user is quicker.
        gdk_display_sync(gdk_display_get_default());
        if (gdk_events_pending()) return;
        m_open = false;
        GList* windows = gtk_window_list_toplevels();
        for (GList* at = windows; at; at = at->next) {
            GtkWidget* widget = GTK_WIDGET(at->data);
            if (std::string(G_OBJECT_TYPE_NAME(widget)) != "GtkPrintUnixDialog") continue;
            m_open = true;
            if (!gtk_widget_get_mapped(widget)) continue;
            // Marked on the dialog itself: the next one may get its address.
            if (g_object_get_data(G_OBJECT(widget), "cancelled")) continue;
            g_object_set_data(G_OBJECT(widget), "cancelled", widget);
            ++m_seen;
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
        }
        g_list_free(windows);
    }

    wxTimer m_timer;
    int m_seen = 0;
    bool m_open = false;
};

class FrameKeysTest : public ManagedStartupFixture {
protected:
    // The start has settled and the window manager holds the frame, the
    // cursor window and, once opened, the simulator.
    bool Settled(CMainFrame& frame) const {
        return AutoCheckDone(frame) && IsManaged(&frame) &&
               IsManaged(frame.GetCursorWindow().GetWindow());
    }
};

// The windows a user presses Ctrl+P in, each made the active one first; the
// code box also takes the focus inside the frame.
struct KeyWindow {
    const char* name;
    wxWindow* (*topLevel)(CMainFrame&);
    wxWindow* (*focus)(CMainFrame&);
};

const KeyWindow kPrintWindows[] = {
    {"the simulator", [](CMainFrame& f) -> wxWindow* { return f.GetTrainingDialog().GetWindow(); },
     nullptr},
    {"the cursor window",
     [](CMainFrame& f) -> wxWindow* { return f.GetCursorWindow().GetWindow(); }, nullptr},
    {"the code box", [](CMainFrame& f) -> wxWindow* { return &f; },
     [](CMainFrame& f) -> wxWindow* { return f.GetBrandCombo(); }},
};

TEST_F(FrameKeysTest, CtrlPFromTheSimulatorTheCursorWindowAndTheCodeBoxOpensThePrintDialog) {
    wxStopWatch clock;
    PrintDialogWatch dialogs;
    std::vector<Step> steps = {
        {[this](CMainFrame& f) { return Settled(f); },
         [&](CMainFrame& frame) {
             ClickMenuItem(frame, kCmdTraining);
             clock.Start();
         }},
        // The simulator opens above the frame, and the keyboard stays with
        // the frame once the window manager has done with the new window.
        {[&](CMainFrame& frame) {
             wxWindow* simulator = frame.GetTrainingDialog().GetWindow();
             return (clock.Time() > 2500 && IsManaged(simulator) &&
                     ActiveWindow() == XidOf(&frame)) ||
                    clock.Time() > 6000;
         },
         [&](CMainFrame& frame) {
             wxWindow* simulator = frame.GetTrainingDialog().GetWindow();
             ASSERT_NE(simulator, nullptr);
             EXPECT_TRUE(IsManaged(simulator));
             EXPECT_EQ(ActiveWindow(), XidOf(&frame)) << "the simulator took the keyboard";
             const std::vector<unsigned long> stack = Stacking();
             EXPECT_GT(StackedAt(stack, simulator), StackedAt(stack, &frame));
         }}};
    for (const KeyWindow& where : kPrintWindows) {
        steps.push_back({nullptr, [&, where](CMainFrame& frame) {
                             Activate(where.topLevel(frame));
                             clock.Start();
                         }});
        steps.push_back({[&, where](CMainFrame& frame) {
                             return ActiveWindow() == XidOf(where.topLevel(frame)) ||
                                    clock.Time() > 4000;
                         },
                         [&, where](CMainFrame& frame) {
                             EXPECT_EQ(ActiveWindow(), XidOf(where.topLevel(frame))) << where.name;
                             if (where.focus) where.focus(frame)->SetFocus();
                             CommandOutput("xdotool key ctrl+p");
                             clock.Start();
                         }});
        const int expected = static_cast<int>(&where - kPrintWindows) + 1;
        steps.push_back({[&, expected](CMainFrame&) {
                             return (dialogs.Seen() >= expected && !dialogs.Open() &&
                                     clock.Time() > 500) ||
                                    clock.Time() > 4000;
                         },
                         [&, expected, where](CMainFrame&) {
                             EXPECT_EQ(dialogs.Seen(), expected)
                                 << "Ctrl+P in " << where.name << " opened no print dialog";
                         }});
    }
    EXPECT_EQ(Run(steps), 1);
}

// Where in the frame a user taps Ctrl+P twice; what is done first, and the
// xdotool commands that go before the keys.
struct DoubleTap {
    const char* name;
    std::string (*before)(CMainFrame&);
};

const DoubleTap kDoubleTaps[] = {
    {"the frame's tree",
     [](CMainFrame& f) {
         f.GetTreeView()->SetFocus();
         return std::string();
     }},
    {"the code box",
     [](CMainFrame& f) {
         f.GetBrandCombo()->SetFocus();
         return std::string();
     }},
    // The chart takes no keys: they go where the focus was.
    {"the chart after a click on it",
     [](CMainFrame& f) {
         const wxRect chart = f.GetChart()->GetScreenRect();
         return "mousemove " + std::to_string(chart.x + chart.width / 2) + " " +
                std::to_string(chart.y + chart.height / 3) + " click 1 ";
     }},
};

// Two Ctrl+P read before the loop idles (a double tap, keys typed ahead while
// the program is busy) print once: the second key belongs to the print
// dialog the first one opened. The step that presses them keeps the loop
// from running until xdotool is done, so both wait there together.
TEST_F(FrameKeysTest, CtrlPTwiceBeforeTheLoopRunsOpensOnePrintDialog) {
    wxStopWatch clock;
    PrintDialogWatch dialogs;
    int seenBefore = 0;
    std::vector<Step> steps = {{[this](CMainFrame& f) { return Settled(f); }, nullptr}};
    for (const DoubleTap& where : kDoubleTaps) {
        steps.push_back({nullptr, [&](CMainFrame& frame) {
                             Activate(&frame);
                             clock.Start();
                         }});
        steps.push_back({[&](CMainFrame& frame) {
                             return ActiveWindow() == XidOf(&frame) || clock.Time() > 4000;
                         },
                         [&, where](CMainFrame& frame) {
                             EXPECT_EQ(ActiveWindow(), XidOf(&frame)) << where.name;
                             seenBefore = dialogs.Seen();
                             CommandOutput("xdotool " + where.before(frame) +
                                           "key --delay 0 ctrl+p ctrl+p");
                             clock.Start();
                         }});
        steps.push_back({[&](CMainFrame&) {
                             return (dialogs.Seen() > seenBefore && !dialogs.Open() &&
                                     clock.Time() > 500) ||
                                    clock.Time() > 6000;
                         },
                         [&, where](CMainFrame&) {
                             EXPECT_EQ(dialogs.Seen() - seenBefore, 1)
                                 << "print dialogs after Ctrl+P twice in " << where.name;
                         }});
    }
    EXPECT_EQ(Run(steps), 1);
}

// Ctrl+C, Ctrl+V and Ctrl+X (and their Insert and Delete forms) become frame
// commands that no handler takes: the code box keeps a completed code, and
// what the clipboard holds stays there.
TEST_F(FrameKeysTest, TheEditingKeysLeaveTheCodeBoxAndTheClipboardAsTheyWere) {
    const char* const keys[] = {"ctrl+c",       "ctrl+v",       "ctrl+x",
                                "shift+Delete", "shift+Insert", "ctrl+Insert"};
    const auto clipboardText = [] {
        wxTextDataObject data;
        if (wxTheClipboard->Open()) {
            wxTheClipboard->GetData(data);
            wxTheClipboard->Close();
        }
        return data.GetText();
    };
    wxStopWatch clock;
    wxString completed;
    std::vector<Step> steps = {{[this](CMainFrame& f) { return Settled(f); },
                                [&](CMainFrame& frame) {
                                    Activate(&frame);
                                    clock.Start();
                                }}};
    for (const char* key : keys) {
        steps.push_back({[&](CMainFrame& frame) {
                             return ActiveWindow() == XidOf(&frame) || clock.Time() > 4000;
                         },
                         [&, key](CMainFrame& frame) {
                             if (wxTheClipboard->Open()) {
                                 wxTheClipboard->SetData(new wxTextDataObject("7777"));
                                 wxTheClipboard->Close();
                             }
                             CBrandCodeBox* box = frame.GetBrandCombo();
                             box->SetFocus();
                             // Typed codes complete to the code and the name.
                             box->SetValue("1002");
                             completed = box->GetValue();
                             EXPECT_TRUE(completed.StartsWith("1002 ")) << completed;
                             CommandOutput(std::string("xdotool key ") + key);
                             clock.Start();
                         }});
        steps.push_back({[&](CMainFrame&) { return clock.Time() > 400; },
                         [&, key](CMainFrame& frame) {
                             EXPECT_EQ(frame.GetBrandCombo()->GetValue(), completed) << key;
                             EXPECT_EQ(clipboardText(), "7777") << key;
                             EXPECT_EQ(GetChartBrandCode(*frame.GetChart()), "1002") << key;
                             clock.Start();
                         }});
    }
    EXPECT_EQ(Run(steps), 1);
}

} // namespace
