// The column-spec editor's rules over a scratch profile: the working copy
// and its questions, column commands and the refused ones, and the specs
// created, copied and deleted with the files they leave.
#include "../library/ScratchFolder.h"
#include "navigation/BCSEditor.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/PropertyChoices.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using platform::ui::kAnswerNo;
using platform::ui::kAnswerOk;
using platform::ui::kAnswerYes;

// Plays the editor's host without windows: each message box is recorded in boxes and answered from
// the front of answers, and each name prompt is recorded in prompts as "caption/label" and
// answered with name.
class FakeHost : public IBCSEditorHost {
public:
    struct Box {
        String text;
        String caption;
        int buttons;
    };
    int Message(const String& text, const char* caption, int buttons) override {
        boxes.push_back({text, caption, buttons});
        // With no queued answer a box gets kAnswerOk, so a test that expects no question need not
        // queue one, and a question it did not expect still shows up in boxes.
        if (answers.empty()) return kAnswerOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<String> AskName(const char* caption, const char* label) override {
        prompts.push_back(String(caption) + "/" + label);
        // The same name answers every prompt until a test changes it; an empty optional acts out a
        // cancelled prompt.
        return name;
    }

    std::vector<Box> boxes;
    std::deque<int> answers;
    std::vector<String> prompts;
    std::optional<String> name;
};

// Spec A's exact file bytes: three columns written as name,formula,format,width,alignment and
// closed by a blank line. Tests compare the file against it to show that an unsaved edit never
// reached disk.
const char kA[] =
    "<Columns>\r\nName,NAME(),5,80,0\r\nPER,PER(),2,60,1\r\nCode,CODE(),5,50,2\r\n\r\n";

class BCSEditorTest : public ::testing::Test {
protected:
    // C is written last and is listed first; its format 12 and alignment 7 get the shared fallback
    // label, as the labels test shows for both codes.
    void SetUp() override {
        folder.Write("A.qf5", kA);
        folder.Write("B.qf5", "<Columns>\r\nPBR,PBR(),2,60,1\r\n\r\n");
        folder.Write("C.qf5", "<Columns>\r\nOdd,PRICE(),12,60,7\r\n\r\n");
        ASSERT_TRUE(specs.LoadAll(folder.Path()));
    }

    // Names in the order the editor lists them, so that a whole list is compared at once.
    std::vector<String> Listed(const CBCSEditor& editor) {
        std::vector<String> names;
        for (const CBrandColumnSpec* spec : editor.ListSpecs().entries)
            names.push_back(spec->GetName());
        return names;
    }
    // Both fields are set here; the refusal cases build BCSColumnFields by hand to leave a name or
    // a formula as std::nullopt.
    static BCSColumnFields Fields(const char* name, const char* formula, int format = 0,
                                  int alignment = 0) {
        return {String(name), String(formula), format, alignment};
    }
    // One text per spec, e.g. "PER=PER():2,60,1;" for a column named PER with format 2, width 60
    // and alignment 1, so one comparison checks both the order and every field.
    static String Columns(const CBrandColumnSpec* spec) {
        String out;
        for (const auto& column : *spec)
            out += column->name + "=" + column->formula + ":" + std::to_string(column->format) +
                   "," + std::to_string(column->width) + "," + std::to_string(column->alignment) +
                   ";";
        return out;
    }

    ScratchFolder folder;
    CColumnSpecManager specs;
    FakeHost host;
};

TEST_F(BCSEditorTest, ShowsSpecsNewestFirstAndAsksBeforeLeavingEdits) {
    CBCSEditor editor(specs, host, "B");
    EXPECT_EQ(Listed(editor), (std::vector<String>{"C", "B", "A"}));
    // Index 1 is B, the name passed to the constructor; an empty name selects nothing.
    EXPECT_EQ(editor.ListSpecs().selected, 1);
    EXPECT_EQ(CBCSEditor(specs, host, "").ListSpecs().selected, -1);

    editor.Show(specs.Find("A"));
    ASSERT_NE(editor.GetShown(), nullptr);
    EXPECT_EQ(editor.GetShown()->GetName(), "A");
    ASSERT_NE(editor.SelectColumn(2), nullptr);
    // Column 2 (Code) moved up one lands at index 1, which is the value returned, and the editor
    // counts as modified.
    EXPECT_EQ(editor.MoveColumn(-1), 1);
    EXPECT_TRUE(editor.IsModified());
    // The spec shown already keeps its working copy without a question.
    editor.Show(specs.Find("A"));
    EXPECT_EQ(Columns(editor.GetShown()),
              "Name=NAME():5,80,0;Code=CODE():5,50,2;PER=PER():2,60,1;");
    EXPECT_EQ(editor.GetCurrentColumn(), 1);
    EXPECT_TRUE(host.boxes.empty());

    // No: the manager's spec and its file stay as they were.
    host.answers = {kAnswerNo};
    // Leaving the modified A raises one Yes/No question with the spec's name in it; No drops the
    // edits and resets the current column.
    editor.Show(specs.Find("B"));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Aは編集されています。保存しますか？");
    EXPECT_EQ(host.boxes[0].caption, "Ostrala");
    EXPECT_EQ(host.boxes[0].buttons, platform::ui::kButtonsYesNo);
    EXPECT_EQ(folder.Read("A.qf5"), kA);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.GetCurrentColumn(), -1);

    // Yes writes the edits into the manager's spec and its file.
    editor.Show(specs.Find("A"));
    editor.SelectColumn(0);
    editor.RemoveColumn();
    // Yes is queued before switching, so the question raised by leaving A saves it: column 0
    // (Name) is gone from both the manager's spec and A.qf5.
    host.answers = {kAnswerYes};
    editor.Show(specs.Find("C"));
    EXPECT_EQ(Columns(specs.Find("A")), "PER=PER():2,60,1;Code=CODE():5,50,2;");
    EXPECT_EQ(folder.Read("A.qf5"), "<Columns>\r\nPER,PER(),2,60,1\r\nCode,CODE(),5,50,2\r\n\r\n");

    // No spec selected: nothing shown, nothing modified, no question.
    editor.SelectColumn(0);
    editor.RemoveColumn();
    editor.Show(nullptr);
    EXPECT_EQ(editor.GetShown(), nullptr);
    EXPECT_FALSE(editor.IsModified());
    // The two boxes are the No and Yes questions above; the edit made to C before Show(nullptr)
    // raised none.
    EXPECT_EQ(host.boxes.size(), 2u);
}

TEST_F(BCSEditorTest, ColumnCommandsAndTheFieldsTheyRefuse) {
    CBCSEditor editor(specs, host, "");
    // Nothing shown: every column command does nothing.
    EXPECT_EQ(editor.AddColumn(Fields("x", "PER()")), CBCSEditor::ColumnResult::kIgnored);
    EXPECT_EQ(editor.ChangeColumn(Fields("x", "PER()")), CBCSEditor::ColumnResult::kIgnored);
    // RemoveColumn reports false and MoveColumn returns -1 when there is nothing to act on.
    EXPECT_FALSE(editor.RemoveColumn());
    EXPECT_EQ(editor.MoveColumn(1), -1);
    EXPECT_EQ(editor.SelectColumn(0), nullptr);
    EXPECT_FALSE(editor.IsModified());

    editor.Show(specs.Find("B"));
    // A shown spec with no current column still ignores a change.
    EXPECT_EQ(editor.ChangeColumn(Fields("x", "PER()")), CBCSEditor::ColumnResult::kIgnored);
    EXPECT_FALSE(editor.IsModified());
    struct Case {
        BCSColumnFields fields;
        CBCSEditor::ColumnResult result;
    };
    // An unbalanced or missing formula gives kBadFormula; a name written like a section header,
    // such as [Config] or <Columns>, or a missing name gives kBadName; "[]" is accepted.
    const Case adds[] = {
        {Fields("Bad", "PER("), CBCSEditor::ColumnResult::kBadFormula},
        {Fields("[Config]", "PER()"), CBCSEditor::ColumnResult::kBadName},
        {Fields("<Columns>", "PER()"), CBCSEditor::ColumnResult::kBadName},
        {{std::nullopt, String("PER()"), 0, 0}, CBCSEditor::ColumnResult::kBadName},
        {{String("x"), std::nullopt, 0, 0}, CBCSEditor::ColumnResult::kBadFormula},
        // Trailing blanks go, leading ones stay; an empty name is a name.
        {Fields(" 出来高 \t\r\n", "VOLUME() ", 7, 2), CBCSEditor::ColumnResult::kDone},
        {Fields("", "PRICE()"), CBCSEditor::ColumnResult::kDone},
        {Fields("[]", "CODE()", 5, 1), CBCSEditor::ColumnResult::kDone},
    };
    for (const Case& add : adds)
        EXPECT_EQ(editor.AddColumn(add.fields), add.result) << add.fields.name.value_or("?");
    EXPECT_TRUE(editor.IsModified());
    // Each accepted add goes to the end with width 100 and keeps its format and alignment; the
    // refused ones leave B's own PBR column first and unchanged.
    const String added =
        "PBR=PBR():2,60,1; 出来高=VOLUME():7,100,2;=PRICE():0,100,0;[]=CODE():5,100,1;";
    EXPECT_EQ(Columns(editor.GetShown()), added);

    // A change that does not parse or names a header leaves the column as it was.
    ASSERT_NE(editor.SelectColumn(1), nullptr);
    EXPECT_EQ(editor.ChangeColumn(Fields("new", "VOLUME(")), CBCSEditor::ColumnResult::kBadFormula);
    EXPECT_EQ(editor.ChangeColumn(Fields("[x]", "PER()")), CBCSEditor::ColumnResult::kBadName);
    EXPECT_EQ(Columns(editor.GetShown()), added);
    // Column 1 is the added 出来高 column; a change that parses takes the new name, formula, format
    // and alignment in one step.
    EXPECT_EQ(editor.ChangeColumn(Fields("PER", "PER()", 4, 1)), CBCSEditor::ColumnResult::kDone);
    const CBrandColumnItem& changed = *(*editor.GetShown())[1];
    EXPECT_EQ(changed.width, 100); // kept
    EXPECT_EQ(changed.format, 4);
    EXPECT_EQ(changed.compiled.GetExpression(), "PER()"); // what the list evaluates

    // Moves stop at either end; a removed column leaves no current one.
    EXPECT_EQ(editor.MoveColumn(-1), 0);
    EXPECT_EQ(editor.MoveColumn(-1), -1);
    editor.SelectColumn(3);
    // Column 3 is the last, so a move down is refused and it stays current.
    EXPECT_EQ(editor.MoveColumn(1), -1);
    EXPECT_EQ(editor.GetCurrentColumn(), 3);
    EXPECT_TRUE(editor.RemoveColumn());
    EXPECT_EQ(editor.GetCurrentColumn(), -1);
    EXPECT_FALSE(editor.RemoveColumn());
    // With no current column left, ChangeColumn is ignored again.
    EXPECT_EQ(editor.ChangeColumn(Fields("x", "PER()")), CBCSEditor::ColumnResult::kIgnored);

    // Saved without a question, and read back whole.
    editor.Save(false);
    EXPECT_TRUE(host.boxes.empty());
    CBrandColumnSpec reread(folder.File("B.qf5"));
    // The file holds the moved PER first, the width 100 given at add, and no "[]" column.
    EXPECT_EQ(Columns(&reread), "PER=PER():4,100,1;PBR=PBR():2,60,1;=PRICE():0,100,0;");
}

TEST_F(BCSEditorTest, NewCopiedAndDeletedSpecs) {
    CBCSEditor editor(specs, host, "A");
    // B already exists, so CreateSpec fails; the header-form name [x] fails the same way.
    host.name = String("B"); // used
    EXPECT_FALSE(editor.CreateSpec());
    host.name = String("[x]");
    EXPECT_FALSE(editor.CopySpec()); // nothing shown: not even asked
    EXPECT_FALSE(editor.CreateSpec());
    // Two boxes come from the used name and from [x]; the copy with nothing shown raised none.
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "新しいビューを作成できませんでした");
    EXPECT_EQ(host.boxes[0].caption, "");
    host.name.reset(); // the prompt cancelled
    EXPECT_FALSE(editor.CreateSpec());
    // Three prompts: the two refused creates and the cancelled one; the copy with nothing shown
    // prompted nothing.
    EXPECT_EQ(host.prompts,
              std::vector<String>(3, "新規リストビューの作成/新規リストビューの名前"));
    host.name = String("D");
    // A created spec becomes the editor's spec, is listed first and selected, and gets a file
    // holding just an empty <Columns> section.
    ASSERT_TRUE(editor.CreateSpec());
    EXPECT_EQ(editor.GetSpecName(), "D");
    EXPECT_EQ(Listed(editor), (std::vector<String>{"D", "C", "B", "A"}));
    EXPECT_EQ(editor.ListSpecs().selected, 0);
    EXPECT_EQ(folder.Read("D.qf5"), "<Columns>\r\n\r\n");

    // A copy takes the unsaved edits; No leaves the copied spec unchanged.
    host.boxes.clear();
    editor.Show(specs.Find("A"));
    editor.SelectColumn(0);
    editor.RemoveColumn();
    host.name = String("A");
    // The name A is taken, so the copy fails with the first box; E then succeeds with A's edited
    // columns while A stays shown and modified.
    EXPECT_FALSE(editor.CopySpec());
    host.name = String("E");
    ASSERT_TRUE(editor.CopySpec());
    EXPECT_EQ(host.prompts.back(), "リストビューのコピーの作成/新規リストビューの名前");
    host.answers = {kAnswerNo};
    editor.Show(specs.Find("E"));
    EXPECT_EQ(Columns(specs.Find("E")), "PER=PER():2,60,1;Code=CODE():5,50,2;");
    EXPECT_EQ(folder.Read("A.qf5"), kA);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "ビューをコピーできませんでした");
    // The second box is the question raised by leaving the modified A for E.
    EXPECT_EQ(host.boxes[1].text, "Aは編集されています。保存しますか？");

    // Deleting asks; the file goes when the manager is next cleared.
    host.boxes.clear();
    // The first delete question is answered No and deletes nothing; the second is answered Yes.
    host.answers = {kAnswerNo, kAnswerYes};
    EXPECT_FALSE(editor.DeleteSpec());
    EXPECT_TRUE(editor.DeleteSpec());
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].text, "削除してよろしいですか？");
    EXPECT_EQ(host.boxes[1].caption, "Ostrala");
    // Deleting clears the editor's spec name, removes E from the manager and leaves no selection,
    // while E.qf5 stays on disk.
    EXPECT_EQ(editor.GetSpecName(), "");
    EXPECT_EQ(specs.Find("E"), nullptr);
    EXPECT_EQ(editor.ListSpecs().selected, -1);
    editor.Show(nullptr);
    // With nothing shown there is nothing to delete.
    EXPECT_FALSE(editor.DeleteSpec());
    EXPECT_TRUE(platform::fs::Exists(folder.File("E.qf5")));

    // A new spec under the deleted one's name shows empty, not the leftover copy.
    host.name = String("E");
    ASSERT_TRUE(editor.CreateSpec());
    editor.Show(specs.Find("E"));
    EXPECT_EQ(editor.GetShown()->size(), 0u);
    specs.Clear();
    // After Clear, E.qf5 is still present because it is now the file of the newly created E.
    EXPECT_TRUE(platform::fs::Exists(folder.File("E.qf5")));
}

TEST_F(BCSEditorTest, LabelsOfFormatsAndAlignments) {
    // Codes outside the labelled ranges, such as 12, -1 and alignment 7, share one fallback label.
    EXPECT_EQ(CBCSEditor::FormatLabel(0), "整数");
    EXPECT_EQ(CBCSEditor::FormatLabel(8), "大きな実数");
    EXPECT_EQ(CBCSEditor::FormatLabel(12), "その他");
    EXPECT_EQ(CBCSEditor::FormatLabel(-1), "その他");
    EXPECT_EQ(CBCSEditor::AlignmentLabel(1), "右寄せ");
    EXPECT_EQ(CBCSEditor::AlignmentLabel(7), "その他");
}

TEST_F(BCSEditorTest, PropertyListsPutTheNewestFirst) {
    // Two screenings and one bookmark are loaded from the same folder.
    folder.Write("s1.qf4", "[Config]\r\nName,s1\r\nCondExpr,PER() < 10\r\n");
    folder.Write("s2.qf4", "[Config]\r\nName,s2\r\nCondExpr,PER() < 20\r\n");
    folder.Write("mark.qf3", "7203\r\n");
    CUserFilterManager filters;
    ASSERT_TRUE(filters.LoadAll(folder.Path()));
    CBrandFilter* s1 = filters.FindFilter("s1");
    CBrandFilter* mark = filters.FindFilter("mark");
    ASSERT_TRUE(s1 && mark);

    auto names = [](const auto& list) {
        std::vector<String> out;
        for (const auto* entry : list.entries)
            out.push_back(entry->GetName());
        return out;
    };
    ChoiceList<CBrandFilter> list = ListFilterChoices(filters, s1);
    EXPECT_EQ(names(list), (std::vector<String>{"s2", "s1"}));
    // s1 is second in the list, so selected is 1.
    EXPECT_EQ(list.selected, 1);
    // A filter that is no user screening goes on top, selected.
    list = ListFilterChoices(filters, mark);
    EXPECT_EQ(names(list), (std::vector<String>{"mark", "s2", "s1"}));
    EXPECT_EQ(list.selected, 0);
    // No current filter selects nothing, and an empty manager lists nothing.
    EXPECT_EQ(ListFilterChoices(filters, nullptr).selected, -1);
    EXPECT_TRUE(ListFilterChoices(CUserFilterManager(), nullptr).entries.empty());

    // A is third in the newest-first list C, B, A.
    EXPECT_EQ(ListSpecChoices(specs, specs.Find("A")).selected, 2);
    CBrandColumnSpec stranger;
    stranger.SetName("A");
    // Selection matches the manager's object, not the name: a separate spec named A is not found.
    EXPECT_EQ(ListSpecChoices(specs, &stranger).selected, -1);
}

} // namespace
