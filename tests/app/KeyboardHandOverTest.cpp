// The keyboard hand-over under a window manager (openbox) against a second
// program: a box shown over a dialog right after the hand-over started (the
// database tool ends each job so) must not pull the keyboard back from the
// program the user went to.
#include "WindowManager.h"

#include "platform/ui.h"

#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

namespace {

// The box the dialog owns, once it is on the screen.
wxDialog* BoxOf(wxWindow* owner) {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window);
            dialog && dialog != owner && dialog->GetParent() == owner && dialog->IsModal() &&
            dialog->IsShownOnScreen())
            return dialog;
    return nullptr;
}

// The user works in a modal dialog, another program's window open beside
// it; the dialog hands itself the keyboard and at once shows a box (as the
// database tool ends a job). Once the box has the keyboard the user goes to
// the other program, three times 1.5 s apart. Read every 50 ms for 5 s, the
// other program keeps the keyboard from the first time it has it.
TEST(KeyboardHandOverTest, AnotherProgramKeepsTheKeyboardWhileABoxWaitsOverTheDialog) {
    WindowManager manager;
    if (!manager.Running()) GTEST_SKIP() << "no window manager (openbox) to test with";
    ChildProgram other({"xmessage", "-geometry", "+760+80", "another program"});
    ASSERT_TRUE(other.Started()) << "xmessage cannot start";

    wxDialog owner(nullptr, wxID_ANY, "owner", wxPoint(100, 100), wxSize(500, 350));
    enum class Phase { InTheDialog, BoxShown, Away, Done } phase = Phase::InTheDialog;
    wxStopWatch total;
    wxStopWatch clock;
    UserActivation toTheDialog;
    wxDialog* box = nullptr;
    unsigned long otherWindow = 0;
    int activations = 0;
    bool otherHadIt = false;
    std::vector<std::string> pulledBack;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        switch (phase) {
        case Phase::InTheDialog: {
            otherWindow = OtherProgramsWindow();
            if (total.Time() > 20000) {
                ADD_FAILURE() << "the dialog never had the keyboard";
                phase = Phase::Done;
                owner.EndModal(wxID_CANCEL);
                return;
            }
            if (!otherWindow || !IsManaged(&owner) || !toTheDialog.Done(&owner)) return;
            phase = Phase::BoxShown;
            clock.Start();
            owner.CallAfter([&] {
                platform::ui::GiveKeyboardOnceManaged(&owner, &owner);
                platform::ui::MessageBox(&owner, "削除を完了しました", "owner");
                owner.EndModal(wxID_OK);
            });
            return;
        }
        case Phase::BoxShown:
            box = BoxOf(&owner);
            if (!box || (ActiveWindow() != XidOf(box) && clock.Time() < 8000)) return;
            EXPECT_EQ(ActiveWindow(), XidOf(box)) << "the box never had the keyboard";
            Activate(otherWindow);
            activations = 1;
            phase = Phase::Away;
            clock.Start();
            return;
        case Phase::Away: {
            const long now = clock.Time();
            if (activations < 3 && now >= activations * 1500) {
                Activate(otherWindow);
                ++activations;
            }
            const unsigned long active = ActiveWindow();
            if (active == otherWindow)
                otherHadIt = true;
            else if (otherHadIt)
                pulledBack.push_back(std::to_string(now) + " ms: " + std::to_string(active));
            if (now < 5000) return;
            phase = Phase::Done;
            box->EndModal(wxID_OK);
            return;
        }
        case Phase::Done:
            return;
        }
    });
    watch.Start(50);
    owner.ShowModal();
    watch.Stop();

    EXPECT_TRUE(box) << "the box never came";
    EXPECT_TRUE(otherHadIt) << "the other program never had the keyboard";
    for (const std::string& at : pulledBack)
        ADD_FAILURE() << "the keyboard went back at " << at;
}

} // namespace
