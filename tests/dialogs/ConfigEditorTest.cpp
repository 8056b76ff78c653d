// The settings dialog's steps without its windows: loading, filling,
// editing, range checks, apply, new, copy, delete, standard styles and OK,
// on style files in a scratch profile folder.
#include "../library/ScratchFolder.h"
#include "core/SettingsDocument.h"
#include "dialogs/ConfigEditor.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// One recorded prompt as its text and caption; the defaulted equality lets whole vectors of
// prompts be compared in one EXPECT_EQ.
struct Box {
    std::string text;
    std::string caption;
    bool operator==(const Box&) const = default;
};

// Prints a prompt as "[caption] text", so a failed comparison shows which prompt differed.
std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "[" << box.caption << "] " << box.text;
}

// Records every box; answers questions and name prompts from queues
// (Yes and Cancel when they run dry).
class ScriptedPrompts : public IConfigPrompts {
public:
    void Tell(const String& text, const String& caption) override {
        boxes.push_back({text, caption});
    }
    // Each question is recorded before it is answered, so a test can check the wording as well as
    // the order. An empty queue answers yes, so tests that set no answers pass through every
    // confirmation.
    bool AskYesNo(const String& text, const String& caption) override {
        boxes.push_back({text, caption});
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    // The label is stored as the box text, so a name prompt is expected as {label, caption}. An
    // empty queue returns nullopt, which stands for Cancel.
    std::optional<String> AskName(const String& caption, const String& label) override {
        boxes.push_back({label, caption});
        if (names.empty()) return std::nullopt;
        std::optional<String> name = names.front();
        names.pop_front();
        return name;
    }

    // Every prompt in call order. Both queues below are used front first, and a test can check
    // what is left in them to see whether a prompt was reached.
    std::vector<Box> boxes;
    std::deque<bool> answers;
    std::deque<std::optional<String>> names;
};

// Each test gets a fresh scratch folder. The members are declared in this order so that folder and
// prompts are built before editor, whose initializer uses both.
class ConfigEditorTest : public ::testing::Test {
protected:
    void WriteStyle(const std::string& file, const std::string& content) {
        folder.Write(file, content);
    }
    // The result is a position in GetItems(), which is what the editor's row methods take; -1
    // means the key is not in the list.
    int Row(const char* key) {
        const CConfigItemList& items = editor.GetItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].key == key) return static_cast<int>(i);
        return -1;
    }
    // A click on a row as the dialog makes it: a number or text shows in the
    // edit box, which writes it back.
    CConfigEditor::RowChoice Click(const char* key) {
        const int row = Row(key);
        // A blocked choice returns before anything is written, so the current row stays where it
        // was.
        const CConfigEditor::RowChoice choice = editor.ChooseRow(row);
        if (choice != CConfigEditor::kRowShown) return choice;
        const CConfigItem& item = editor.ItemOf(row);
        // The edit box text is written straight back. An unchanged value therefore leaves the
        // editor unmodified, while a number with trailing text comes back as its integer and does
        // count as an edit.
        if (item.kind == kConfigNumber || item.kind == kConfigText)
            editor.ChangeText(row, EditText(item, editor.GetValue(row)));
        // The current row moves only after a shown choice and its write-back.
        editor.MakeCurrent(row);
        return choice;
    }
    void Type(const char* key, const char* text) {
        // The ASSERT returns from this helper only, not from the test. The typed text then
        // replaces what Click wrote back.
        ASSERT_EQ(Click(key), CConfigEditor::kRowShown);
        editor.ChangeText(Row(key), text);
    }
    CVariantMap ReadFile(const std::string& file) {
        CVariantMap map;
        // The file is read from disk, so checks see what was written rather than what the editor
        // holds.
        map.LoadFile(folder.File(file), false);
        return map;
    }
    void Open(const char* userStyle = nullptr) {
        CVariantMap config;
        // Without a UserStyle, the editor selects the first user setting, as the first test shows.
        if (userStyle) config.Set("UserStyle", userStyle);
        editor.Open(config);
    }

    ScratchFolder folder;
    ScriptedPrompts prompts;
    CConfigEditor editor{folder.Path(), prompts};
};

TEST_F(ConfigEditorTest, OpensUserSettingZeroAndFillsMissingValuesWithoutModifying) {
    // Only .qf1 files are listed as user settings and .qf7 files as standard styles. No standard
    // style is selected until one is loaded.
    WriteStyle("0.qf1", "CR_Grid=255\r\nMA_Day_Short=25\r\nOwnKey=x\r\n");
    WriteStyle("b.qf1", "");
    WriteStyle("標準.qf7", "");
    WriteStyle("dark.qf7", "");
    Open();
    EXPECT_EQ(editor.GetUserSettings(), (StringList{"0", "b"}));
    EXPECT_EQ(editor.GetSelectedUserSetting(), 0);
    EXPECT_EQ(editor.GetStandardStyles().size(), 2u);
    EXPECT_EQ(editor.GetSelectedStandardStyle(), -1);
    // Keys missing from the file are filled by kind: numbers from their defaults, text as "None",
    // colours as [COLOR]0 and fonts as the default face at size 10. Filling neither marks the
    // editor modified nor shows a prompt.
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]255");
    EXPECT_EQ(editor.GetRowText(Row("MA_Day_Short")), "25");
    EXPECT_EQ(editor.GetRowText(Row("WD_MA_Short")), "1");
    EXPECT_EQ(editor.GetRowText(Row("SITE_URL3")), "None");
    EXPECT_EQ(editor.GetRowText(Row("CR_Chart_Back")), "[COLOR]0");
    EXPECT_EQ(editor.GetRowText(Row("FO_List")), "ＭＳ　Ｐゴシック(10)");
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.IsApplyEnabled());
    EXPECT_TRUE(prompts.boxes.empty());

    // OK copies the filled values into "CurrentStyle"; the file keeps its three keys.
    CSettingsDocument settings;
    // UserStyle must stay text even though the name "0" looks like a number.
    ASSERT_TRUE(editor.Accept(settings));
    EXPECT_EQ(settings.GetSection("Config").Get("UserStyle").ToString(), "0");
    EXPECT_TRUE(settings.GetSection("Config").Get("UserStyle").IsText());
    const CVariantMap& current = settings.GetSection("CurrentStyle");
    // 131 is the 130 table keys, filled, plus OwnKey, which the file carries and the table lacks.
    // The file itself keeps its three keys because nothing was edited.
    EXPECT_EQ(current.size(), 131u);
    EXPECT_EQ(current.Get("WD_MA_Short").ToInt(), 1);
    EXPECT_EQ(current.Get("OwnKey").ToString(), "x");
    EXPECT_EQ(ReadFile("0.qf1").size(), 3u);
}

TEST_F(ConfigEditorTest, OpensTheNamedSettingOrNothing) {
    WriteStyle("0.qf1", "CR_Grid=1\r\n");
    WriteStyle("mine.qf1", "CR_Grid=2\r\n");
    Open("mine");
    // "mine" sorts after "0", so it is index 1.
    EXPECT_EQ(editor.GetSelectedUserSetting(), 1);
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]2");

    // No file of the name: nothing selected, loaded or shown; OK is refused.
    CConfigEditor other(folder.Path(), prompts);
    CVariantMap config;
    config.Set("UserStyle", "gone");
    other.Open(config);
    EXPECT_EQ(other.GetSelectedUserSetting(), -1);
    EXPECT_EQ(other.GetRowText(0), "");
    EXPECT_TRUE(other.IsApplyEnabled());
    CSettingsDocument settings;
    // The refusal leaves the settings document untouched.
    EXPECT_FALSE(other.Accept(settings));
    EXPECT_EQ(prompts.boxes.back(), (Box{"現在の設定をいずれか選択してください", "設定"}));
    EXPECT_TRUE(settings.GetSection("CurrentStyle").empty());
}

TEST_F(ConfigEditorTest, AnUnreadableSettingKeepsTheEditedValues) {
    WriteStyle("0.qf1", "CR_Grid=7\r\n");
    WriteStyle("b.qf1", "");
    Open();
    // A folder of that name cannot be read as a file.
    std::filesystem::remove(folder.File("b.qf1"));
    std::filesystem::create_directory(folder.File("b.qf1"));
    editor.SwitchUserSetting(1);
    // One failure prompt is shown, and the rows loaded from "0" stay on screen.
    EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"ユーザー設定を読み込めませんでした", "設定"}}));
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]7");
}

TEST_F(ConfigEditorTest, EditsMarkModifiedOnlyWhenTheTextChanges) {
    WriteStyle("0.qf1", "WD_MA_Short=3\r\nMA_Day_Long=12abc\r\nSITE_URL1=http://a/\r\n");
    Open();
    // Showing a plain value writes back the same text.
    Click("WD_MA_Short");
    Click("SITE_URL1");
    EXPECT_FALSE(editor.IsModified());
    // A number that is not a plain integer is replaced by its integer.
    Click("MA_Day_Long");
    EXPECT_TRUE(editor.IsModified());
    // "12abc" becomes "12" when the row is shown.
    EXPECT_EQ(editor.GetValue(Row("MA_Day_Long")).ToString(), "12");
    // "(null)" typed makes the value null, which the row fills again.
    Type("SITE_URL1", "(null)");
    EXPECT_EQ(editor.GetRowText(Row("SITE_URL1")), "None");

    editor.Apply();
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.IsApplyEnabled());
    const CVariantMap saved = ReadFile("0.qf1");
    EXPECT_EQ(saved.Get("MA_Day_Long").ToString(), "12");
    EXPECT_EQ(saved.Get("SITE_URL1").ToString(), "None");
    // Apply writes every row, fills included, so the three keys grow to the 130 of the table.
    EXPECT_EQ(saved.size(), 130u);
}

TEST_F(ConfigEditorTest, ColourAndFontValues) {
    WriteStyle("0.qf1", "");
    Open();
    // 0x123456 is 1193046 in decimal; the row shows it after the [COLOR] prefix, and the file
    // keeps the bare number.
    editor.SetColour(Row("CR_Grid"), 0x123456);
    // The font row shows the face and size / 10 (120 gives 12). The file keeps the fields joined
    // by ';', with the flags written as 1 and 0.
    editor.SetFont(Row("FO_Tree"), CFontSetting("Arial", 120, true, false, 255));
    EXPECT_TRUE(editor.IsApplyEnabled());
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]1193046");
    EXPECT_EQ(editor.GetRowText(Row("FO_Tree")), "Arial(12)");
    editor.Apply();
    const CVariantMap saved = ReadFile("0.qf1");
    EXPECT_EQ(saved.Get("CR_Grid").ToString(), "1193046");
    EXPECT_EQ(saved.Get("FO_Tree").ToString(), "Arial;120;1;0;255");
}

// A failed range check blocks OK, Apply, New, Copy and a move to another
// row, and nothing else.
TEST_F(ConfigEditorTest, AFailedRangeCheckBlocksWhatItShould) {
    WriteStyle("0.qf1", "");
    WriteStyle("b.qf1", "CR_Grid=9\r\n");
    WriteStyle("s.qf7", "CR_Grid=8\r\n");
    Open();
    // 0 is outside 1..10, the range of this row.
    Type("WD_MA_Short", "0");
    const Box range{"「移動平均(短期)の太さ」の値の範囲は1～10でなければなりません。"
                    "再入力してください。",
                    "設定"};

    // The five range prompts expected next come from the blocked click, Apply, OK, New and Copy.
    // Clicking the current row again adds none.
    prompts.boxes.clear();
    EXPECT_EQ(Click("CR_Grid"), CConfigEditor::kRowBlocked);
    EXPECT_EQ(editor.GetCurrentItem(), Row("WD_MA_Short"));
    // The current row itself may be clicked again.
    EXPECT_EQ(Click("WD_MA_Short"), CConfigEditor::kRowShown);
    editor.Apply();
    CSettingsDocument settings;
    EXPECT_FALSE(editor.Accept(settings));
    prompts.names = {String("n")};
    editor.New();
    editor.Copy();
    EXPECT_EQ(prompts.boxes, std::vector<Box>(5, range));
    // The name left in the queue shows that New and Copy stopped before asking for a name.
    EXPECT_EQ(prompts.names.size(), 1u);
    EXPECT_EQ(ReadFile("0.qf1").size(), 0u);
    EXPECT_TRUE(settings.GetSection("CurrentStyle").empty());

    // A standard style still loads, and Delete still asks.
    prompts.boxes.clear();
    // The answer queue is empty, so the load question is answered yes and the standard style's
    // value replaces the bad one.
    editor.LoadStandardStyle(0);
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]8");
    prompts.answers = {false};
    editor.Delete();
    EXPECT_EQ(prompts.boxes.back(), (Box{"削除してよろしいですか？", "設定"}));
    // A switch to another setting drops the bad value without a question.
    prompts.boxes.clear();
    // Switching needs no range check and asks no save question. It discards the edit, clears the
    // flag and the current row, so OK then succeeds on "b".
    editor.SwitchUserSetting(1);
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.GetCurrentItem(), -1);
    EXPECT_TRUE(editor.Accept(settings));
    EXPECT_EQ(settings.GetSection("Config").Get("UserStyle").ToString(), "b");
}

TEST_F(ConfigEditorTest, ANonNumberPassesAsZeroAndIsKeptAsTyped) {
    WriteStyle("0.qf1", "");
    Open();
    // The range check reads "abc" as 0, which lies inside 0..300, so the row can be left. The text
    // is saved exactly as typed.
    Type("MA_Day_Short", "abc");
    EXPECT_EQ(Click("CR_Grid"), CConfigEditor::kRowShown);
    CSettingsDocument settings;
    ASSERT_TRUE(editor.Accept(settings));
    EXPECT_EQ(ReadFile("0.qf1").Get("MA_Day_Short").ToString(), "abc");
}

TEST_F(ConfigEditorTest, NewAsksToSaveThenCreatesAnEmptySetting) {
    WriteStyle("0.qf1", "CR_Grid=5\r\n");
    Open();
    editor.SetColour(Row("CR_Grid"), 6);
    // Yes to the save question writes 0.qf1 before the name prompt. The new setting starts as an
    // empty file and is loaded with filled values, so it is unmodified.
    prompts.answers = {true};
    prompts.names = {String("新しい")};
    editor.New();
    EXPECT_EQ(prompts.boxes,
              (std::vector<Box>{{"現在の設定は変更されています。保存しますか？", "設定"},
                                {"新規設定の名前", "新規設定の作成"}}));
    EXPECT_EQ(ReadFile("0.qf1").Get("CR_Grid").ToString(), "6");
    EXPECT_EQ(folder.Read("新しい.qf1"), "");
    EXPECT_EQ(editor.GetUserSettings()[editor.GetSelectedUserSetting()], "新しい");
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]0");
    EXPECT_FALSE(editor.IsModified());

    // No: nothing is saved and the flag stays; Cancel at the prompt stops there.
    editor.SetColour(Row("CR_Grid"), 7);
    prompts.boxes.clear();
    // The answer is no and the name queue is empty. Nothing is saved, the prompt is cancelled, the
    // edit stays and the new file stays empty.
    prompts.answers = {false};
    editor.New();
    EXPECT_EQ(prompts.boxes.size(), 2u);
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(folder.Read("新しい.qf1"), "");
}

TEST_F(ConfigEditorTest, NewAndCopyRefuseUsedAndUnsafeNames) {
    WriteStyle("0.qf1", "CR_Grid=5\r\n");
    WriteStyle("used.qf1", "CR_Grid=1\r\n");
    Open();
    // The names are, in order: one already in use, an empty one, ones with path separators or
    // "..", one with a leading space, a bracketed one and "(null)". Each is tried through both New
    // and Copy.
    for (const char* name : {"used", "", "../escape", " blank", "[Section]", "a/b", "(null)"}) {
        for (bool copy : {false, true}) {
            prompts.boxes.clear();
            prompts.names = {String(name)};
            copy ? editor.Copy() : editor.New();
            EXPECT_EQ(prompts.boxes.back().text,
                      copy ? "コピーを作成できませんでした" : "新しい設定を作成できませんでした")
                << name;
        }
    }
    EXPECT_EQ(ReadFile("used.qf1").Get("CR_Grid").ToString(), "1");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/../escape.qf1"));
    // An empty name would have produced this bare-extension file.
    EXPECT_FALSE(std::filesystem::exists(folder.File(".qf1")));
    EXPECT_EQ(editor.GetUserSettings().size(), 2u);
}

TEST_F(ConfigEditorTest, CopyDuplicatesTheSelectedFileAndLoadsIt) {
    WriteStyle("0.qf1", "CR_Grid=5\r\nKeep=1\r\n");
    Open();
    prompts.names = {String("copy")};
    editor.Copy();
    EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"新規設定の名前", "設定のコピーの作成"}}));
    // The copy is byte for byte the selected file, and it becomes the selected, loaded setting.
    EXPECT_EQ(folder.Read("copy.qf1"), folder.Read("0.qf1"));
    EXPECT_EQ(editor.GetUserSettings()[editor.GetSelectedUserSetting()], "copy");
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]5");

    // Without a selected setting there is nothing to copy.
    prompts.answers = {true};
    // Yes deletes the selected copy and leaves nothing selected, so the Copy that follows shows
    // the failure prompt and writes no file.
    editor.Delete();
    prompts.boxes.clear();
    prompts.names = {String("again")};
    editor.Copy();
    EXPECT_EQ(prompts.boxes.back(), (Box{"コピーを作成できませんでした", "設定"}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("again.qf1")));
}

TEST_F(ConfigEditorTest, DeleteKeepsTheLastSettingAndTheEditedValues) {
    WriteStyle("0.qf1", "CR_Grid=5\r\n");
    Open();
    // A lone setting cannot be deleted; a prompt explains why and the file stays.
    editor.Delete();
    EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"唯一の設定なので削除できません", "設定"}}));
    EXPECT_TRUE(std::filesystem::exists(folder.File("0.qf1")));

    WriteStyle("b.qf1", "");
    // Opening again rereads the folder so that "b" is listed.
    Open();
    editor.SetColour(Row("CR_Grid"), 9);
    prompts.answers = {true};
    // The deletion removes the file and clears the selection. The shown values and the modified
    // flag stay, and OK is then refused for want of a selection.
    editor.Delete();
    EXPECT_FALSE(std::filesystem::exists(folder.File("0.qf1")));
    EXPECT_EQ(editor.GetUserSettings(), (StringList{"b"}));
    EXPECT_EQ(editor.GetSelectedUserSetting(), -1);
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]9");
    EXPECT_TRUE(editor.IsModified());
    CSettingsDocument settings;
    EXPECT_FALSE(editor.Accept(settings));
    EXPECT_EQ(prompts.boxes.back(), (Box{"現在の設定をいずれか選択してください", "設定"}));
}

TEST_F(ConfigEditorTest, AStandardStyleMergesAfterTheQuestion) {
    WriteStyle("0.qf1", "CR_Grid=5\r\nCR_Yosen=6\r\n");
    WriteStyle("dark.qf7", "CR_Grid=100\r\nWD_MA_Short=(null)\r\n");
    Open();
    // The first load is declined and changes nothing. The second merges the style: its keys
    // replace the current values (CR_Grid), keys it lacks keep theirs (CR_Yosen), and its "(null)"
    // is refilled to the default 1.
    prompts.answers = {false, true};
    editor.LoadStandardStyle(0);
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]5");
    EXPECT_FALSE(editor.IsModified());
    editor.LoadStandardStyle(0);
    EXPECT_EQ(
        prompts.boxes.back(),
        (Box{"スタイル(dark)をロードしてよろしいですか？(現在の設定は上書きされます)", "設定"}));
    EXPECT_EQ(editor.GetSelectedStandardStyle(), 0);
    EXPECT_EQ(editor.GetRowText(Row("CR_Grid")), "[COLOR]100");
    EXPECT_EQ(editor.GetRowText(Row("CR_Yosen")), "[COLOR]6");
    EXPECT_EQ(editor.GetRowText(Row("WD_MA_Short")), "1");
    EXPECT_TRUE(editor.IsModified());
    // The user setting's file changes only when written.
    EXPECT_EQ(ReadFile("0.qf1").Get("CR_Grid").ToString(), "5");

    // The list still holds the style after its file is removed, so the next load reports the
    // failure.
    std::filesystem::remove(folder.File("dark.qf7"));
    editor.LoadStandardStyle(0);
    EXPECT_EQ(prompts.boxes.back(), (Box{"スタイルを読み込めませんでした", "設定"}));
}

TEST_F(ConfigEditorTest, AFailedWriteIsReportedAndOkGoesOn) {
    WriteStyle("0.qf1", "");
    Open();
    editor.SetColour(Row("CR_Grid"), 3);
    // A folder (not empty) in the file's place cannot be replaced by a file.
    std::filesystem::remove(folder.File("0.qf1"));
    // The directory is not empty, so the file cannot be written in its place.
    std::filesystem::create_directories(folder.File("0.qf1/inside"));
    CSettingsDocument settings;
    // OK still succeeds: the write failure is reported under its own caption, the flag is cleared
    // and the edited value reaches CurrentStyle.
    EXPECT_TRUE(editor.Accept(settings));
    EXPECT_EQ(prompts.boxes,
              (std::vector<Box>{{"ユーザー設定を保存できませんでした", "設定の変更"}}));
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(settings.GetSection("CurrentStyle").Get("CR_Grid").ToInt(), 3);
}

} // namespace
