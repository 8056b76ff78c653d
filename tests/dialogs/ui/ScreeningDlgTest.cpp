// The screening filter editor's window over a scratch profile: the list of
// screenings, saves and their messages, new and deleted screenings, and the
// easy screening sheet run from it.
#include "../../library/ScratchFolder.h"
#include "../../common/ModalDriver.h"
#include "core/SettingsDocument.h"
#include "dialogs/ScreeningDlg.h"
#include "dialogs/ScreeningSheet.h"
#include "engine/BrandFilter.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

namespace {

using platform::ui::FromWx;

wxChoice* Filters() {
    // Looks the control up in whatever dialog is modal now, so it follows the editor and not the
    // sheet it opens.
    return dynamic_cast<wxChoice*>(ShownModal()->FindWindow(CScreeningDlg::kIdFilters));
}

std::string Condition() {
    return FromWx(dynamic_cast<wxTextCtrl*>(ShownModal()->FindWindow(CScreeningDlg::kIdCondition))
                      ->GetValue());
}

// An entry chosen as a person does: the selection, then its notice.
void Choose(int index) {
    // The selection first, then the event, so a handler reading GetSelection sees the new entry.
    Filters()->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, CScreeningDlg::kIdFilters);
    event.SetEventObject(Filters());
    event.SetInt(index);
    Filters()->GetEventHandler()->ProcessEvent(event);
}

class ScreeningDlgTest : public ::testing::Test {
protected:
    // Three screenings A, B and C with the same condition are saved as .qf4 files, then loaded by
    // the manager the dialog edits.
    void SetUp() override {
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE(CFilterScreening("PRICE() >= 100", name)
                            .Save(folder.File(std::string(name) + ".qf4")));
        ASSERT_TRUE(manager.LoadAll(folder.Path()));
    }

    // The manager's filter of that name as a CFilterScreening; null when no filter has the name or
    // it is of another type.
    CFilterScreening* Find(const char* name) {
        for (const auto& filter : manager)
            if (filter->GetName() == name) return dynamic_cast<CFilterScreening*>(filter.get());
        return nullptr;
    }

    CScreeningDlg Editor(CFilterScreening* filter) {
        // The dialog's name prompt is replaced by a function returning `nextName`, so each New
        // takes whatever name the test set before the click.
        return CScreeningDlg(filter, manager, [this](wxWindow*) { return nextName; });
    }

    // Reads a saved file with its own CSettingsDocument and joins the section as key=value;. A
    // file that fails to load reads as "(unreadable)", so a check against it fails with a readable
    // text.
    std::string Section(const std::string& file, const char* section) {
        CSettingsDocument document;
        if (!document.Load(folder.File(file))) return "(unreadable)";
        std::string out;
        for (const auto& [key, value] : document.GetSection(section))
            out += key + "=" + value.ToString() + ";";
        return out;
    }

    ScratchFolder folder;
    CUserFilterManager manager;
    std::optional<String> nextName;
    // Records each message box's text and caption while the fixture lives.
    CapturedBoxes boxes;
};

TEST_F(ScreeningDlgTest, ListsTheScreeningsLastFirstWithThePreselectedShown) {
    CScreeningDlg editor = Editor(Find("B"));
    // The condition changes on the filter object after the editor is built. The dialog shows the
    // new condition when A is chosen, so it reads a filter's condition when that filter is chosen.
    Find("A")->GetCondition().SetExpression("VOLUME() >= 1000");
    EXPECT_EQ(RunModal([&] { return editor.DoModal(nullptr); },
                       [&] {
                           ExpectTextsWhole(ShownModal());
                           ASSERT_EQ(Filters()->GetCount(), 3u);
                           // The list runs last loaded first: C, B, A.
                           EXPECT_EQ(FromWx(Filters()->GetString(0)), "C");
                           EXPECT_EQ(FromWx(Filters()->GetString(2)), "A");
                           EXPECT_EQ(FromWx(Filters()->GetStringSelection()), "B");
                           EXPECT_EQ(Condition(), "PRICE() >= 100");
                           Choose(2);
                           EXPECT_EQ(Condition(), "VOLUME() >= 1000");
                           Click(ShownModal(), wxID_CANCEL);
                       }),
              2);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ScreeningDlgTest, OkStaysOpenOnABadConditionAndSavesAGoodOne) {
    CScreeningDlg editor = Editor(Find("A"));
    const std::string before = folder.Read("A.qf4");
    EXPECT_EQ(RunModal([&] { return editor.DoModal(nullptr); },
                       [&] {
                           // A condition with nothing after the operator is refused by OK with one
                           // box, and the file is left unchanged.
                           Type(ShownModal(), CScreeningDlg::kIdCondition, "PRICE() >=");
                           Click(ShownModal(), wxID_OK);
                           ASSERT_NE(ShownModal(), nullptr);
                           EXPECT_EQ(folder.Read("A.qf4"), before);
                           Type(ShownModal(), CScreeningDlg::kIdCondition, "PER() <= 15");
                           Click(ShownModal(), wxID_OK);
                       }),
              1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "条件式に誤りがあります");
    EXPECT_EQ(boxes.boxes[0].caption, "Ostrala");
    // Only the good condition is saved, under Config together with the filter's name.
    EXPECT_EQ(Section("A.qf4", "Config"), "CondExpr=PER() <= 15;Name=A;");
}

TEST_F(ScreeningDlgTest, WithoutAFilterSavesSucceedAndEasyEditDoesNothing) {
    CScreeningDlg editor = Editor(nullptr);
    EXPECT_EQ(RunModal([&] { return editor.DoModal(nullptr); },
                       [&] {
                           // Without a filter nothing is selected and the condition is empty.
                           // Apply and OK then succeed without a box; only Delete complains.
                           EXPECT_EQ(Filters()->GetSelection(), wxNOT_FOUND);
                           EXPECT_EQ(Condition(), "");
                           Click(ShownModal(), CScreeningDlg::kIdEasyEdit); // no sheet opens
                           Click(ShownModal(), CScreeningDlg::kIdApply);
                           Click(ShownModal(), CScreeningDlg::kIdDelete);
                           Click(ShownModal(), wxID_OK);
                       }),
              1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "削除したいフィルタが選択されていません");
}

TEST_F(ScreeningDlgTest, NewAndDeleteChangeTheFilesAndTheList) {
    CScreeningDlg editor = Editor(Find("A"));
    RunModal([&] { return editor.DoModal(nullptr); },
             [&] {
                 // A name with a slash is refused with a box. The name of an existing screening is
                 // refused with no box, and the list stays at three.
                 nextName = String("a/b");
                 Click(ShownModal(), CScreeningDlg::kIdNew);
                 nextName = String("B"); // used: refused without a word
                 Click(ShownModal(), CScreeningDlg::kIdNew);
                 EXPECT_EQ(Filters()->GetCount(), 3u);
                 nextName = String("D");
                 Click(ShownModal(), CScreeningDlg::kIdNew);
                 // "D" goes to the top of the list, index 0, with a condition of 0, and is saved
                 // to D.qf4.
                 ASSERT_EQ(Filters()->GetCount(), 4u);
                 EXPECT_EQ(Filters()->GetSelection(), 0);
                 EXPECT_EQ(FromWx(Filters()->GetStringSelection()), "D");
                 EXPECT_EQ(Condition(), "0");
                 // The list now reads D, C, B, A, so index 3 is A. The first Delete removes A.qf4
                 // and says so; the second Delete on the same entry gets the failure box.
                 Choose(3);
                 Click(ShownModal(), CScreeningDlg::kIdDelete);
                 Click(ShownModal(), CScreeningDlg::kIdDelete);
                 Click(ShownModal(), wxID_CANCEL);
             });
    EXPECT_EQ(Section("D.qf4", "Config"), "CondExpr=0;Name=D;");
    EXPECT_FALSE(platform::fs::Exists(folder.File("A.qf4")));
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, "この名前ではスクリーニングを作成できません");
    EXPECT_EQ(boxes.boxes[1].text, "フィルタを削除しました。次回起動時に有効になります");
    EXPECT_EQ(boxes.boxes[2].text, "フィルタを削除できませんでした");
}

TEST_F(ScreeningDlgTest, EasyEditKeepsTheAnswersAndShowsTheirExpression) {
    CScreeningDlg editor = Editor(Find("C"));
    std::string shown;
    RunModal([&] { return editor.DoModal(nullptr); },
             [&] {
                 // The sheet's own loop runs these steps.
                 wxTheApp->CallAfter([] {
                     wxWindow* basic = dynamic_cast<wxNotebook*>(
                                           ShownModal()->FindWindow(CScreeningSheet::kIdNotebook))
                                           ->GetCurrentPage();
                     dynamic_cast<wxComboBox*>(basic->FindWindow(1041))->SetSelection(2); // 100
                     Click(ShownModal(), wxID_OK);
                 });
                 // The sheet's OK stores its answers in the filter and writes them into C.qf4. The
                 // condition box then shows the expression built from those answers.
                 Click(ShownModal(), CScreeningDlg::kIdEasyEdit);
                 shown = Condition();
                 // A sheet cancelled changes nothing.
                 wxTheApp->CallAfter([] { Click(ShownModal(), wxID_CANCEL); });
                 Click(ShownModal(), CScreeningDlg::kIdEasyEdit);
                 EXPECT_EQ(Condition(), shown);
                 Click(ShownModal(), wxID_CANCEL);
             });
    EXPECT_EQ(shown, "PRICE() >= 100");
    // The editor closed with Cancel, yet C.qf4 holds the sheet's answers, so they were written
    // when the sheet was accepted.
    EXPECT_EQ(Section("C.qf4", "Config"), "CondExpr=PRICE() >= 100;Name=C;");
    const std::string easy = Section("C.qf4", "EasyConfig");
    EXPECT_NE(easy.find("PriceMin=100;"), std::string::npos) << easy;
    // Market1 is stored empty because its page was stored without a market chosen.
    EXPECT_NE(easy.find("Market1=;"), std::string::npos) << easy;
}

} // namespace
