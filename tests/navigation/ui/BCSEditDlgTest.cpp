// The column-spec editor's window over a scratch profile: its lists, the
// fields a selected row fills, column commands with their messages, the
// name prompt's texts, and the spec files it leaves.
#include "../../library/ScratchFolder.h"
#include "../../common/ModalDriver.h"
#include "navigation/BCSEditDlg.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/NewNameDlg.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

namespace {

using platform::ui::FromWx;

// Looks up a control by id in whichever modal dialog is showing at the moment of the call; it
// gives null when no dialog is showing or the window with that id is of another type.
template <typename Control> Control* Get(int id) {
    wxDialog* dialog = ShownModal();
    return dialog ? dynamic_cast<Control*>(dialog->FindWindow(id)) : nullptr;
}
wxChoice* Choice(int id) {
    return Get<wxChoice>(id);
}
wxListCtrl* Columns() {
    return Get<wxListCtrl>(CBCSEditDlg::kIdColumns);
}

// The choice's entries as UTF-8 strings in display order, so a whole list can be compared at once.
std::vector<std::string> Entries(wxChoice* choice) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        out.push_back(FromWx(choice->GetString(i)));
    return out;
}

// "(none)" stands for wxNOT_FOUND, so "no selection" can be told apart in comparisons from a
// selected entry's text.
std::string Selected(wxChoice* choice) {
    return choice->GetSelection() == wxNOT_FOUND ? "(none)" : FromWx(choice->GetStringSelection());
}

// The list's rows as the user reads them.
std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    wxListCtrl* list = Columns();
    // Each row's four columns are joined by "|", e.g. "Name|NAME()|文字列|左寄せ"; four matches the four
    // headers the first test checks.
    for (long row = 0; row < list->GetItemCount(); ++row) {
        std::string text;
        for (int column = 0; column < 4; ++column)
            text += (column ? "|" : "") + FromWx(list->GetItemText(row, column));
        rows.push_back(text);
    }
    return rows;
}

// A row clicked: its state, then the notice the list sends.
void SelectRow(long row) {
    wxListCtrl* list = Columns();
    // The selection notice is also sent by hand, with the row in m_itemIndex, so the dialog's
    // handler sees the same event a click gives.
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, CBCSEditDlg::kIdColumns);
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(event);
}

std::string Text(int id) {
    return FromWx(Get<wxTextCtrl>(id)->GetValue());
}

// Each line holds name, formula, format code, width and alignment code, as the saved file in the
// second test shows: Name is format 5 (文字列), width 80, alignment 0 (左寄せ). The blank line ends the
// section, and an untouched file must still read exactly this.
const char kA[] =
    "<Columns>\r\nName,NAME(),5,80,0\r\nPER,PER(),2,60,1\r\nCode,CODE(),5,50,2\r\n\r\n";

class BCSEditDlgTest : public ::testing::Test {
protected:
    // Each test starts from these three specs on disk; the singleton manager is cleared first so
    // specs left by another test cannot show up in the lists.
    void SetUp() override {
        folder.Write("A.qf5", kA);
        folder.Write("B.qf5", "<Columns>\r\nPBR,PBR(),2,60,1\r\n\r\n");
        // C's format 12 and alignment 7 have no entry in the choices, which is why the first test
        // reads them as "その他".
        folder.Write("C.qf5", "<Columns>\r\nOdd,PRICE(),12,60,7\r\n\r\n");
        Specs().Clear();
        ASSERT_TRUE(Specs().LoadAll(folder.Path()));
    }
    // Clearing after each test also removes the files of specs deleted during it, as the last
    // test's end checks.
    void TearDown() override { Specs().Clear(); }

    static CColumnSpecManager& Specs() { return CColumnSpecManager::Instance(); }

    ScratchFolder folder;
};

TEST_F(BCSEditDlgTest, OpensWithoutASpecAndListsEverythingInItsOrder) {
    CapturedBoxes boxes;
    // An empty spec name opens the editor with no spec selected and no rows.
    CBCSEditDlg editor("", true);
    EXPECT_EQ(RunModal([&] { return editor.DoModal(nullptr); },
                       [&] {
                           EXPECT_EQ(FromWx(ShownModal()->GetTitle()), "リストビューの編集");
                           ExpectLabelsClear(ShownModal());
                           wxChoice* specs = Choice(CBCSEditDlg::kIdSpecs);
                           // C, B, A: the reverse of the names' order; a newly made spec goes on
                           // top, as D does in the last test.
                           EXPECT_EQ(Entries(specs), (std::vector<std::string>{"C", "B", "A"}));
                           EXPECT_EQ(Selected(specs), "(none)");
                           EXPECT_TRUE(specs->IsEnabled());
                           // The format choice's index runs opposite to the stored code: index i
                           // is stored as 8 − i. For example, 実数(少数2桁) at index 6 is code 2, and
                           // index 5 is written as 3 in the second test.
                           EXPECT_EQ(Entries(Choice(CBCSEditDlg::kIdFormat)),
                                     (std::vector<std::string>{
                                         "大きな実数", "取引値(桁区切りあり)", "真偽値(○か×)",
                                         "文字列", "符号付き実数(少数2桁)", "符号付き実数(少数1桁)",
                                         "実数(少数2桁)", "実数(少数1桁)", "整数"}));
                           // These entries are not in code order: 右寄せ is code 1, 左寄せ is 0 and 中央
                           // is 2, as spec A's rows read.
                           EXPECT_EQ(Entries(Choice(CBCSEditDlg::kIdAlignment)),
                                     (std::vector<std::string>{"右寄せ", "左寄せ", "中央"}));
                           EXPECT_EQ(Selected(Choice(CBCSEditDlg::kIdFormat)), "(none)");
                           EXPECT_EQ(Selected(Choice(CBCSEditDlg::kIdAlignment)), "(none)");
                           wxListCtrl* list = Columns();
                           ASSERT_EQ(list->GetColumnCount(), 4);
                           const std::pair<const char*, int> headers[] = {
                               {"カラム名", 110}, {"計算式", 170}, {"書式", 140}, {"表示位置", 70}};
                           for (int i = 0; i < 4; ++i) {
                               wxListItem header;
                               header.SetMask(wxLIST_MASK_TEXT);
                               list->GetColumn(i, header);
                               EXPECT_EQ(FromWx(header.GetText()), headers[i].first);
                               EXPECT_EQ(list->GetColumnWidth(i), headers[i].second);
                           }
                           // No spec: every column button does nothing.
                           Type(ShownModal(), CBCSEditDlg::kIdFormula, "PER()");
                           for (int id :
                                {CBCSEditDlg::kIdAdd, CBCSEditDlg::kIdChange,
                                 CBCSEditDlg::kIdRemove, CBCSEditDlg::kIdUp, CBCSEditDlg::kIdDown,
                                 CBCSEditDlg::kIdCopy, CBCSEditDlg::kIdDelete})
                               Click(ShownModal(), id);
                           // With no spec loaded, Add puts in no row even though a formula that
                           // parses is typed.
                           EXPECT_EQ(list->GetItemCount(), 0);
                           // A column of an unknown format and alignment reads "その他".
                           Choose(ShownModal(), CBCSEditDlg::kIdSpecs, 0);
                           EXPECT_EQ(Rows(), std::vector<std::string>{"Odd|PRICE()|その他|その他"});
                           // A row whose format has no entry leaves the format choice as it was:
                           // the index 1 chosen here is still shown after the row is selected.
                           Choose(ShownModal(), CBCSEditDlg::kIdFormat, 1);
                           SelectRow(0);
                           EXPECT_EQ(Text(CBCSEditDlg::kIdName), "Odd");
                           EXPECT_EQ(Selected(Choice(CBCSEditDlg::kIdFormat)),
                                     "取引値(桁区切りあり)");
                           // OK ends the loop with 1, no message box has been shown, and A's file
                           // is still byte for byte as written.
                           Click(ShownModal(), wxID_OK);
                       }),
              1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(folder.Read("A.qf5"), kA);
}

TEST_F(BCSEditDlgTest, EditsColumnsAndSavesThemOnOk) {
    CapturedBoxes boxes;
    // Naming spec A opens the editor with A selected and its columns listed.
    CBCSEditDlg editor("A", true);
    EXPECT_EQ(
        RunModal([&] { return editor.DoModal(nullptr); },
                 [&] {
                     EXPECT_EQ(Selected(Choice(CBCSEditDlg::kIdSpecs)), "A");
                     EXPECT_EQ(Rows(), (std::vector<std::string>{"Name|NAME()|文字列|左寄せ",
                                                                 "PER|PER()|実数(少数2桁)|右寄せ",
                                                                 "Code|CODE()|文字列|中央"}));
                     SelectRow(1);
                     EXPECT_EQ(Text(CBCSEditDlg::kIdName), "PER");
                     EXPECT_EQ(Text(CBCSEditDlg::kIdFormula), "PER()");
                     EXPECT_EQ(Selected(Choice(CBCSEditDlg::kIdFormat)), "実数(少数2桁)");
                     EXPECT_EQ(Selected(Choice(CBCSEditDlg::kIdAlignment)), "右寄せ");

                     // Refused changes say why and leave the row as it was.
                     Type(ShownModal(), CBCSEditDlg::kIdFormula, "PER(");
                     // The formula "PER(" does not parse, so this change is refused with the first
                     // box.
                     Click(ShownModal(), CBCSEditDlg::kIdChange);
                     // The trailing blank is accepted and dropped, as the row's "PER()" after the
                     // later change shows. This change is refused only for the name "[Config]",
                     // which gives the second box.
                     Type(ShownModal(), CBCSEditDlg::kIdFormula, "PER() ");
                     Type(ShownModal(), CBCSEditDlg::kIdName, "[Config]");
                     Click(ShownModal(), CBCSEditDlg::kIdChange);
                     EXPECT_EQ(Rows()[1], "PER|PER()|実数(少数2桁)|右寄せ");
                     // Blanks after the name are dropped as well. Format index 5 is later saved as
                     // code 3, while width 60 and alignment 1 stay.
                     Type(ShownModal(), CBCSEditDlg::kIdName, "株価収益率  ");
                     Choose(ShownModal(), CBCSEditDlg::kIdFormat, 5); // 符号付き実数(少数1桁)
                     Click(ShownModal(), CBCSEditDlg::kIdChange);
                     EXPECT_EQ(Rows()[1], "株価収益率|PER()|符号付き実数(少数1桁)|右寄せ");
                     // After a change, no row stays selected.
                     EXPECT_EQ(Columns()->GetSelectedItemCount(), 0);

                     // Added at the end, 100 wide; a bad formula adds nothing.
                     Type(ShownModal(), CBCSEditDlg::kIdName, "出来高");
                     Type(ShownModal(), CBCSEditDlg::kIdFormula, "VOLUME(");
                     // "VOLUME(" is refused with the third box, so the row count stays 3.
                     Click(ShownModal(), CBCSEditDlg::kIdAdd);
                     EXPECT_EQ(Rows().size(), 3u);
                     Type(ShownModal(), CBCSEditDlg::kIdFormula, "VOLUME()");
                     Choose(ShownModal(), CBCSEditDlg::kIdAlignment, 2); // 中央
                     // The new column takes the format still chosen from the change above (code 3)
                     // and alignment index 2, which is stored as code 2.
                     Click(ShownModal(), CBCSEditDlg::kIdAdd);
                     ASSERT_EQ(Rows().size(), 4u);
                     EXPECT_EQ(Rows()[3], "出来高|VOLUME()|符号付き実数(少数1桁)|中央");

                     // Moved up: the moved row is selected and is the current column.
                     SelectRow(3);
                     Click(ShownModal(), CBCSEditDlg::kIdUp);
                     EXPECT_EQ(Rows()[2], "出来高|VOLUME()|符号付き実数(少数1桁)|中央");
                     EXPECT_EQ(Columns()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED),
                               2);
                     // The first Down moves the row back to the last place.
                     Click(ShownModal(), CBCSEditDlg::kIdDown);
                     Click(ShownModal(), CBCSEditDlg::kIdDown); // the last: nothing
                     EXPECT_EQ(Rows()[3], "出来高|VOLUME()|符号付き実数(少数1桁)|中央");
                     SelectRow(0);
                     // Removing row 0 takes out the Name column.
                     Click(ShownModal(), CBCSEditDlg::kIdRemove);
                     Click(ShownModal(), CBCSEditDlg::kIdRemove); // no current column
                     EXPECT_EQ(Rows().size(), 3u);
                     EXPECT_EQ(folder.Read("A.qf5"), kA); // nothing written before OK
                     Click(ShownModal(), wxID_OK);
                 }),
        1);
    // Three boxes, in order: bad formula, bad name, bad formula.
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, "計算式に誤りがあります");
    EXPECT_EQ(boxes.boxes[0].caption, "");
    EXPECT_EQ(boxes.boxes[1].text, "このカラム名は使えません");
    EXPECT_EQ(boxes.boxes[2].text, "計算式に誤りがあります");
    // Columns are saved in list order, and 出来高 got the width 100.
    EXPECT_EQ(folder.Read("A.qf5"), "<Columns>\r\n株価収益率,PER(),3,60,1\r\nCode,CODE(),5,50,2\r\n"
                                    "出来高,VOLUME(),3,100,2\r\n\r\n");
}

TEST_F(BCSEditDlgTest, NewCopyAndDeleteGoThroughTheNamePromptAndTheQuestions) {
    // Every question box is answered yes.
    CapturedBoxes boxes(platform::ui::kAnswerYes);
    std::vector<std::string> prompts;
    // The name prompt's own loop runs these steps.
    auto answerPrompt = [&prompts](const char* name) {
        wxTheApp->CallAfter([&prompts, name] {
            wxDialog* prompt = ShownModal();
            // The label is the prompt's first control.
            auto* label = dynamic_cast<wxStaticText*>(prompt->GetChildren().GetFirst()->GetData());
            prompts.push_back(FromWx(prompt->GetTitle()) + "/" +
                              (label ? FromWx(label->GetLabel()) : "?"));
            Type(prompt, CNewNameDlg::kIdName, name);
            Click(prompt, wxID_OK);
        });
    };
    CBCSEditDlg editor("B", true);
    EXPECT_EQ(
        RunModal([&] { return editor.DoModal(nullptr); },
                 [&] {
                     SelectRow(0);
                     // Removing B's only column leaves B edited, which makes the later switch to D
                     // ask about saving it.
                     Click(ShownModal(), CBCSEditDlg::kIdRemove); // unsaved
                     answerPrompt("B");
                     // The name B is taken, so the first box says no view could be made; no save
                     // question is asked for this attempt, since that box comes second.
                     Click(ShownModal(), CBCSEditDlg::kIdNew); // refused: used
                     answerPrompt("D");
                     // With D, the save question about B comes first and is answered yes, so B is
                     // written with no columns. D is then made empty, put on top and selected.
                     Click(ShownModal(), CBCSEditDlg::kIdNew);
                     wxChoice* specs = Choice(CBCSEditDlg::kIdSpecs);
                     EXPECT_EQ(Entries(specs), (std::vector<std::string>{"D", "C", "B", "A"}));
                     EXPECT_EQ(Selected(specs), "D");
                     EXPECT_TRUE(Rows().empty());
                     answerPrompt("E");
                     // Index 3 is A. Copy prompts with the copy title and makes E, which holds A's
                     // three rows.
                     Choose(ShownModal(), CBCSEditDlg::kIdSpecs, 3);
                     Click(ShownModal(), CBCSEditDlg::kIdCopy);
                     EXPECT_EQ(Selected(specs), "E");
                     EXPECT_EQ(Rows().size(), 3u);
                     // Delete asks first, and on yes drops E from the list and leaves no spec
                     // selected.
                     Click(ShownModal(), CBCSEditDlg::kIdDelete);
                     EXPECT_EQ(Entries(specs), (std::vector<std::string>{"D", "C", "B", "A"}));
                     EXPECT_EQ(Selected(specs), "(none)");
                     EXPECT_TRUE(Rows().empty());
                     // Cancel ends the loop with 2, the result checked below.
                     Click(ShownModal(), wxID_CANCEL);
                 }),
        2);
    // Three prompts: both New attempts and the Copy, each with the same label.
    EXPECT_EQ(prompts,
              std::vector<std::string>({"新規リストビューの作成/新規リストビューの名前",
                                        "新規リストビューの作成/新規リストビューの名前",
                                        "リストビューのコピーの作成/新規リストビューの名前"}));
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, "新しいビューを作成できませんでした");
    EXPECT_EQ(boxes.boxes[0].caption, "");
    EXPECT_EQ(boxes.boxes[1].text, "Bは編集されています。保存しますか？");
    EXPECT_EQ(boxes.boxes[1].caption, "Ostrala");
    EXPECT_EQ(boxes.boxes[2].text, "削除してよろしいですか？");
    // B was saved on the way to D; the deleted copy's file stays until the
    // manager is cleared.
    EXPECT_EQ(folder.Read("B.qf5"), "<Columns>\r\n\r\n");
    EXPECT_EQ(folder.Read("D.qf5"), "<Columns>\r\n\r\n");
    EXPECT_EQ(Specs().Find("E"), nullptr);
    // E is gone from the manager, but its file still holds A's text; only Clear removes it.
    EXPECT_EQ(folder.Read("E.qf5"), kA);
    Specs().Clear();
    EXPECT_FALSE(platform::fs::Exists(folder.File("E.qf5")));
}

} // namespace
