// The progress dialogs with real job threads: start, progress on the timer,
// completion, failure and restart, cancel, and the mini dialog's results.
#include "TestEditors.h"

#include "dbtool/MiniWorkerDlg.h"
#include "dbtool/WorkerDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

namespace {

// Gives the label through FromWx, or "(none)" when no window has that id, so a missing control
// fails the EXPECT_EQ with a readable value instead of dereferencing null.
std::string LabelOf(wxWindow* dialog, int id) {
    wxWindow* control = dialog->FindWindow(id);
    return control ? platform::ui::FromWx(control->GetLabel()) : std::string("(none)");
}

// Presses 中止 while the job holds; the job sees the flag only when woken,
// so 中止 must wait for it.
void AbortHeldJob(CWorkerDlg& dialog, TestJob& job) {
    // ASSERT_TRUE in a void function returns from it on failure, so 中止 is only pressed once the
    // job is known to be held mid-run.
    ASSERT_TRUE(PumpUntil([&] { return job.IsHeld(); }));
    // The wake comes from a second thread because the Click below does not return until the job
    // has seen the flag; the 100 ms sleep lets 中止 set it before the job wakes.
    std::thread waker([&] {
        wxMilliSleep(100);
        job.Wake();
    });
    Click(&dialog, CWorkerDlg::kIdAbort);
    // Joined before returning, since the thread holds a reference to the caller's job.
    waker.join();
}

TEST(WorkerDlgTest, StartShowsProgressThenReportsCompletion) {
    CapturedBoxes boxes;
    TestJob job;
    job.steps = 4;
    job.holdAt = 2;
    // No parent, an empty title, the job, and 0 as the last argument; the mini dialog's test shows
    // that argument reaching the job as its mode.
    CWorkerDlg dialog(nullptr, "", &job, 0);
    int result = 0;
    // The result is stored inside the lambda so DoModal's return value is still there for the
    // checks after RunModal.
    RunModal([&] { return result = dialog.DoModal(); },
             [&] {
                 EXPECT_EQ(LabelOf(&dialog, CWorkerDlg::kIdStart), "開始");
                 EXPECT_EQ(LabelOf(&dialog, CWorkerDlg::kIdAbort), "中止");
                 EXPECT_EQ(LabelOf(&dialog, CWorkerDlg::kIdElapsed), "00分00秒");
                 EXPECT_EQ(platform::ui::FromWx(dialog.GetTitle()), "");
                 ExpectLabelsClear(&dialog);
                 // Opening the dialog alone does not run the job.
                 EXPECT_EQ(job.runs, 0) << "the job waits for 開始";
                 Click(&dialog, CWorkerDlg::kIdStart);
                 EXPECT_FALSE(dialog.FindWindow(CWorkerDlg::kIdStart)->IsEnabled());
                 // The job holds after two of four steps: the tick shows half.
                 auto* bar = static_cast<wxGauge*>(dialog.FindWindow(CJobDlg::kIdBar));
                 // Two of four steps gives 2 * 100 / 4 = 50; PumpUntil keeps events flowing until
                 // a timer tick has copied that into the gauge.
                 EXPECT_TRUE(PumpUntil([&] { return bar->GetValue() == 50; }));
                 EXPECT_EQ(LabelOf(&dialog, CJobDlg::kIdStatus), "step 2");
                 // A second press while the job runs does nothing.
                 Click(&dialog, CWorkerDlg::kIdStart);
                 // The held job finishes its remaining steps, and the dialog then ends on its own
                 // with result 1.
                 job.Release();
                 EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
             });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(job.runs, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "ダウンロードまたは処理を完了しました");
    EXPECT_EQ(boxes.boxes[0].caption, "ダウンロードまたは処理");
}

// While the first step waits (a held broker, a slow page) 残り時間 is blank:
// no estimate exists, and 00分00秒 would read as nothing left.
TEST(WorkerDlgTest, TheRemainingTimeIsBlankUntilAStepIsDone) {
    CapturedBoxes boxes;
    TestJob job;
    job.steps = 2;
    // Holding at 0 keeps the job inside its first step, so no step has finished when the status
    // appears.
    job.holdAt = 0;
    job.holdStatus = "waiting";
    CWorkerDlg dialog(nullptr, "", &job, 0);
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 EXPECT_EQ(LabelOf(&dialog, CWorkerDlg::kIdRemaining), "");
                 Click(&dialog, CWorkerDlg::kIdStart);
                 // The tick that shows the status sets the times as well.
                 EXPECT_TRUE(
                     PumpUntil([&] { return LabelOf(&dialog, CJobDlg::kIdStatus) == "waiting"; }));
                 // The same tick wrote the status, so the blank is its chosen value, not a tick
                 // that has not come yet.
                 EXPECT_EQ(LabelOf(&dialog, CWorkerDlg::kIdRemaining), "");
                 job.Release();
                 EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
             });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "ダウンロードまたは処理を完了しました");
}

TEST(WorkerDlgTest, AFailedJobShowsItsTextAndRunsAgainOnStart) {
    CapturedBoxes boxes;
    TestJob job;
    job.error = "ダウンロードに失敗したので処理を中断します。";
    CWorkerDlg dialog(nullptr, "", &job, 0);
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Click(&dialog, CWorkerDlg::kIdStart);
                 // The failure box arrives while the dialog is still modal, with 開始 enabled again
                 // for a retry.
                 EXPECT_TRUE(PumpUntil([&] { return boxes.boxes.size() == 1; }));
                 EXPECT_TRUE(dialog.IsModal()) << "the dialog stays open";
                 EXPECT_TRUE(dialog.FindWindow(CWorkerDlg::kIdStart)->IsEnabled());
                 // Clearing the error lets the second run complete; that makes runs 2 and adds the
                 // completion box.
                 job.error.clear();
                 Click(&dialog, CWorkerDlg::kIdStart);
                 EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
             });
    EXPECT_EQ(job.runs, 2);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "ダウンロードに失敗したので処理を中断します。");
    EXPECT_EQ(boxes.boxes[0].caption, "ダウンロードまたは処理");
    EXPECT_EQ(boxes.boxes[1].text, "ダウンロードまたは処理を完了しました");
}

TEST(WorkerDlgTest, AbortCancelsWaitsForTheJobAndSaysSo) {
    CapturedBoxes boxes;
    TestJob job;
    job.steps = 5;
    job.holdAt = 1;
    CWorkerDlg dialog(nullptr, "", &job, 0);
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Click(&dialog, CWorkerDlg::kIdStart);
                 // AbortHeldJob returns only after the job has ended, by which time the dialog has
                 // closed.
                 AbortHeldJob(dialog, job);
                 EXPECT_FALSE(dialog.IsModal());
             });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "ダウンロードまたは処理を中断しました");
    EXPECT_EQ(boxes.boxes[0].caption, "ダウンロードまたは処理");
}

// A job's note (the archive files it could not use) shows below the text of
// whichever box closes it: completion, the job's error, or the abort; each
// box carries the job's caption.
TEST(WorkerDlgTest, TheJobsNoteShowsBelowEachClosingText) {
    const std::string note =
        "次のアーカイブファイルを取得できなかったので、Webページを使用しました。\n"
        "priceyear-20261215.bin: HTTPサーバーがステータスコード500を返しました";
    // Each row pairs the job's error and whether to abort with the closing text expected before
    // the note.
    const struct {
        const char* error; // empty: the job completes
        bool abort;
        std::string text;
    } cases[] = {
        {"", false, "ダウンロードまたは処理を完了しました"},
        {"ダウンロードに失敗したので処理を中断します。", false,
         "ダウンロードに失敗したので処理を中断します。"},
        {"", true, "ダウンロードまたは処理を中断しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CapturedBoxes boxes;
        TestJob job;
        job.note = note;
        job.error = c.error;
        // Only the abort case holds, at step 1, so AbortHeldJob finds the job running.
        job.holdAt = c.abort ? 1 : -1;
        CWorkerDlg dialog(nullptr, "", &job, 0);
        RunModal([&] { return dialog.DoModal(); },
                 [&] {
                     Click(&dialog, CWorkerDlg::kIdStart);
                     // The abort case ends here; AbortHeldJob already waits for the dialog to
                     // close.
                     if (c.abort) return AbortHeldJob(dialog, job);
                     EXPECT_TRUE(PumpUntil([&] { return boxes.boxes.size() == 1; }));
                     // After the error box the dialog stays open, as the failure test shows, so 中止
                     // closes it; after completion it has already closed.
                     if (dialog.IsModal()) Click(&dialog, CWorkerDlg::kIdAbort);
                 });
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // The note follows the closing text after one blank line, in every case.
        EXPECT_EQ(boxes.boxes[0].text, c.text + "\n\n" + note);
        EXPECT_EQ(boxes.boxes[0].caption, "ダウンロードまたは処理");
    }
}

TEST(WorkerDlgTest, AbortBeforeStartClosesSilentlyAndCloseBoxIsIgnored) {
    CapturedBoxes boxes;
    TestJob job;
    CWorkerDlg dialog(nullptr, "", &job, 0);
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 // The close box is ignored, and 中止 before 開始 ends the dialog with no box and no
                 // run of the job.
                 dialog.Close();
                 EXPECT_TRUE(dialog.IsModal()) << "the close box does nothing";
                 Click(&dialog, CWorkerDlg::kIdAbort);
             });
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(job.runs, 0);
}

TEST(MiniWorkerDlgTest, StartsAtOnceAndEndsWithTheJobsResult) {
    // One dialog completes and one fails, to check each result below.
    for (bool fails : {false, true}) {
        TestJob job;
        job.steps = 2;
        job.holdAt = 1;
        if (fails) job.error = "クイックDBを読み出せませんでした";
        // The last argument, 1, is checked as the job's lastMode below.
        CMiniWorkerDlg dialog(nullptr, "クイックDBの作成", &job, 1);
        int result = 0;
        RunModal([&] { return result = dialog.DoModal(); },
                 [&] {
                     EXPECT_EQ(platform::ui::FromWx(dialog.GetTitle()), "クイックDBの作成");
                     // The mini dialog has started the job without any press.
                     ASSERT_TRUE(PumpUntil([&] { return job.IsHeld(); }));
                     // Closing while the job is held does nothing; only the job's end closes the
                     // dialog.
                     dialog.Close();
                     EXPECT_TRUE(dialog.IsModal()) << "no close while the job runs";
                     job.Release();
                     EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
                 });
        EXPECT_EQ(job.lastMode, 1);
        // A failed job ends the dialog with Cancel and a completed one with Ok; the progress keeps
        // the job's error text, which is empty on success.
        EXPECT_EQ(result, fails ? platform::ui::kAnswerCancel : platform::ui::kAnswerOk);
        EXPECT_EQ(dialog.GetProgress().GetError(), job.error);
    }
}

} // namespace
