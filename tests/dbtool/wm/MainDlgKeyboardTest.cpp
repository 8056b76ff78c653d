// The main dialog's keyboard under a window manager (openbox) beside another
// program's window (an xmessage), driven through X input: after a download's
// closing box, and at a start before the window manager runs. Read back: the
// window manager's active window and the keys the main dialog receives.
#include "../ui/TestEditors.h"

#include "dbtool/WorkerDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/weakref.h>
// After wx and the tool's headers: Xlib's macros (None) would clash with their names.
#include "../../common/WindowManager.h"

namespace {

// A click as the user's, through the X server.
void ClickAt(wxWindow* control) {
    CommandOutput("xdotool mousemove " + At(control->GetScreenRect()) + " click 1");
}

// The box the dialog owns, once it is on the screen.
wxDialog* BoxOver(wxWindow* owner) {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window);
            dialog && dialog->GetParent() == owner && dialog->IsModal() &&
            dialog->IsShownOnScreen())
            return dialog;
    return nullptr;
}

// The keys that reach the main dialog, as text, after the user types "12".
class KeysReceived {
public:
    explicit KeysReceived(wxWindow* dialog) {
        dialog->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            text += static_cast<char>(event.GetUnicodeKey());
            event.Skip();
        });
    }
    void TypeTwelve() {
        text.clear();
        CommandOutput("xdotool type 12");
        m_typed.Start();
    }
    // Once the keys have come, or 10 s have passed without them: a loaded
    // program takes typed keys in late, and a key that went elsewhere never
    // comes.
    bool Settled() const { return text == "12" || m_typed.Time() >= 10000; }

    std::string text;

private:
    wxStopWatch m_typed;
};

// The windows the window manager named active, each change in order.
class ActiveTrail {
public:
    explicit ActiveTrail(std::function<std::string(unsigned long)> name)
        : m_name(std::move(name)) {}
    unsigned long Read() {
        const unsigned long active = ActiveWindow();
        if (m_text.empty() || active != m_last)
            m_text += (m_text.empty() ? "" : ", ") + m_name(active);
        m_last = active;
        return active;
    }
    void Clear() { m_text.clear(); }
    const std::string& Text() const { return m_text; }

private:
    std::function<std::string(unsigned long)> m_name;
    std::string m_text;
    unsigned long m_last = 0;
};

// The rounds of a user who downloads, waits for "ダウンロードまたは処理を
// 完了しました" and presses Return; in some the window manager is held
// meanwhile (as on a loaded machine it reads the closing of the box and of
// the progress dialog at once, and then picks the other program's window),
// in some the user first goes to the other program while the box waits,
// then comes back with a click on OK.
struct Round {
    bool holdManager;
    bool awayWhileTheBoxWaits;
};

std::string RoundName(const Round& round) {
    return std::string(round.holdManager ? "window manager held" : "window manager free") +
           (round.awayWhileTheBoxWaits ? ", away while the box waits" : "");
}

TEST(MainDlgKeyboardTest, AfterADownloadsClosingBoxTheMainDialogHasTheKeyboard) {
    WindowManager manager;
    if (!manager.Running()) GTEST_SKIP() << "no window manager (openbox) to test with";
    ChildProgram other({"xmessage", "-geometry", "+760+80", "another program"});
    ASSERT_TRUE(other.Started()) << "xmessage cannot start";
    const Round rounds[] = {{false, false}, {true, false}, {false, false}, {true, false},
                            {false, true},  {true, false}, {false, false}, {true, false}};
    TestEditors editors;
    CMainDlg dialog(nullptr, "", 20, editors.Source());
    KeysReceived keys(&dialog);
    enum class Phase { Start, Progress, Box, Away, Closed, Gone, Typed, Done };
    Phase phase = Phase::Start;
    size_t round = 0;
    wxStopWatch clock;
    wxStopWatch total;
    UserActivation toTheDialog;
    unsigned long otherWindow = 0;
    // Each progress dialog is gone once its download has ended.
    wxWeakRef<wxDialog> progress;
    wxWeakRef<wxDialog> box;
    unsigned long progressWindow = 0;
    unsigned long boxWindow = 0;
    auto name = [&](unsigned long id) -> std::string {
        if (id == XidOf(&dialog)) return "main dialog";
        if (id == otherWindow) return "other program";
        if (id == progressWindow) return "progress dialog";
        if (id == boxWindow) return "box";
        return id ? "window " + std::to_string(id) : "none";
    };
    ActiveTrail actives(name); // after the box closed
    bool otherHadIt = false;
    bool held = false;
    auto next = [&](Phase to) {
        phase = to;
        clock.Start();
    };
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (phase == Phase::Done) return;
        if (total.Time() > 40000 + 12000 * static_cast<long>(std::size(rounds))) {
            ADD_FAILURE() << RoundName(rounds[round]) << ": stuck in phase "
                          << static_cast<int>(phase);
            manager.Release();
            phase = Phase::Done;
            while (wxDialog* shown = ShownModal())
                shown->EndModal(wxID_CANCEL);
            return;
        }
        const Round& now = rounds[round];
        switch (phase) {
        case Phase::Start: {
            otherWindow = OtherProgramsWindow();
            if (!otherWindow || !IsManaged(&dialog) || !toTheDialog.Done(&dialog)) return;
            Choose(&dialog, CMainDlg::kIdPriceTable);
            Choose(&dialog, CMainDlg::kIdTypedCodes);
            Type(&dialog, CMainDlg::kIdCodesEdit, "1301 7203");
            ClickAt(dialog.FindWindow(CMainDlg::kIdDownload));
            next(Phase::Progress);
            return;
        }
        case Phase::Progress:
            progress = dynamic_cast<CWorkerDlg*>(ShownModal());
            if (!progress || ActiveWindow() != XidOf(progress)) return;
            progressWindow = XidOf(progress);
            ClickAt(progress->FindWindow(CWorkerDlg::kIdStart));
            next(Phase::Box);
            return;
        case Phase::Box:
            box = BoxOver(progress);
            if (!box || ActiveWindow() != XidOf(box)) return;
            boxWindow = XidOf(box);
            if (now.awayWhileTheBoxWaits) {
                Activate(otherWindow);
                otherHadIt = false;
                next(Phase::Away);
                return;
            }
            held = now.holdManager;
            if (held) {
                ASSERT_TRUE(manager.Hold()) << "the window manager held a lock for 30 s";
            }
            CommandOutput("xdotool key Return");
            actives.Clear();
            next(Phase::Closed);
            return;
        case Phase::Away:
            // The other program keeps the keyboard while the box waits.
            if (clock.Time() < 2000) {
                const unsigned long active = ActiveWindow();
                if (active == otherWindow) {
                    otherHadIt = true;
                } else if (otherHadIt) {
                    ADD_FAILURE() << RoundName(now) << ": the keyboard left the other program for "
                                  << name(active) << " while the box waited";
                    otherHadIt = false;
                }
                return;
            }
            EXPECT_TRUE(otherHadIt)
                << RoundName(now) << ": the other program never had the keyboard";
            ClickAt(box->FindWindow(wxID_OK));
            actives.Clear();
            next(Phase::Closed);
            return;
        case Phase::Closed:
            // The user types once the box and the progress dialog are gone,
            // not at a time: a loaded program may not yet have taken the
            // Return or the click that closes them.
            actives.Read();
            if (progress && progress->IsShown()) return;
            gdk_display_sync(gdk_display_get_default());
            if (held) manager.Release();
            held = false;
            next(Phase::Gone);
            return;
        case Phase::Gone:
            actives.Read();
            if (clock.Time() < 3000) return;
            keys.TypeTwelve();
            next(Phase::Typed);
            return;
        case Phase::Typed: {
            if (!keys.Settled()) return;
            EXPECT_EQ(name(ActiveWindow()), "main dialog")
                << RoundName(now) << "; the active windows after the box: " << actives.Text();
            EXPECT_EQ(keys.text, "12") << RoundName(now) << ": typed text went elsewhere";
            if (++round == std::size(rounds)) {
                phase = Phase::Done;
                dialog.EndModal(wxID_OK);
                return;
            }
            next(Phase::Start);
            return;
        }
        case Phase::Done:
            return;
        }
    });
    watch.Start(50);
    dialog.DoModal();
    watch.Stop();
    manager.Release();
    EXPECT_EQ(round, std::size(rounds));
}

// As at a desktop's start: the tool and another program are up before the
// window manager, which starts 3 s later. Once it has taken the dialog in,
// the dialog gets the keyboard and keeps it: the active window for 2 s, then
// typed text.
TEST(MainDlgKeyboardTest, AWindowManagerThatStartsAfterTheToolGivesTheMainDialogTheKeyboard) {
    if (HasWindowManager()) GTEST_SKIP() << "a window manager runs already";
    ChildProgram other({"xmessage", "-geometry", "+760+80", "another program"});
    ASSERT_TRUE(other.Started()) << "xmessage cannot start";
    TestEditors editors;
    CMainDlg dialog(nullptr, "", 20, editors.Source());
    KeysReceived keys(&dialog);
    std::optional<WindowManager> manager;
    enum class Phase { Shown, Managed, Kept, Typed, Done } phase = Phase::Shown;
    wxStopWatch clock;
    wxStopWatch kept;
    ActiveTrail actives([&](unsigned long id) -> std::string {
        if (id == XidOf(&dialog)) return "main dialog";
        // The only other client is the other program's.
        if (id && !gdk_x11_window_lookup_for_display(gdk_display_get_default(), id))
            return "other program";
        return id ? "window " + std::to_string(id) : "none";
    });
    auto end = [&] {
        phase = Phase::Done;
        dialog.EndModal(wxID_OK);
    };
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        switch (phase) {
        case Phase::Shown:
            if (!dialog.IsShownOnScreen()) return;
            if (clock.Time() < 3000) return;
            manager.emplace();
            ASSERT_TRUE(manager->Running());
            phase = Phase::Managed;
            clock.Start();
            return;
        case Phase::Managed:
        case Phase::Kept: {
            const unsigned long active = actives.Read();
            if (clock.Time() > 10000) {
                ADD_FAILURE() << "the main dialog never kept the keyboard; the active windows: "
                              << actives.Text();
                end();
                return;
            }
            if (active != XidOf(&dialog)) {
                phase = Phase::Managed;
                return;
            }
            if (phase == Phase::Managed) {
                phase = Phase::Kept;
                kept.Start();
            }
            if (kept.Time() < 2000) return;
            keys.TypeTwelve();
            phase = Phase::Typed;
            return;
        }
        case Phase::Typed:
            if (!keys.Settled()) return;
            EXPECT_EQ(keys.text, "12") << "typed text went elsewhere";
            end();
            return;
        case Phase::Done:
            return;
        }
    });
    watch.Start(50);
    dialog.DoModal();
    watch.Stop();
    EXPECT_EQ(phase, Phase::Done);
}

} // namespace
