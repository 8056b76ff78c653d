// The main dialog driven as a user would: its controls and their enabled
// states per table, the brand-list and period rules of the commands, the
// new database, a job under the progress dialog, and the end with 終了.
#include "TestEditors.h"

#include "dbtool/WorkerDlg.h"
#include "tools/samplegen/SampleData.h"

#include "core/Ranzel3.h"

#include "../../library/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/textctrl.h>
#include <wx/dateevt.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// Reads the control's caption through FindWindow and converts it from wxString, so the labels can
// be compared with UTF-8 literals.
std::string Label(wxWindow* dialog, int id) {
    return platform::ui::FromWx(dialog->FindWindow(id)->GetLabel());
}
// A radio button answers through its own GetValue; any other id is taken to be a check box, so
// this suits only those two kinds of control.
bool Checked(wxWindow* dialog, int id) {
    wxWindow* control = dialog->FindWindow(id);
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) return radio->GetValue();
    return static_cast<wxCheckBox*>(control)->GetValue();
}
bool Enabled(wxWindow* dialog, int id) {
    return dialog->FindWindow(id)->IsEnabled();
}

// The id must belong to one of the dialog's period boxes, which are platform::ui::DatePicker
// controls.
platform::ui::DatePicker* Picker(wxWindow* dialog, int id) {
    return static_cast<platform::ui::DatePicker*>(dialog->FindWindow(id));
}
// Returns the text in the picker's combo field as shown, not its parsed date, so tests can see
// text that names no day.
wxString DateText(wxWindow* dialog, int id) {
    return Picker(dialog, id)->GetField()->GetValue();
}

using D = CMainDlg;

TEST(MainDlgTest, OpensWithTheDefaultsAndEndsWithOneOnExit) {
    TestEditors editors;
    CMainDlg dialog(nullptr, "/data folder/x", 20, editors.Source());
    int result = 0;
    // The first lambda runs the modal loop and keeps its return value; the second drives the
    // dialog while it is shown.
    RunModal(
        [&] { return result = dialog.DoModal(); },
        [&] {
            EXPECT_EQ(platform::ui::FromWx(dialog.GetTitle()), "データベースエディタ");
            // Each control id paired with the caption the dialog must show for it.
            const std::pair<int, const char*> texts[] = {
                {D::kIdNewDatabase, "新規作成"},
                {D::kIdBrandTable, "銘柄テーブル"},
                {D::kIdDivideTable, "株式分割テーブル"},
                {D::kIdPriceTable, "株価テーブル"},
                {D::kIdMarginTable, "信用残テーブル"},
                {D::kIdTypedCodes, "個別指定"},
                {D::kIdBrandFile, "銘柄ファイル指定"},
                {D::kIdFromCode, "銘柄テーブルに存在する銘柄コードが"},
                {D::kIdAllListed, "上場している全銘柄 (銘柄コード 1300～9999)"},
                {D::kIdQuickFileCodes, "クイックDB（株価用）に登録されている銘柄"},
                {D::kIdPeriod, "個別指定"},
                {D::kIdLatestDay, "直近日のみ"},
                {D::kIdArchiveFirst, "ダウンロード時にWebアーカイブを利用する"},
                {D::kIdDownload, "ダウンロード"},
                {D::kIdDisplay, "表示"},
                {D::kIdDelete, "削除"},
                {D::kIdImportCsv, "CSVインポート"},
                {D::kIdExportCsv, "CSVエクスポート"},
                {D::kIdCreateQuickDB, "クイックDB作成"},
                {D::kIdAddQuickDB, "クイックDB追加"},
                {D::kIdExit, "終了"}};
            // The id is streamed on failure so the wrong control can be named.
            for (const auto& [id, text] : texts)
                EXPECT_EQ(Label(&dialog, id), text) << id;
            // The default choices: brand table, quick-file brands, a typed period and the archive.
            for (int id :
                 {D::kIdBrandTable, D::kIdQuickFileCodes, D::kIdPeriod, D::kIdArchiveFirst})
                EXPECT_TRUE(Checked(&dialog, id)) << id;
            // The folder field shows the folder given to the constructor, spaces kept.
            EXPECT_EQ(platform::ui::FromWx(
                          static_cast<wxTextCtrl*>(dialog.FindWindow(D::kIdFolder))->GetValue()),
                      "/data folder/x");
            EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.FindWindow(D::kIdLowerBound))->GetValue(),
                      "1000");
            // Both period boxes start on today, and their text is year first with zero-padded
            // month and day.
            for (int id : {D::kIdFrom, D::kIdTo}) {
                EXPECT_EQ(Picker(&dialog, id)->GetValue(), wxDateTime::Today()) << id;
                EXPECT_EQ(DateText(&dialog, id), wxDateTime::Today().Format("%Y/%m/%d")) << id;
            }
            // 終了 is the default button, which is why Enter in an edit field ends the program.
            EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(D::kIdExit));
            // Neither the close box nor Escape ends the dialog.
            dialog.Close();
            // Escape is sent as a char-hook event, the form in which a dialog receives Escape.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(&dialog);
            dialog.GetEventHandler()->ProcessEvent(escape);
            // The predicate never holds, so this only pumps events for 100 ms, giving any deferred
            // close time to run.
            PumpUntil([] { return false; }, 100);
            EXPECT_TRUE(dialog.IsModal());
            Click(&dialog, D::kIdExit);
        });
    // Only 終了 ended the loop, and it ends DoModal with 1.
    EXPECT_EQ(result, 1);
}

// The period boxes keep the Japanese order whatever the locale (the tests
// run under C): a typed day, text that names none (kept as typed), the focus
// leaving, the calendar closed with Escape; keys and focus go through the X
// server.
TEST(MainDlgTest, PeriodBoxesShowYearFirstAndTakeATypedDay) {
    TestEditors editors;
    CMainDlg dialog(nullptr, "", 20, editors.Source());
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 // The price table with typed codes enables the period boxes and gives the final
                 // Delete a valid brand list.
                 Choose(&dialog, D::kIdPriceTable);
                 Choose(&dialog, D::kIdTypedCodes);
                 Type(&dialog, D::kIdCodesEdit, "7203");
                 // The simulated keys go through the X server to the focused window, so the dialog
                 // must be on top.
                 dialog.Raise();
                 // Set before the handler is bound, so this setup change is not counted.
                 SetDate(&dialog, D::kIdFrom, 2025, 3, 3);
                 int changes = 0;
                 dialog.Bind(
                     wxEVT_DATE_CHANGED, [&](wxDateEvent&) { ++changes; }, D::kIdFrom);
                 // The text control inside the picker's combo, where the keys are typed.
                 wxWindow* field = Picker(&dialog, D::kIdFrom)->GetField()->GetTextCtrl();
                 // Moving the focus here makes the date field lose focus, which is when its typed
                 // text is taken.
                 wxWindow* codes = dialog.FindWindow(D::kIdCodesEdit);
                 // Each row gives the text typed, the text shown after the focus leaves, and the
                 // running count of date changes. "2026-1-5" becomes 2026/01/05 and counts;
                 // "12/14/2026", the impossible 2026/02/30 and the empty field stay as typed and
                 // do not count; "2026/12/1" is padded to 2026/12/01 and makes three.
                 const struct {
                     const char* typed;
                     const char* shown;
                     int changes;
                 } cases[] = {
                     {"2026/12/14", "2026/12/14", 1},
                     {"2026-1-5", "2026/01/05", 2},
                     {"12/14/2026", "12/14/2026", 2},
                     {"2026/02/30", "2026/02/30", 2},
                     {"", "", 2},
                     {"2026/12/1", "2026/12/01", 3},
                 };
                 for (const auto& c : cases) {
                     field->SetFocus();
                     PumpUntil([&] { return field->HasFocus(); }, 2000);
                     // Selecting everything first makes the typed text replace the previous day.
                     static_cast<wxComboCtrl*>(field->GetParent())->SelectAll();
                     wxUIActionSimulator keys;
                     // The empty case clears the selection with Delete, since there is no text to
                     // type.
                     if (*c.typed)
                         keys.Text(c.typed);
                     else
                         keys.Char(WXK_DELETE);
                     // Lets the keys arrive before the focus moves away.
                     PumpUntil([] { return false; }, 100);
                     codes->SetFocus();
                     // Waits up to 2 s for the shown text; the EXPECT below reports any mismatch.
                     PumpUntil([&] { return DateText(&dialog, D::kIdFrom) == c.shown; }, 2000);
                     EXPECT_EQ(DateText(&dialog, D::kIdFrom), c.shown) << c.typed;
                     EXPECT_EQ(changes, c.changes) << c.typed;
                 }
                 // Escape in the open calendar leaves the day and its form.
                 wxComboCtrl* combo = Picker(&dialog, D::kIdFrom)->GetField();
                 combo->Popup();
                 PumpUntil([&] { return combo->IsPopupShown(); }, 2000);
                 // A further 200 ms so the open calendar has the keyboard before Escape is sent.
                 PumpUntil([] { return false; }, 200);
                 wxUIActionSimulator keys;
                 keys.Char(WXK_ESCAPE);
                 EXPECT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }, 2000));
                 codes->SetFocus();
                 PumpUntil([] { return false; }, 100);
                 // Escape left both the day and its padded form from the last case.
                 EXPECT_EQ(DateText(&dialog, D::kIdFrom), "2026/12/01");
                 // Over text that names no day the calendar opens on the
                 // box's last day, and Escape leaves the text as typed.
                 field->SetFocus();
                 PumpUntil([&] { return field->HasFocus(); }, 2000);
                 combo->SelectAll();
                 // Text that names no day, left in the field while the calendar opens.
                 keys.Text("abcdefgh");
                 PumpUntil([&] { return DateText(&dialog, D::kIdFrom) == "abcdefgh"; }, 2000);
                 combo->Popup();
                 auto* calendar =
                     static_cast<wxCalendarCtrl*>(combo->GetPopupControl()->GetControl());
                 EXPECT_TRUE(PumpUntil([&] { return calendar->HasFocus(); }, 2000));
                 // The calendar opens on 2026/12/01, the last day the box held.
                 EXPECT_EQ(calendar->GetDate(), wxDateTime(1, wxDateTime::Dec, 2026));
                 keys.Char(WXK_ESCAPE);
                 EXPECT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }, 2000));
                 codes->SetFocus();
                 EXPECT_TRUE(PumpUntil([&] { return codes->HasFocus(); }, 2000));
                 EXPECT_EQ(DateText(&dialog, D::kIdFrom), "abcdefgh");
                 // Still 3: neither the unreadable text nor the closed calendar raised a date
                 // change.
                 EXPECT_EQ(changes, 3);
                 // A click on a day of the month picks it and closes the
                 // calendar; a double click reaches nothing beneath it.
                 int buttons = 0;
                 // Counts every button, check box and radio event reaching the dialog; Skip keeps
                 // their normal handling. The count must stay 0, so no click inside the calendar
                 // may reach a control beneath it.
                 for (const auto type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON})
                     dialog.Bind(type, [&](wxCommandEvent& event) {
                         ++buttons;
                         event.Skip();
                     });
                 for (int clicks : {1, 2}) {
                     combo->Popup();
                     PumpUntil([&] { return combo->IsPopupShown(); }, 2000);
                     PumpUntil([] { return false; }, 200);
                     // A day of this month's middle weeks.
                     const wxRect rect = combo->GetPopupControl()->GetControl()->GetScreenRect();
                     // Horizontally centred and 58% down the calendar, a day in December 2026's
                     // middle weeks, so the pick cannot be the 1st shown before.
                     keys.MouseMove(rect.x + rect.width / 2, rect.y + rect.height * 58 / 100);
                     // A person's double click: the second press follows
                     // the first's handling.
                     keys.MouseClick();
                     if (clicks == 2) {
                         // The 150 ms gap makes the second press arrive after the first has been
                         // handled and the calendar has closed.
                         PumpUntil([] { return false; }, 150);
                         keys.MouseClick();
                     }
                     EXPECT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }, 3000));
                     // Gives a stray second click time to land on whatever lay beneath.
                     PumpUntil([] { return false; }, 300);
                     EXPECT_TRUE(DateText(&dialog, D::kIdFrom).StartsWith("2026/12/")) << clicks;
                     // A new day was picked rather than the 2026/12/01 held before.
                     EXPECT_NE(DateText(&dialog, D::kIdFrom), "2026/12/01") << clicks;
                     EXPECT_EQ(buttons, 0) << clicks;
                 }
                 // A typed day counts at once: Enter was never pressed.
                 field->SetFocus();
                 PumpUntil([&] { return field->HasFocus(); }, 2000);
                 combo->SelectAll();
                 // Typed with no Enter and no focus change; the Delete click must still read it.
                 keys.Text("2026/11/30");
                 PumpUntil([] { return false; }, 100);
                 Click(&dialog, D::kIdDelete);
                 Click(&dialog, D::kIdExit);
             });
    // Delete is the only command that reached the price editor, and its period begins on the typed
    // 2026/11/30.
    ASSERT_EQ(editors.price->calls.size(), 1u);
    EXPECT_EQ(editors.price->calls[0].period.from.ToInt(), 20261130);
}

// Enter typed into an edit field presses the default button 終了.
TEST(MainDlgTest, EnterInAnEditEndsTheProgram) {
    TestEditors editors;
    CMainDlg dialog(nullptr, "", 20, editors.Source());
    int result = 0;
    RunModal([&] { return result = dialog.DoModal(); },
             [&] {
                 dialog.Raise();
                 // Focus is in a text field, not on a button, so Enter goes to the default button.
                 dialog.FindWindow(D::kIdCodesEdit)->SetFocus();
                 PumpUntil([] { return false; }, 200);
                 wxUIActionSimulator keys;
                 keys.Char(WXK_RETURN);
                 EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }, 3000));
             });
    // The same result as clicking 終了.
    EXPECT_EQ(result, 1);
}

TEST(MainDlgTest, EachTableEnablesItsControls) {
    TestEditors editors;
    CMainDlg dialog(nullptr, "", 20, editors.Source());
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 // A table's radio id and whether it enables the period controls, the two quick-DB
                 // buttons and the all-listed choice.
                 struct Case {
                     int table;
                     bool period, quick, all;
                 };
                 // The brand table comes last, so its states are seen after the others have
                 // changed them.
                 const Case cases[] = {{D::kIdDivideTable, false, false, false},
                                       {D::kIdPriceTable, true, true, false},
                                       {D::kIdMarginTable, true, true, false},
                                       {D::kIdBrandTable, false, false, true}};
                 for (const Case& c : cases) {
                     Choose(&dialog, c.table);
                     // Period choice, latest-day choice and both date boxes share one enabled
                     // state.
                     for (int id : {D::kIdPeriod, D::kIdLatestDay, D::kIdFrom, D::kIdTo})
                         EXPECT_EQ(Enabled(&dialog, id), c.period) << c.table << " " << id;
                     for (int id : {D::kIdCreateQuickDB, D::kIdAddQuickDB})
                         EXPECT_EQ(Enabled(&dialog, id), c.quick) << c.table << " " << id;
                     EXPECT_EQ(Enabled(&dialog, D::kIdAllListed), c.all) << c.table;
                 }
                 Click(&dialog, D::kIdExit);
             });
}

TEST(MainDlgTest, BrandListMessagesStopTheCommandBeforeTheEditor) {
    CapturedBoxes boxes;
    TestEditors editors;
    CMainDlg dialog(nullptr, "/old", 20, editors.Source());
    RunModal(
        [&] { return dialog.DoModal(); },
        [&] {
            // The codes edit stays empty, so the download stops with 銘柄コードが入力されていません.
            Choose(&dialog, D::kIdTypedCodes);
            Click(&dialog, D::kIdDownload);
            // No brand file was chosen, so Delete stops with 銘柄ファイルが入力されていません.
            Choose(&dialog, D::kIdBrandFile);
            Click(&dialog, D::kIdDelete);
            // The split table cannot use "all listed": it is unchecked with
            // no other choice in its place.
            Choose(&dialog, D::kIdAllListed);
            Choose(&dialog, D::kIdDivideTable);
            EXPECT_FALSE(Checked(&dialog, D::kIdAllListed));
            for (int id : {D::kIdTypedCodes, D::kIdBrandFile, D::kIdFromCode, D::kIdQuickFileCodes})
                EXPECT_FALSE(Checked(&dialog, id)) << id;
            // With no brand-list choice checked, export stops with 銘柄リストが指定されていません.
            Click(&dialog, D::kIdExportCsv);
            Click(&dialog, D::kIdExit);
        });
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, "銘柄コードが入力されていません");
    EXPECT_EQ(boxes.boxes[1].text, "銘柄ファイルが入力されていません");
    EXPECT_EQ(boxes.boxes[2].text, "銘柄リストが指定されていません");
    // These checks show their text with an empty caption.
    for (const auto& box : boxes.boxes)
        EXPECT_EQ(box.caption, "");
    // All three messages came before either editor was called.
    for (TestEditor* editor : {editors.brand.get(), editors.divide.get()})
        EXPECT_TRUE(editor->calls.empty());
}

TEST(MainDlgTest, CommandsCarryFolderListPeriodAndFlags) {
    CapturedBoxes boxes;
    TestEditors editors;
    // 33 is the tolerance that the AddQuickDB call later carries.
    CMainDlg dialog(nullptr, "/old", 33, editors.Source());
    // The save chooser answers /out.csv and the open chooser /in.csv, so each path shows which
    // chooser the command used.
    dialog.SetFileChooser([](CMainDlg::FileChoice choice) {
        return String(choice == CMainDlg::FileChoice::SaveCsv ? "/out.csv" : "/in.csv");
    });
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Type(&dialog, D::kIdFolder, "/new folder");
                 Choose(&dialog, D::kIdPriceTable);
                 Choose(&dialog, D::kIdTypedCodes);
                 Type(&dialog, D::kIdCodesEdit, "7203,6758");
                 // A reversed period is put right silently.
                 SetDate(&dialog, D::kIdFrom, 2024, 3, 10);
                 SetDate(&dialog, D::kIdTo, 2024, 1, 5);
                 // The box is cleared, yet the Delete call below carries archiveFirst set.
                 static_cast<wxCheckBox*>(dialog.FindWindow(D::kIdArchiveFirst))->SetValue(false);
                 Click(&dialog, D::kIdDelete);
                 Click(&dialog, D::kIdExportCsv);
                 Click(&dialog, D::kIdImportCsv);
                 Click(&dialog, D::kIdAddQuickDB);
                 // Latest-day only is chosen before CreateQuickDB, which still carries the typed
                 // codes.
                 Choose(&dialog, D::kIdLatestDay);
                 Click(&dialog, D::kIdCreateQuickDB);
                 Click(&dialog, D::kIdExit);
             });
    const std::vector<TestEditor::Call>& calls = editors.price->calls;
    // One call for each of the five commands, in the order they were clicked.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].operation, "Delete");
    EXPECT_EQ(calls[0].codes, (std::vector<std::string>{"7203", "6758"}));
    EXPECT_EQ(calls[0].folder, "/new folder");
    EXPECT_EQ(calls[0].period.from.ToInt(), 20240105);
    EXPECT_EQ(calls[0].period.to.ToInt(), 20240310);
    EXPECT_FALSE(calls[0].period.latestDayOnly);
    EXPECT_EQ(calls[1].operation, "ExportCsv");
    EXPECT_EQ(calls[2].operation, "ImportCsv");
    EXPECT_EQ(calls[3].operation, "AddQuickDB");
    EXPECT_EQ(calls[3].tolerance, 33);
    EXPECT_EQ(calls[4].operation, "CreateQuickDB");
    EXPECT_EQ(calls[4].codes, (std::vector<std::string>{"7203", "6758"}));
    EXPECT_EQ(editors.price->savePath, "/out.csv");
    EXPECT_EQ(editors.price->openPath, "/in.csv");
    EXPECT_TRUE(editors.price->calls[0].archiveFirst) << "only a download sets the flag";
    // The quick-file job ran under the mini dialog.
    EXPECT_EQ(editors.price->miniResult, platform::ui::kAnswerOk);
    // The test editors raise no boxes, and the dialog adds none after these commands.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(MainDlgTest, DownloadRunsTheJobUnderTheProgressDialog) {
    CapturedBoxes boxes;
    TestEditors editors;
    CMainDlg dialog(nullptr, "/data", 20, editors.Source());
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Choose(&dialog, D::kIdMarginTable);
                 Choose(&dialog, D::kIdTypedCodes);
                 Type(&dialog, D::kIdCodesEdit, "7203");
                 static_cast<wxCheckBox*>(dialog.FindWindow(D::kIdArchiveFirst))->SetValue(false);
                 // Queued before the click because Download blocks in the progress dialog's modal
                 // loop; the queued call runs inside that loop.
                 wxTheApp->CallAfter([&] {
                     wxDialog* progress = ShownModal();
                     // ShownModal gives the topmost modal dialog; the main dialog there means no
                     // progress dialog opened.
                     ASSERT_NE(progress, &dialog) << "no progress dialog";
                     Click(progress, CWorkerDlg::kIdStart);
                     // The dialog closes by itself once the job ends.
                     EXPECT_TRUE(PumpUntil([&] { return !progress->IsModal(); }));
                 });
                 Click(&dialog, D::kIdDownload);
                 Click(&dialog, D::kIdExit);
             });
    ASSERT_EQ(editors.margin->calls.size(), 1u);
    EXPECT_FALSE(editors.margin->calls[0].archiveFirst);
    // Start ran the job exactly once.
    EXPECT_EQ(editors.margin->runs, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The completion message follows the closed progress dialog.
    EXPECT_EQ(boxes.boxes[0].text, "ダウンロードまたは処理を完了しました");
}

TEST(MainDlgTest, NewDatabaseAsksForTheFolderAndReports) {
    ScratchFolder scratch;
    // A folder that does not yet exist, under a Japanese name.
    const std::string folder = scratch.File("新しいDB");
    TestEditors editors;
    CMainDlg dialog(nullptr, folder, 20, editors.Source());
    std::vector<std::pair<std::string, std::string>> shown;
    // The first click is answered No, so nothing is created.
    int answer = platform::ui::kAnswerNo;
    // Records each box's text and caption and answers with the current choice.
    platform::ui::SetMessageBoxHook([&](const std::string& text, const std::string& caption, int) {
        shown.emplace_back(text, caption);
        return answer;
    });
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Click(&dialog, D::kIdNewDatabase);
                 answer = platform::ui::kAnswerYes;
                 // Answered Yes, so the folder is made and the database created.
                 Click(&dialog, D::kIdNewDatabase);
                 // The folder now exists: no question is asked, and the expected list shows this
                 // creation failing.
                 Click(&dialog, D::kIdNewDatabase);
                 Click(&dialog, D::kIdExit);
             });
    // The hook is cleared so that later tests get the normal boxes.
    platform::ui::SetMessageBoxHook({});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"フォルダは存在しません。作成しますか？", "DBの新規作成"},
        {"フォルダは存在しません。作成しますか？", "DBの新規作成"},
        {"DBを新規作成しました", "DBの新規作成"},
        {"DBファイルを作成できませんでした", "DBの新規作成"}};
    EXPECT_EQ(shown, expected);
    CRanzel3 db;
    // The database file made by the second click opens.
    EXPECT_TRUE(db.OpenDatabase(folder + "/stock.mdb"));
}

TEST(MainDlgTest, AllListedReadsTheBrandTableOrReportsIt) {
    CapturedBoxes boxes;
    ScratchFolder scratch;
    SampleDataOptions options;
    options.brands = 5;
    options.years = 1;
    // A data folder whose brand table holds sample brands to list.
    ASSERT_TRUE(WriteSampleDataFolder(scratch.File("data"), options));
    TestEditors editors;
    CMainDlg dialog(nullptr, scratch.File("data"), 20, editors.Source());
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Choose(&dialog, D::kIdAllListed);
                 // With all listed, the codes come from the brand table of the folder in the edit
                 // field.
                 Click(&dialog, D::kIdDelete);
                 // A folder with no database, so the second Delete cannot read the brand table.
                 Type(&dialog, D::kIdFolder, scratch.File("none"));
                 Click(&dialog, D::kIdDelete);
                 Click(&dialog, D::kIdExit);
             });
    // Only the first Delete reached the editor; the second stopped at its message.
    ASSERT_EQ(editors.brand->calls.size(), 1u);
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(scratch.File("data") + "/stock.mdb"));
    StringList codes;
    // The empty lower bound returns every code in the table, which must match the call's list in
    // order.
    ASSERT_TRUE(db.GetCodesFrom("", codes));
    EXPECT_EQ(editors.brand->calls[0].codes, std::vector<std::string>(codes.begin(), codes.end()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "データベースへの接続ができませんでした");
}

} // namespace
