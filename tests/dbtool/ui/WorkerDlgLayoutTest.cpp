// The progress dialogs' status line with the jobs' longest texts and an
// archive file's growing byte count, read back from GTK's layout: never
// shortened or cut, each on one line (so never broken inside a word), in
// the dialog, on screens of 1600x1000 and 1024x768 and under the Japanese
// and the C locale.
#include "TestEditors.h"

#include "dbtool/MiniWorkerDlg.h"
#include "dbtool/StatusTexts.h"
#include "dbtool/WorkerDlg.h"
#include "webdata/WebArchive.h"

#include "../../common/BoxLayout.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include <wx/display.h>
#include <wx/stattext.h>

namespace {

// Each job's status texts at their widest: codes of four characters with
// letters ("285A", "9W9W") and of five digits, two-digit months and days,
// five-digit counts, the year's archive files as large as they may be.
std::vector<std::string> LongestStatusTexts() {
    std::vector<std::string> texts;
    for (const char* code : {"285A", "9W9W", "99999"})
        for (const String& text : StatusTextsFor(code, CDate(20261228), 99999))
            texts.push_back(text);
    for (const auto& [file, bytes] :
         {std::pair("priceyear-20261228.bin", CWebArchive::kMaxPriceYearBytes),
          std::pair("marginyear-20261228.bin", CWebArchive::kMaxMarginYearBytes)})
        texts.push_back(CWebArchive::ReceivingText(file, bytes, bytes));
    return texts;
}

// An archive file's line as its bytes come, the count growing a digit at a
// time, with its length and without.
std::vector<std::string> GrowingByteCounts() {
    std::vector<std::string> texts;
    for (const uint64_t received : {0, 3, 149760, 1234567, 2330868})
        texts.push_back(CWebArchive::ReceivingText("priceyear-20261228.bin", received, 2330868));
    texts.push_back(CWebArchive::ReceivingText("marginyear-20261209.bin", 12345678, 0));
    return texts;
}

std::vector<std::string> StatusTexts() {
    std::vector<std::string> texts = LongestStatusTexts();
    for (const std::string& text : GrowingByteCounts())
        texts.push_back(text);
    return texts;
}

// Shows each text in turn, holding on each until the test has looked.
class StatusJob : public CWorker {
public:
    explicit StatusJob(std::vector<std::string> texts) : m_texts(std::move(texts)) {}

    void Run(CWorkerProgress* progress, int) override {
        for (size_t i = 0; i < m_texts.size(); ++i) {
            progress->SetStatus(m_texts[i]);
            std::unique_lock<std::mutex> lock(m_mutex);
            m_gate.wait(lock, [&] { return m_looked > i || progress->IsCancelled(); });
            if (progress->IsCancelled()) return;
        }
    }
    void Looked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_looked;
        m_gate.notify_all();
    }

private:
    std::vector<std::string> m_texts;
    std::mutex m_mutex;
    std::condition_variable m_gate;
    size_t m_looked = 0;
};

// The status line's text as the user reads it, its line breaks left out.
std::string Shown(wxWindow* label) {
    wxString text = label->GetLabel();
    text.Replace("\n", "");
    return platform::ui::FromWx(text);
}

// GTK laid the label's text out whole, in its room and inside the
// dialog's window.
testing::AssertionResult LaidOutWhole(wxWindow* label) {
    if (testing::AssertionResult fits = FitsItsRoom(label); !fits) return fits;
    GdkWindow* shown = gtk_widget_get_window(label->GetParent()->GetHandle());
    const wxRect rect = label->GetRect();
    if (!shown || rect.GetRight() >= gdk_window_get_width(shown) ||
        rect.GetBottom() >= gdk_window_get_height(shown))
        return testing::AssertionFailure() << "beyond the dialog's window";
    return testing::AssertionSuccess();
}

// The lines GTK laid the label's text out in.
std::vector<std::wstring> LaidOutLines(wxWindow* label) {
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label->GetHandle()));
    const std::string text = pango_layout_get_text(layout);
    std::vector<std::wstring> lines;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<PangoLayoutLine*>(l->data);
        lines.push_back(
            wxString::FromUTF8(text.substr(line->start_index, line->length)).ToStdWstring());
    }
    return lines;
}

// GTK laid the text out on one line: a status line that breaks reads
// worse, and one that broke inside a word ("ダウンロードし" / "ました") as
// it did before the dialog was widened for the texts shows here.
testing::AssertionResult OnOneLine(wxWindow* label) {
    const std::vector<std::wstring> lines = LaidOutLines(label);
    if (lines.size() == 1) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "laid out on " << lines.size() << " lines:";
    for (const std::wstring& line : lines)
        failure << " \"" << wxString(line).utf8_string() << "\"";
    return failure;
}

// Runs the dialog over the texts and checks each as the tick shows it.
void CheckEachText(CJobDlg& dialog, StatusJob& job, const std::function<int()>& run,
                   const std::function<void()>& start) {
    const std::vector<std::string> texts = StatusTexts();
    RunModal(run, [&] {
        start();
        wxWindow* label = dialog.FindWindow(CJobDlg::kIdStatus);
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            EXPECT_TRUE(PumpUntil([&] { return Shown(label) == text && LaidOut(label); }));
            EXPECT_TRUE(LaidOutWhole(label));
            EXPECT_TRUE(OnOneLine(label));
            ExpectLabelsClear(&dialog);
            const wxRect screen = wxDisplay(&dialog).GetGeometry();
            EXPECT_TRUE(screen.Contains(dialog.GetScreenRect()))
                << "the dialog leaves the " << screen.width << "x" << screen.height << " screen";
            job.Looked();
        }
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
    });
}

// On the test's display and locale; the test below runs it on other ones.
TEST(WorkerDlgLayoutTest, EveryJobsLongestStatusTextShowsWhole) {
    if (OnOwnScreen()) {
        // Run by the test below: on the screen and in the locale it named,
        // taken as the tool takes the desktop's at its start.
        platform::ui::UseDesktopLanguage();
        EXPECT_TRUE(OnNamedScreen());
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), std::getenv("LC_ALL"));
    }
    CapturedBoxes boxes;
    {
        SCOPED_TRACE("the cancellable dialog");
        StatusJob job(StatusTexts());
        CWorkerDlg dialog(nullptr, "", &job, 0);
        CheckEachText(
            dialog, job, [&] { return dialog.DoModal(); },
            [&] { Click(&dialog, CWorkerDlg::kIdStart); });
    }
    {
        SCOPED_TRACE("the dialog without buttons");
        StatusJob job(StatusTexts());
        CMiniWorkerDlg dialog(nullptr, "株価データの削除", &job, 1);
        CheckEachText(
            dialog, job, [&] { return dialog.DoModal(); }, [] {});
    }
}

TEST(WorkerDlgLayoutTest, OnBothScreensInBothLocales) {
    if (OnOwnScreen()) GTEST_SKIP() << "a run of the test above";
    for (const char* size : {"1600x1000", "1024x768"})
        for (const std::string locale : {"ja_JP.UTF-8", "C"}) {
            SCOPED_TRACE(locale);
            ExpectPassesOnScreen("WorkerDlgLayoutTest.EveryJobsLongestStatusTextShowsWhole", size,
                                 {"LANG=" + locale, "LC_ALL=" + locale,
                                  std::string("LANGUAGE=") + (locale == "C" ? "" : "ja")});
        }
}

} // namespace
