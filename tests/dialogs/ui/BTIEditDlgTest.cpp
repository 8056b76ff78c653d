// The tree item property dialog reached through the items' property command:
// its two lists for each kind of item, what OK stores and sends, and the
// editors its two buttons open.
#include "../../library/ScratchFolder.h"
#include "../../common/ModalDriver.h"
#include "core/MessageBus.h"
#include "core/SettingsDocument.h"
#include "dialogs/ScreeningDlg.h"
#include "navigation/BCSEditDlg.h"
#include "navigation/BTIEditDlg.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/FilterRankings.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <wx/choice.h>

namespace {

using platform::ui::FromWx;

// Gives null when no modal dialog is shown or when the control with that id is not a wxChoice.
wxChoice* Choice(int id) {
    wxDialog* dialog = ShownModal();
    return dialog ? dynamic_cast<wxChoice*>(dialog->FindWindow(id)) : nullptr;
}

// What a list shows: its entries top to bottom, the selected one marked, and
// "(off)" when it cannot be changed.
std::string Shown(int id) {
    wxChoice* choice = Choice(id);
    std::string out;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        out += (static_cast<int>(i) == choice->GetSelection() ? "*" : "") +
               FromWx(choice->GetString(i)) + ";";
    if (!choice->IsEnabled()) out += "(off)";
    return out;
}

// Expects a dialog to be shown and to hold a control with this id.
bool ButtonEnabled(int id) {
    return ShownModal()->FindWindow(id)->IsEnabled();
}

// Records the BTI value of each BrandGroupChanged message as text. As a fixture member it
// subscribes when each test starts and unsubscribes at its end, so every test starts with an empty
// record.
struct GroupChanges : CMessageListener {
    GroupChanges() { CMessageBus::GetInstance().Subscribe(this, "BrandGroupChanged"); }
    ~GroupChanges() override { CMessageBus::GetInstance().Unsubscribe(this); }
    void OnMessage(const String&, const void*, const CVariantMap& params) override {
        // A message without BTI records the text of a null variant.
        items.push_back(params.Get("BTI", CVariant()).ToString());
    }
    std::vector<std::string> items;
};

// Turns an item's address into the same integer text that the recorded messages hold, so the two
// can be compared.
std::string Address(const void* item) {
    return CVariant(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item))).ToString();
}

class BTIEditDlgTest : public ::testing::Test {
protected:
    // Writes three column specs with one PER column each, two screenings named 安い and 高い, and a
    // bookmark file. It reloads settings from none.ini, a file SetUp never writes, and clears both
    // managers before LoadAll so entries from earlier tests do not remain.
    void SetUp() override {
        for (const char* name : {"0", "wide", "narrow"})
            folder.Write(std::string(name) + ".qf5", "<Columns>\r\nPER,PER(),2,60,1\r\n\r\n");
        folder.Write("s1.qf4", "[Config]\r\nName,安い\r\nCondExpr,PER() < 10\r\n");
        folder.Write("s2.qf4", "[Config]\r\nName,高い\r\nCondExpr,PER() > 30\r\n");
        folder.Write("mark.qf3", "7203\r\n");
        Settings().Load(folder.File("none.ini"));
        Specs().Clear();
        Filters().Clear();
        ASSERT_TRUE(Specs().LoadAll(folder.Path()));
        ASSERT_TRUE(Filters().LoadAll(folder.Path()));
        InstallBTIEditDlg();
        InstallScreeningDlg();
    }
    // Resets the prompts and the singletons so that this test's dialogs and settings do not reach
    // the next test.
    void TearDown() override {
        SetBTIPropertyPrompt({});
        SetScreeningEditorPrompt({});
        Filters().Clear();
        Specs().Clear();
        Settings().Load(folder.File("none.ini"));
    }

    static CSettingsDocument& Settings() { return CSettingsDocument::GetInstance(); }
    static CColumnSpecManager& Specs() { return CColumnSpecManager::Instance(); }
    static CUserFilterManager& Filters() { return CUserFilterManager::Instance(); }
    // Reads one cell of a settings list by row key and column; for Screening rows the tests use
    // column 1 for the filter name and column 2 for the spec.
    static std::string Cell(const char* table, const char* row, int column) {
        return Settings().GetList(table).GetCell(CVariant(row), column).ToString();
    }

    // Runs the item's property command; steps run inside the dialog.
    void Properties(CBrandTreeItem& item, const std::function<void()>& steps) {
        RunModal(
            [&item] {
                item.OnMenuCommand("プロパティ");
                return 0;
            },
            [steps] {
                ASSERT_NE(ShownModal(), nullptr) << "no property dialog";
                EXPECT_EQ(FromWx(ShownModal()->GetTitle()), "ツリービューの編集");
                ExpectLabelsClear(ShownModal());
                ExpectTextsWhole(ShownModal());
                steps();
            });
    }

    ScratchFolder folder;
    // Catches message boxes; the tests expect none to appear.
    CapturedBoxes boxes;
    GroupChanges changes;
};

TEST_F(BTIEditDlgTest, ScreeningItemChoosesItsFilterAndSpec) {
    Settings().GetList("Screening").AddRow(CVariant("mine"), 3);
    Settings().GetList("Screening").SetCell(CVariant("mine"), 1, CVariant("安い"));
    Settings().GetList("Screening").SetCell(CVariant("mine"), 2, CVariant("wide"));
    CBTIScreeningItem item("mine");

    Properties(item, [] {
        EXPECT_EQ(Shown(CBTIEditDlg::kIdFilters), "高い;*安い;");
        EXPECT_EQ(Shown(CBTIEditDlg::kIdSpecs), "*wide;narrow;0;");
        EXPECT_TRUE(ButtonEnabled(CBTIEditDlg::kIdEditFilter));
        Choose(ShownModal(), CBTIEditDlg::kIdFilters, 0);
        Choose(ShownModal(), CBTIEditDlg::kIdSpecs, 0);
        // Cancel keeps the stored filter and sends no message, although both lists were changed.
        Click(ShownModal(), wxID_CANCEL);
    });
    EXPECT_EQ(Cell("Screening", "mine", 1), "安い");
    EXPECT_TRUE(changes.items.empty());

    // OK stores the chosen filter and spec, sets the item's filter and sends one message that
    // names the item.
    Properties(item, [] {
        Choose(ShownModal(), CBTIEditDlg::kIdFilters, 0);
        Choose(ShownModal(), CBTIEditDlg::kIdSpecs, 1);
        Click(ShownModal(), wxID_OK);
    });
    EXPECT_EQ(item.GetFilter(), Filters().FindFilter("高い"));
    EXPECT_EQ(Cell("Screening", "mine", 1), "高い");
    EXPECT_EQ(Cell("Screening", "mine", 2), "narrow");
    EXPECT_EQ(changes.items, std::vector<std::string>{Address(&item)});
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BTIEditDlgTest, FiltersThatAreNoScreeningShowGreyedOnTop) {
    Settings().GetList("Bookmark").AddRow(CVariant("mark"), 2);
    CBTIBookmarkItem bookmark("mark");
    // A bookmark's own filter is shown on top, selected and greyed, and its editor button is off;
    // no spec is selected yet.
    Properties(bookmark, [] {
        EXPECT_EQ(Shown(CBTIEditDlg::kIdFilters), "*mark;高い;安い;(off)");
        EXPECT_FALSE(ButtonEnabled(CBTIEditDlg::kIdEditFilter));
        EXPECT_EQ(Shown(CBTIEditDlg::kIdSpecs), "wide;narrow;0;"); // no spec yet
        Click(ShownModal(), wxID_OK);
    });
    // OK without a spec still tells the list.
    EXPECT_EQ(changes.items, std::vector<std::string>{Address(&bookmark)});
    // Column 1 of the bookmark row stays empty because no spec was chosen.
    EXPECT_EQ(Cell("Bookmark", "mark", 1), "");

    CFilterRankingIncrease ranking;
    CBTIBuiltinItem builtin(&ranking, "PriceRate");
    builtin.SetColumnSpec(Specs().Find("0"));
    // A built-in ranking keeps its own filter; the chosen spec is stored in the BuiltinFilter
    // section under the item's key.
    Properties(builtin, [] {
        EXPECT_EQ(Shown(CBTIEditDlg::kIdFilters), "*前日比ランキング;高い;安い;(off)");
        EXPECT_EQ(Shown(CBTIEditDlg::kIdSpecs), "wide;narrow;*0;");
        Choose(ShownModal(), CBTIEditDlg::kIdSpecs, 0);
        Click(ShownModal(), wxID_OK);
    });
    EXPECT_EQ(builtin.GetFilter(), &ranking);
    EXPECT_EQ(Settings().GetSection("BuiltinFilter").Get("PriceRate", CVariant()).ToString(),
              "wide");
}

// The dialog grows with the longest filter name: the closed list shows it whole.
TEST_F(BTIEditDlgTest, ALongFilterNameShowsWholeInTheClosedList) {
    folder.Write("s3.qf4",
                 "[Config]\r\nName,ゴールデンクロス(5日・25日)\r\nCondExpr,PER() < 10\r\n");
    // The managers loaded in SetUp do not know s3, so the filters are reloaded after it is
    // written.
    Filters().Clear();
    ASSERT_TRUE(Filters().LoadAll(folder.Path()));
    Settings().GetList("Screening").AddRow(CVariant("gc"), 3);
    Settings()
        .GetList("Screening")
        .SetCell(CVariant("gc"), 1, CVariant("ゴールデンクロス(5日・25日)"));
    CBTIScreeningItem item("gc");
    Properties(item, [] {
        EXPECT_EQ(FromWx(Choice(CBTIEditDlg::kIdFilters)->GetStringSelection()),
                  "ゴールデンクロス(5日・25日)");
        Click(ShownModal(), wxID_CANCEL);
    });
}

TEST_F(BTIEditDlgTest, GroupsOpenUnselectedAndGiveEveryChildTheSpec) {
    Settings().GetList("Screening").AddRow(CVariant("x"), 3);
    Settings().GetList("Screening").AddRow(CVariant("y"), 3);
    CBTIScreeningItem x("x"), y("y");
    CBTIScreeningGroup group;
    group.AddChild(&x);
    group.AddChild(&y);
    // A group opens with no filter or spec selected and with the filter list greyed; OK without a
    // spec stores nothing.
    Properties(group, [] {
        EXPECT_EQ(Shown(CBTIEditDlg::kIdFilters), "高い;安い;(off)");
        EXPECT_EQ(Shown(CBTIEditDlg::kIdSpecs), "wide;narrow;0;");
        Click(ShownModal(), wxID_OK); // no spec: nothing changes
    });
    EXPECT_EQ(Cell("Screening", "x", 2), "");
    Properties(group, [] {
        // Spec 2 is 0, and it is written into the row of each child.
        Choose(ShownModal(), CBTIEditDlg::kIdSpecs, 2);
        Click(ShownModal(), wxID_OK);
    });
    EXPECT_EQ(Cell("Screening", "x", 2), "0");
    EXPECT_EQ(Cell("Screening", "y", 2), "0");
    EXPECT_TRUE(changes.items.empty()); // groups send nothing
}

TEST_F(BTIEditDlgTest, TheEditorButtonsRefillTheListsWithTheFirstChoice) {
    Settings().GetList("Screening").AddRow(CVariant("mine"), 3);
    Settings().GetList("Screening").SetCell(CVariant("mine"), 1, CVariant("安い"));
    Settings().GetList("Screening").SetCell(CVariant("mine"), 2, CVariant("wide"));
    CBTIScreeningItem item("mine");
    Properties(item, [this] {
        // The column-spec editor opens on the spec shown; after its OK the
        // list selects the item's spec again.
        Choose(ShownModal(), CBTIEditDlg::kIdSpecs, 1); // narrow
        // Queued before the click below, so it runs inside the editor's modal loop once the editor
        // is shown.
        wxTheApp->CallAfter([] {
            wxDialog* editor = ShownModal();
            EXPECT_EQ(FromWx(editor->GetTitle()), "リストビューの編集");
            wxChoice* specs = Choice(CBCSEditDlg::kIdSpecs);
            EXPECT_EQ(FromWx(specs->GetStringSelection()), "narrow");
            Click(editor, wxID_OK);
        });
        Click(ShownModal(), CBTIEditDlg::kIdEditSpec);
        // After the editor closes, the list is refilled and selects the item's stored spec again,
        // dropping the earlier narrow choice.
        EXPECT_EQ(Shown(CBTIEditDlg::kIdSpecs), "*wide;narrow;0;");

        // The screening editor opens on the filter shown; after its OK the
        // list shows the filters as they are now.
        Choose(ShownModal(), CBTIEditDlg::kIdFilters, 0); // 高い
        // Created before the editor opens, so the refilled filter list includes it.
        Filters().CreateScreening("新しい");
        wxTheApp->CallAfter([] {
            wxChoice* filters = Choice(CScreeningDlg::kIdFilters);
            ASSERT_NE(filters, nullptr);
            EXPECT_EQ(FromWx(filters->GetStringSelection()), "高い");
            Click(ShownModal(), wxID_OK);
        });
        Click(ShownModal(), CBTIEditDlg::kIdEditFilter);
        // The refilled list shows the new screening and selects the item's stored filter again.
        EXPECT_EQ(Shown(CBTIEditDlg::kIdFilters), "新しい;高い;*安い;");
        Click(ShownModal(), wxID_OK);
    });
    EXPECT_EQ(Cell("Screening", "mine", 1), "安い");
    EXPECT_EQ(Cell("Screening", "mine", 2), "wide");
    // CreateScreening wrote the new screening's file into the folder.
    EXPECT_TRUE(platform::fs::Exists(folder.File("新しい.qf4")));
}

} // namespace
