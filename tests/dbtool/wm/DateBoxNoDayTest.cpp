// Text that names no day typed through X input into either period box of the
// main dialog, then a command that reads the period (ダウンロード, 削除,
// CSVエクスポート), the box left by the command's click or by Tab: the box
// still shows what was typed, the command says the period is wrong and runs
// nothing. A day typed right is carried by the command.
#include "../ui/TestEditors.h"

#include "dbtool/WorkerDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
// After wx and the tool's headers: Xlib's macros (None) would clash with their names.
#include "../../common/WindowManager.h"

namespace {

// CP932 text as UTF-8, for a failure's message.
std::string Readable(const std::string& cp932) {
    return std::string(platform::ui::ToWx(cp932).utf8_str());
}

// One thing the user does, and what shows that it has landed.
struct Step {
    std::string what;
    std::function<void()> act;
    std::function<bool()> landed;
};

// What a command over a box holding text that names no day left behind.
struct Outcome {
    std::string box, typed, command, shown;
    std::vector<std::string> boxes;
    size_t calls;
};

TEST(DateBoxNoDayTest, TextThatNamesNoDayIsKeptAndStopsEveryCommandThatReadsThePeriod) {
    WindowManager manager;
    if (!manager.Running()) GTEST_SKIP() << "no window manager (openbox) to test with";
    TestEditors editors;
    CapturedBoxes captured;
    CMainDlg dialog(nullptr, "", 20, editors.Source());
    dialog.SetFileChooser([](CMainDlg::FileChoice) { return String(); });
    auto field = [&](int id) {
        return static_cast<platform::ui::DatePicker*>(dialog.FindWindow(id))->GetField();
    };
    auto shown = [&](int id) { return platform::ui::FromWx(field(id)->GetValue()); };
    auto calls = [&] { return editors.price ? editors.price->calls.size() : 0u; };
    auto click = [](wxWindow* window) {
        CommandOutput("xdotool mousemove " + At(window->GetScreenRect()) + " click 1");
    };

    std::vector<Step> steps;
    UserActivation toTheDialog;
    steps.push_back({"the dialog taking the keyboard", [] {},
                     [&] {
                         if (!IsManaged(&dialog) || !toTheDialog.Done(&dialog)) return false;
                         Choose(&dialog, CMainDlg::kIdPriceTable);
                         Choose(&dialog, CMainDlg::kIdTypedCodes);
                         Type(&dialog, CMainDlg::kIdCodesEdit, "1301");
                         static_cast<wxCheckBox*>(dialog.FindWindow(CMainDlg::kIdArchiveFirst))
                             ->SetValue(false);
                         return true;
                     }});
    // Clicks into the box, replaces its text and waits until the box shows it.
    auto typeInto = [&](int id, const std::string& text) {
        wxWindow* entry = field(id)->GetTextCtrl();
        steps.push_back({"a click into box " + std::to_string(id), [=] { click(entry); },
                         [=] { return entry->HasFocus(); }});
        steps.push_back({"\"" + text + "\" typed into box " + std::to_string(id),
                         [=] { CommandOutput("xdotool key ctrl+a type '" + text + "'"); },
                         [=, &shown] { return shown(id) == text; }});
    };
    auto leaveWithTab = [&](int id) {
        wxWindow* entry = field(id)->GetTextCtrl();
        steps.push_back({"Tab out of box " + std::to_string(id),
                         [] { CommandOutput("xdotool key Tab"); },
                         [=] { return !entry->HasFocus(); }});
    };
    // A click on the command (and on 開始 when a download's progress dialog
    // opens), which has ended once something came of it (a box or a call)
    // and only the main dialog is left.
    size_t boxesBefore = 0;
    size_t callsBefore = 0;
    bool started = false;
    auto command = [&](int id) {
        steps.push_back({"the command " + std::to_string(id),
                         [&, id] {
                             boxesBefore = captured.boxes.size();
                             callsBefore = calls();
                             started = false;
                             click(dialog.FindWindow(id));
                         },
                         [&] {
                             if (auto* progress = dynamic_cast<CWorkerDlg*>(ShownModal())) {
                                 if (!started && ActiveWindow() == XidOf(progress)) {
                                     click(progress->FindWindow(CWorkerDlg::kIdStart));
                                     started = true;
                                 }
                                 return false;
                             }
                             return (captured.boxes.size() > boxesBefore ||
                                     calls() > callsBefore) &&
                                    ShownModal() == &dialog;
                         }});
    };

    const int boxes[] = {CMainDlg::kIdFrom, CMainDlg::kIdTo};
    const char* const days[] = {"2026/11/02", "2026/11/26"};
    const char* const texts[] = {"2026/02/30", "0000/00/00", "abcdefgh", "2026/13/01"};
    const std::pair<int, const char*> commands[] = {{CMainDlg::kIdDownload, "ダウンロード"},
                                                    {CMainDlg::kIdDelete, "削除"},
                                                    {CMainDlg::kIdExportCsv, "CSVエクスポート"}};
    // Each box first holds a day the user typed, as in the user's steps.
    for (int i = 0; i < 2; ++i) {
        typeInto(boxes[i], days[i]);
        leaveWithTab(boxes[i]);
    }
    std::vector<Outcome> outcomes;
    int round = 0;
    for (int i = 0; i < 2; ++i) {
        for (const char* text : texts) {
            for (const auto& [id, name] : commands) {
                typeInto(boxes[i], text);
                if (round++ % 2) leaveWithTab(boxes[i]);
                command(id);
                const int box = boxes[i];
                const std::string commandName = name;
                steps.push_back({"the outcome read",
                                 [&, box, text, commandName] {
                                     std::vector<std::string> texts;
                                     for (size_t b = boxesBefore; b < captured.boxes.size(); ++b)
                                         texts.push_back(Readable(captured.boxes[b].text + " | " +
                                                                  captured.boxes[b].caption));
                                     outcomes.push_back({box == CMainDlg::kIdFrom ? "from" : "to",
                                                         text, Readable(commandName), shown(box),
                                                         texts, calls() - callsBefore});
                                 },
                                 [] { return true; }});
            }
        }
        // The box's day typed again: the other box's rounds, and the last
        // command, find it right.
        typeInto(boxes[i], days[i]);
        leaveWithTab(boxes[i]);
    }
    command(CMainDlg::kIdDelete);

    size_t at = 0;
    bool acted = false;
    wxStopWatch clock;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (at == steps.size()) {
            // After a failure, the open dialogs close from the innermost out,
            // one a turn of its own loop.
            if (wxDialog* open = ShownModal()) open->EndModal(wxID_CANCEL);
            return;
        }
        if (!acted) {
            steps[at].act();
            acted = true;
            clock.Start();
        }
        if (steps[at].landed()) {
            acted = false;
            if (++at == steps.size()) dialog.EndModal(wxID_OK);
        } else if (clock.Time() > 10000) {
            ADD_FAILURE() << steps[at].what << " never landed; the boxes show " << shown(boxes[0])
                          << " and " << shown(boxes[1]);
            at = steps.size();
        }
    });
    watch.Start(50);
    dialog.DoModal();
    watch.Stop();

    ASSERT_EQ(outcomes.size(), std::size(boxes) * std::size(texts) * std::size(commands));
    const std::vector<std::string> message = {
        Readable("ダウンロードする期間を正しく入力してください | ")};
    for (const Outcome& o : outcomes) {
        const std::string name = o.box + " " + o.typed + " " + o.command;
        EXPECT_EQ(o.shown, o.typed) << name;
        EXPECT_EQ(o.boxes, message) << name;
        EXPECT_EQ(o.calls, 0u) << name;
    }
    ASSERT_FALSE(editors.price->calls.empty());
    const TestEditor::Call& last = editors.price->calls.back();
    EXPECT_EQ(last.operation, "Delete");
    EXPECT_EQ(last.period.from.ToInt(), 20261102);
    EXPECT_EQ(last.period.to.ToInt(), 20261126);
    EXPECT_EQ(shown(CMainDlg::kIdFrom), "2026/11/02");
    EXPECT_EQ(shown(CMainDlg::kIdTo), "2026/11/26");
}

} // namespace
