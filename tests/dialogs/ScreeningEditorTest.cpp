// The screening filter editor's rules on files: what a save, a delete and a
// new screening write or refuse, and where the easy answers go.
#include "../library/ScratchFolder.h"
#include "core/SettingsDocument.h"
#include "dialogs/ScreeningEditor.h"
#include "engine/BrandFilter.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

namespace {

using Save = CScreeningEditor::SaveResult;
using Create = CScreeningEditor::CreateResult;

class ScreeningEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three screenings with one shared condition are written as .qf4 files. Fav.qf3 is a
        // filter of another kind that the manager also loads, which makes four filters in all.
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE(CFilterScreening("PRICE() >= 100", name)
                            .Save(folder.File(std::string(name) + ".qf4")));
        folder.Write("Fav.qf3", "1301\r\n");
        ASSERT_TRUE(manager.LoadAll(folder.Path()));
    }

    CFilterScreening* Find(const char* name) {
        for (const auto& filter : manager)
            if (filter->GetName() == name) return dynamic_cast<CFilterScreening*>(filter.get());
        return nullptr;
    }

    // The file's section as "key=value;" pairs.
    std::string Section(const std::string& file, const char* section) {
        CSettingsDocument document;
        // A fresh load from disk; a file that cannot be read gives a marker instead of pairs.
        if (!document.Load(folder.File(file))) return "(unreadable)";
        std::string out;
        for (const auto& [key, value] : document.GetSection(section))
            out += key + "=" + value.ToString() + ";";
        return out;
    }

    ScratchFolder folder;
    CUserFilterManager manager;
};

TEST_F(ScreeningEditorTest, ListsTheScreeningsLastFirst) {
    CScreeningEditor editor(manager, nullptr);
    std::vector<std::string> names;
    for (CFilterScreening* filter : editor.ListFilters())
        names.push_back(filter->GetName());
    // Only screenings are listed, so Fav is left out, and they appear in reverse load order. With
    // no current screening, the condition is empty.
    EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(editor.GetConditionText(), "");
}

TEST_F(ScreeningEditorTest, SaveWritesOnlyAConditionThatParses) {
    CScreeningEditor none(manager, nullptr);
    // With no screening the result is kNoFilter, before the condition is even checked.
    EXPECT_EQ(none.Save("PRICE() >="), Save::kNoFilter);

    CScreeningEditor editor(manager, Find("B"));
    const std::string before = folder.Read("B.qf4");
    // An incomplete expression, empty text and whitespace-only text are each refused. The
    // condition in memory and the file both stay as they were.
    for (const char* bad : {"PRICE() >=", "", "  \r\n"}) {
        EXPECT_EQ(editor.Save(bad), Save::kBadCondition) << bad;
        EXPECT_EQ(editor.GetConditionText(), "PRICE() >= 100");
        EXPECT_EQ(folder.Read("B.qf4"), before);
    }
    EXPECT_EQ(editor.Save("VOLUME() >= 1000"), Save::kSaved);
    EXPECT_EQ(Section("B.qf4", "Config"), "CondExpr=VOLUME() >= 1000;Name=B;");
}

TEST_F(ScreeningEditorTest, SaveCutsTheConditionAt510Bytes) {
    CScreeningEditor editor(manager, Find("A"));
    std::string kept = "11111";
    // "11111" is 5 bytes, and each " OR 1" adds 5, so 101 appends reach 510.
    while (kept.size() < 510)
        kept += " OR 1";
    ASSERT_EQ(kept.size(), 510u);
    // Left whole, the tail would not parse.
    EXPECT_EQ(editor.Save(kept + " OR (" + std::string(85, '1')), Save::kSaved);
    EXPECT_EQ(editor.GetConditionText(), kept);
}

TEST_F(ScreeningEditorTest, DeleteRemovesTheFileAndASaveWritesItAgain) {
    CScreeningEditor none(manager, nullptr);
    EXPECT_EQ(none.Delete(), CScreeningEditor::DeleteResult::kNoFilter);

    CScreeningEditor editor(manager, Find("C"));
    EXPECT_EQ(editor.Delete(), CScreeningEditor::DeleteResult::kDeleted);
    EXPECT_FALSE(platform::fs::Exists(folder.File("C.qf4")));
    // The file is already gone, so a second delete fails, while the screening stays listed.
    EXPECT_EQ(editor.Delete(), CScreeningEditor::DeleteResult::kFailed);
    EXPECT_EQ(editor.ListFilters().size(), 3u); // listed until the next start
    // A save after the delete writes the file again.
    EXPECT_EQ(editor.Save("1"), Save::kSaved);
    EXPECT_EQ(Section("C.qf4", "Config"), "CondExpr=1;Name=C;");

    CFilterScreening unsaved("1", "Unsaved");
    CScreeningEditor noFile(manager, &unsaved);
    // A screening that was never saved has no file to delete.
    EXPECT_EQ(noFile.Delete(), CScreeningEditor::DeleteResult::kFailed);
}

TEST_F(ScreeningEditorTest, CreateRefusesNamesItMayNotUse) {
    // The file exists, but the manager never loaded it, so its name is taken on disk only.
    folder.Write("Broken.qf4", "not a screening\r\n"); // a file the manager did not load
    CScreeningEditor editor(manager, Find("A"));
    struct Case {
        const char* name;
        Create expected;
    };
    // Empty names and names of loaded filters, including the .qf3 one, are ignored. Unsafe names
    // and the name of the unloaded .qf4 are refused. Neither case changes the current screening,
    // the manager or the files.
    for (const Case& c :
         {Case{"", Create::kIgnored}, Case{"B", Create::kIgnored}, Case{"Fav", Create::kIgnored},
          Case{"a/b", Create::kNameRefused}, Case{" lead", Create::kNameRefused},
          Case{"[Config]", Create::kNameRefused}, Case{"..", Create::kNameRefused},
          Case{"Broken", Create::kNameRefused}}) {
        EXPECT_EQ(editor.Create(c.name), c.expected) << c.name;
        EXPECT_EQ(editor.GetCurrent(), Find("A")) << c.name;
    }
    EXPECT_EQ(manager.size(), 4u);
    EXPECT_EQ(folder.Read("Broken.qf4"), "not a screening\r\n");
}

TEST_F(ScreeningEditorTest, CreateWritesANewScreeningAndSelectsIt) {
    CScreeningEditor editor(manager, nullptr);
    // The new screening is appended to the manager, becomes current and heads the list. Its file
    // is written with the condition "0".
    EXPECT_EQ(editor.Create("高配当"), Create::kCreated);
    ASSERT_NE(editor.GetCurrent(), nullptr);
    EXPECT_EQ(editor.GetCurrent()->GetName(), "高配当");
    EXPECT_EQ(manager.back().get(), editor.GetCurrent());
    EXPECT_EQ(editor.ListFilters().front(), editor.GetCurrent());
    EXPECT_EQ(editor.GetConditionText(), "0");
    EXPECT_EQ(Section("高配当.qf4", "Config"), "CondExpr=0;Name=高配当;");
    // The new file is the one later saves write.
    EXPECT_EQ(editor.Save("PER() <= 15"), Save::kSaved);
    EXPECT_EQ(Section("高配当.qf4", "Config"), "CondExpr=PER() <= 15;Name=高配当;");
}

TEST_F(ScreeningEditorTest, AWriteFailureKeepsTheConditionInMemory) {
    // The folder does not exist, so no file can be written there.
    manager.LoadAll(folder.File("missing/folder")); // new screenings go there
    CScreeningEditor editor(manager, nullptr);
    // A failed write during Create is not reported, but Save reports it and keeps the new
    // condition in memory; storing easy answers fails as well.
    EXPECT_EQ(editor.Create("New"), Create::kCreated); // not reported
    EXPECT_EQ(editor.Save("PRICE() >= 5"), Save::kWriteFailed);
    EXPECT_EQ(editor.GetConditionText(), "PRICE() >= 5");
    EXPECT_FALSE(editor.StoreEasyAnswers(CVariantMap("PriceMin", 5)));
}

TEST_F(ScreeningEditorTest, EasyAnswersReplaceTheSectionAndLeaveTheCondition) {
    CScreeningEditor none(manager, nullptr);
    // No screening means no answers, shown as nullptr rather than an empty map.
    EXPECT_EQ(none.GetEasyAnswers(), nullptr);

    CScreeningEditor editor(manager, Find("A"));
    const CVariantMap* stored = editor.GetEasyAnswers();
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->empty());
    ASSERT_TRUE(editor.StoreEasyAnswers(CVariantMap("PriceMin", 100)));
    CVariantMap second("Market1", "東証1部");
    second.Set("PriceMin", "");
    // Each store replaces the whole EasyConfig section. PriceMin from the first store is
    // overwritten with an empty value, Market1 is added, and the Config section is left as it was.
    ASSERT_TRUE(editor.StoreEasyAnswers(second));
    EXPECT_EQ(Section("A.qf4", "EasyConfig"), "Market1=東証1部;PriceMin=;");
    EXPECT_EQ(Section("A.qf4", "Config"), "CondExpr=PRICE() >= 100;Name=A;");
}

} // namespace
