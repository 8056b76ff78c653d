// A date typed into the main dialog's period box through X input while the
// window manager takes the keyboard away for a moment and gives it back (as
// openbox does when it picks the window again after a box closed): the typed
// day is kept, shown in the box and carried by the command.
#include "../ui/TestEditors.h"

#include <gtest/gtest.h>

#include <string>

#include <wx/combo.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
// After wx and the tool's headers: Xlib's macros (None) would clash with their names.
#include "../../common/WindowManager.h"

namespace {

TEST(DateBoxFocusTest, ADayTypedAcrossAMomentWithoutTheKeyboardIsKept) {
    WindowManager manager;
    if (!manager.Running()) GTEST_SKIP() << "no window manager (openbox) to test with";
    ChildProgram other({"xmessage", "-geometry", "+760+80", "another program"});
    ASSERT_TRUE(other.Started()) << "xmessage cannot start";
    TestEditors editors;
    CMainDlg dialog(nullptr, "", 20, editors.Source());
    auto* picker = static_cast<platform::ui::DatePicker*>(dialog.FindWindow(CMainDlg::kIdFrom));
    wxComboCtrl* combo = picker->GetField();
    wxWindow* field = combo->GetTextCtrl();
    enum class Phase { Start, Clicked, HalfTyped, Away, Back, Typed, Command, Done };
    Phase phase = Phase::Start;
    wxStopWatch clock;
    wxStopWatch total;
    UserActivation toTheDialog;
    unsigned long otherWindow = 0;
    std::string shown;
    auto next = [&](Phase to) {
        phase = to;
        clock.Start();
    };
    auto end = [&](const std::string& why) {
        if (!why.empty()) ADD_FAILURE() << why << "; the box shows " << combo->GetValue();
        phase = Phase::Done;
        dialog.EndModal(wxID_OK);
    };
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (phase == Phase::Done) return;
        if (total.Time() > 60000) return end("stuck in phase " + std::to_string(int(phase)));
        switch (phase) {
        case Phase::Start:
            otherWindow = OtherProgramsWindow();
            if (!otherWindow || !IsManaged(&dialog) || !toTheDialog.Done(&dialog)) return;
            Choose(&dialog, CMainDlg::kIdPriceTable);
            Choose(&dialog, CMainDlg::kIdTypedCodes);
            Type(&dialog, CMainDlg::kIdCodesEdit, "2624");
            CommandOutput("xdotool mousemove " + At(field->GetScreenRect()) + " click 1");
            next(Phase::Clicked);
            return;
        case Phase::Clicked:
            if (!field->HasFocus()) {
                if (clock.Time() > 10000) end("the date box never took the keyboard");
                return;
            }
            CommandOutput("xdotool key ctrl+a type 2025/0");
            next(Phase::HalfTyped);
            return;
        case Phase::HalfTyped:
            if (combo->GetValue() != "2025/0") {
                if (clock.Time() > 10000) end("the half-typed day never reached the box");
                return;
            }
            // The keyboard leaves the window, the user's hands still on it.
            Activate(otherWindow);
            next(Phase::Away);
            return;
        case Phase::Away:
            if (ActiveWindow() != otherWindow || dialog.IsActive()) {
                if (clock.Time() > 10000) end("the keyboard never left the dialog");
                return;
            }
            Activate(&dialog);
            next(Phase::Back);
            return;
        case Phase::Back:
            if (ActiveWindow() != XidOf(&dialog) || !field->HasFocus()) {
                if (clock.Time() > 10000) end("the keyboard never came back to the date box");
                return;
            }
            CommandOutput("xdotool type 6/02");
            CommandOutput("xdotool key Tab");
            next(Phase::Typed);
            return;
        case Phase::Typed:
            // Tab leaves the box: it confirms whatever is typed.
            if (field->HasFocus()) {
                if (clock.Time() > 10000) end("Tab never left the date box");
                return;
            }
            shown = platform::ui::FromWx(combo->GetValue());
            CommandOutput("xdotool mousemove " +
                          At(dialog.FindWindow(CMainDlg::kIdDelete)->GetScreenRect()) + " click 1");
            next(Phase::Command);
            return;
        case Phase::Command:
            if (editors.price->calls.empty()) {
                if (clock.Time() > 10000) end("削除 never ran");
                return;
            }
            end("");
            return;
        case Phase::Done:
            return;
        }
    });
    watch.Start(50);
    dialog.DoModal();
    watch.Stop();
    EXPECT_EQ(shown, "2025/06/02");
    ASSERT_EQ(editors.price->calls.size(), 1u);
    EXPECT_EQ(editors.price->calls[0].period.from.ToInt(), 20250602);
}

} // namespace
