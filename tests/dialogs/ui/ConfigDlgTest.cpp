// The settings dialog driven through its events as the toolkit delivers
// them: rows, edit box, colour and font choosers, combos, buttons and OK,
// with the message boxes and the choosers answered by the test.
#include "../../library/ScratchFolder.h"
#include "../../common/ModalDriver.h"
#include "core/SettingsDocument.h"
#include "dialogs/ColorButton.h"
#include "dialogs/ConfigDlg.h"
#include "dialogs/ConfigListView.h"
#include "navigation/NewNameDlg.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <deque>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

namespace {

using platform::ui::FromWx;
using platform::ui::ToWx;

class ConfigDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        CSettingsDocument::GetInstance().Load(folder.File("none"));
        // Every box's text is recorded. Boxes other than Yes/No get OK. A Yes/No box takes the
        // front of `answers` and pops it, and gets Yes once the queue is empty. With answers
        // {false}, the first Yes/No box gets No and every later one gets Yes.
        platform::ui::SetMessageBoxHook(
            [this](const std::string& text, const std::string&, int buttons) {
                boxes.push_back(text);
                if (buttons != platform::ui::kButtonsYesNo) return int(platform::ui::kAnswerOk);
                const bool yes = answers.empty() || answers.front();
                if (!answers.empty()) answers.pop_front();
                return int(yes ? platform::ui::kAnswerYes : platform::ui::kAnswerNo);
            });
    }
    // The hook captures this fixture, so it is removed before the fixture goes away; otherwise a
    // later box would write into a destroyed vector. The dialog exists only if Open was called.
    void TearDown() override {
        platform::ui::SetMessageBoxHook({});
        if (dialog) dialog->Destroy();
    }

    // Builds the dialog over the scratch folder and replaces its choosers. The colour chooser
    // records the colour it was started at and returns `chosenColour`. The font chooser returns
    // `chosenFont`. The name chooser records its caption and returns `typedName`. An empty
    // optional answers as a chooser left without a choice, which is how the tests cancel one.
    CConfigDlg& Open() {
        dialog = new CConfigDlg(nullptr, folder.Path());
        CConfigDlg::Choosers choosers;
        choosers.colour = [this](wxWindow*, int colour) {
            chooserStart = colour;
            return chosenColour;
        };
        choosers.font = [this](wxWindow*, const CFontSetting&) { return chosenFont; };
        choosers.name = [this](wxWindow*, const String& caption, const String&) {
            nameCaptions.push_back(caption);
            return typedName;
        };
        dialog->SetChoosers(choosers);
        return *dialog;
    }
    // Position of the key in the editor's item list, which is also its row in the list view; -1
    // when the key is not there.
    int Row(const char* key) {
        const CConfigItemList& items = dialog->GetEditor().GetItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].key == key) return static_cast<int>(i);
        return -1;
    }
    // Column 1 holds the value text; column 0 holds the label.
    String RowText(const char* key) { return dialog->GetList()->GetCellText(Row(key), 1); }
    // A click on a row: the selection moves, then the list says so.
    void Click(const char* key) {
        // The selection is set before the event is sent, so a handler that reads the list's
        // selection already sees the new row; the event carries the same index.
        CConfigListViewCtrl* list = dialog->GetList();
        list->SetSelection(Row(key));
        wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(Row(key));
        list->ProcessWindowEvent(event);
    }
    // The ASSERT only returns from this helper, so a missing control fails the test but the
    // caller's next line still runs.
    void Press(int id) {
        wxWindow* control = dialog->FindWindow(id);
        ASSERT_NE(control, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(control);
        control->ProcessWindowEvent(event);
    }
    // Same order as Click: the selection first, then the notice, as the toolkit delivers them.
    void Choose(wxChoice* choice, int index) {
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->ProcessWindowEvent(event);
    }
    // In these tests Apply follows unsaved changes: off after opening, on after an edit, off again
    // after Apply.
    bool ApplyEnabled() { return dialog->FindWindow(CConfigDlg::kIdApply)->IsEnabled(); }
    CVariantMap ReadFile(const std::string& name) {
        CVariantMap map;
        map.LoadFile(folder.File(name), false);
        return map;
    }
    // Runs the dialog modally; the actions run inside its loop and end it,
    // with Cancel when they leave it open.
    int RunModal(std::function<void()> actions) {
        // CallAfter queues the actions until DoModal's loop is pumping events. The inner CallAfter
        // is queued after anything the actions queued themselves, so Cancel comes last. It is only
        // queued when the actions left the dialog open, since pressing Cancel on a closed dialog
        // would end nothing.
        dialog->CallAfter([this, actions] {
            actions();
            if (dialog->IsModal()) dialog->CallAfter([this] { Press(wxID_CANCEL); });
        });
        return dialog->DoModal();
    }

    ScratchFolder folder;
    CConfigDlg* dialog = nullptr;
    std::vector<std::string> boxes;
    std::deque<bool> answers;
    std::optional<int> chosenColour;
    // Stays -1 until the colour chooser is called, so a test can tell whether it was opened at
    // all.
    int chooserStart = -1;
    std::optional<CFontSetting> chosenFont;
    std::optional<String> typedName;
    std::vector<String> nameCaptions;
};

TEST_F(ConfigDlgTest, OpensWithTheRowsAndTheUserSettingOfTheConfig) {
    // 0.qf1 holds CR_Grid=255, but the Config/UserStyle entry selects "mine", whose 65280 is shown
    // instead. `.qf1` files fill the user combo (two entries) and `.qf7` files the standard one
    // (one entry).
    folder.Write("0.qf1", "CR_Grid=255\r\n");
    folder.Write("mine.qf1", "CR_Grid=65280\r\nWD_MA_Short=4\r\n");
    folder.Write("標準.qf7", "");
    CSettingsDocument::GetInstance().GetSection("Config").Set("UserStyle", "mine");
    Open();
    CConfigListViewCtrl* list = dialog->GetList();
    // One row per setting key, 130 in all; the same count reappears as the size of CurrentStyle
    // after OK.
    ASSERT_EQ(list->GetItemCount(), 130u);
    EXPECT_EQ(list->GetCellText(0, 0), "起動時にチャート表示される銘柄");
    EXPECT_EQ(list->GetCellText(129, 0), "サイト5の名前");
    EXPECT_EQ(RowText("CR_Grid"), "[COLOR]65280");
    EXPECT_EQ(RowText("WD_MA_Short"), "4");
    // A key absent from every file shows its default, here the text None and below the default
    // font with its size in brackets.
    EXPECT_EQ(RowText("SITE_URL3"), "None");
    EXPECT_EQ(RowText("FO_List"), "ＭＳ　Ｐゴシック(10)");
    EXPECT_EQ(FromWx(dialog->GetUserSettingsCombo()->GetStringSelection()), "mine");
    EXPECT_EQ(dialog->GetUserSettingsCombo()->GetCount(), 2u);
    EXPECT_EQ(dialog->GetStandardStylesCombo()->GetCount(), 1u);
    // The standard-style combo starts with no selection; choosing an entry loads that style.
    EXPECT_EQ(dialog->GetStandardStylesCombo()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(FromWx(dialog->GetTitle()), "設定の変更");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigDlgTest, ARowShowsItsValueInTheControlsOfItsKind) {
    // A font value is face;size in tenths of a point;bold;italic;colour, by the order
    // CFontSetting's constructor takes and Apply writes them back. "12abc" is not a plain integer.
    folder.Write("0.qf1", "WD_MA_Short=3\r\nCR_Grid=255\r\nFO_Tree=Arial;120;1;0;16711680\r\n"
                          "MA_Day_Long=12abc\r\n");
    Open();
    // A kind is on only when its radio is both checked and enabled; the radios of the other kinds
    // are disabled.
    auto kindOn = [this](int id) {
        wxRadioButton* button = dialog->GetKindButton(id);
        return button->GetValue() && button->IsEnabled();
    };
    Click("WD_MA_Short");
    EXPECT_EQ(FromWx(dialog->GetEdit()->GetValue()), "3");
    EXPECT_TRUE(dialog->GetEdit()->IsEnabled());
    EXPECT_FALSE(dialog->GetColourButton()->IsEnabled());
    EXPECT_TRUE(kindOn(CConfigDlg::kIdNumberKind));
    EXPECT_FALSE(dialog->GetKindButton(CConfigDlg::kIdColourKind)->IsEnabled());
    EXPECT_FALSE(ApplyEnabled());

    Click("CR_Grid");
    EXPECT_EQ(dialog->GetColourButton()->fillColour, 255);
    EXPECT_TRUE(dialog->GetColourButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetEdit()->IsEnabled());
    EXPECT_TRUE(kindOn(CConfigDlg::kIdColourKind));

    Click("FO_Tree");
    CColorButton* sample = dialog->GetFontButton();
    EXPECT_EQ(sample->text, "Arial");
    EXPECT_EQ(sample->textColour, 16711680);
    EXPECT_TRUE(sample->font.IsOk());
    EXPECT_TRUE(sample->font.GetWeight() == wxFONTWEIGHT_BOLD);
    // The stored 120 is 12 points, but the sample is drawn at 11 points.
    EXPECT_EQ(sample->font.GetPointSize(), 11);
    EXPECT_TRUE(kindOn(CConfigDlg::kIdFontKind));

    // A number that is not a plain integer is written back as its integer.
    Click("MA_Day_Long");
    // The click alone rewrites 12abc as 12, and that counts as a change, so Apply turns on without
    // any typing.
    EXPECT_EQ(RowText("MA_Day_Long"), "12");
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigDlgTest, TypingOutOfRangeKeepsTheRowUntilCorrectedAndCancelStillCloses) {
    folder.Write("0.qf1", "");
    Open();
    const int result = RunModal([this] {
        Click("WD_MA_Short");
        // The row's text follows the edit box at once, before any check. The check runs only when
        // the row is left, which gives one box and keeps the selection on the row.
        dialog->GetEdit()->SetValue("0");
        EXPECT_EQ(RowText("WD_MA_Short"), "0");
        Click("CR_Grid");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "「移動平均(短期)の太さ」の値の範囲は1～10でなければなりません。"
                            "再入力してください。");
        EXPECT_EQ(dialog->GetList()->GetSelection(), Row("WD_MA_Short"));
        EXPECT_TRUE(dialog->GetEdit()->IsEnabled());
        // OK is refused the same way and the dialog stays.
        Press(wxID_OK);
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(dialog->IsModal());
        Press(wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // Cancel writes nothing: 0.qf1 stays as written (empty) and no CurrentStyle section is filled.
    EXPECT_TRUE(ReadFile("0.qf1").empty());
    EXPECT_TRUE(CSettingsDocument::GetInstance().GetSection("CurrentStyle").empty());
}

TEST_F(ConfigDlgTest, ColourAndFontChoicesBecomeValuesThatApplyWrites) {
    folder.Write("0.qf1", "CR_Grid=255\r\n");
    Open();
    Click("CR_Grid");
    // 0x00FF00 is 65280, red in the low byte as in ToRef below. chooserStart is checked to be 255,
    // so the chooser opened at the row's own colour.
    chosenColour = 0x00FF00;
    Press(CConfigDlg::kIdColourButton);
    EXPECT_EQ(chooserStart, 255);
    EXPECT_EQ(RowText("CR_Grid"), "[COLOR]65280");
    EXPECT_EQ(dialog->GetColourButton()->fillColour, 0x00FF00);
    EXPECT_TRUE(ApplyEnabled());

    Click("FO_List");
    // Arguments are face, size in tenths, bold, italic and colour. 105 tenths shows in the row as
    // (10) and is saved as written: Arial;105;0;1;255.
    chosenFont = CFontSetting("Arial", 105, false, true, 255);
    Press(CConfigDlg::kIdFontButton);
    EXPECT_EQ(RowText("FO_List"), "Arial(10)");
    EXPECT_EQ(dialog->GetFontButton()->text, "Arial");

    // Cancel in a chooser changes nothing.
    chosenColour.reset();
    // The chooser returns no value, so CR_Yosen keeps its default of 0.
    Click("CR_Yosen");
    Press(CConfigDlg::kIdColourButton);
    EXPECT_EQ(RowText("CR_Yosen"), "[COLOR]0");

    // No other user setting was chosen, so Apply writes into 0.qf1 and turns itself off.
    Press(CConfigDlg::kIdApply);
    EXPECT_FALSE(ApplyEnabled());
    const CVariantMap saved = ReadFile("0.qf1");
    EXPECT_EQ(saved.Get("CR_Grid").ToString(), "65280");
    EXPECT_EQ(saved.Get("FO_List").ToString(), "Arial;105;0;1;255");
}

TEST_F(ConfigDlgTest, NewCopyAndDeleteFollowTheUserSettingsCombo) {
    folder.Write("0.qf1", "CR_Grid=5\r\n");
    Open();
    wxChoice* combo = dialog->GetUserSettingsCombo();
    // New starts from defaults, so CR_Grid reads 0 rather than 0.qf1's 5. Copy keeps the current
    // values under the new name, and each becomes the selection.
    typedName = String("second");
    Press(CConfigDlg::kIdNew);
    EXPECT_EQ(FromWx(combo->GetStringSelection()), "second");
    EXPECT_EQ(RowText("CR_Grid"), "[COLOR]0");
    typedName = String("third");
    Press(CConfigDlg::kIdCopy);
    EXPECT_EQ(FromWx(combo->GetStringSelection()), "third");
    EXPECT_EQ(nameCaptions, (std::vector<String>{"新規設定の作成", "設定のコピーの作成"}));
    // A name that cannot become a file makes the copy fail with a box; the combo keeps its three
    // entries (0, second, third).
    typedName = String("bad/name");
    Press(CConfigDlg::kIdCopy);
    EXPECT_EQ(boxes.back(), "コピーを作成できませんでした");
    EXPECT_EQ(combo->GetCount(), 3u);

    // The Yes/No box gets Yes from the empty answer queue. "third" is removed, leaving no
    // selection.
    Press(CConfigDlg::kIdDelete);
    EXPECT_EQ(boxes.back(), "削除してよろしいですか？");
    EXPECT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    // Switching loads the chosen setting.
    Choose(combo, 0);
    EXPECT_EQ(RowText("CR_Grid"), "[COLOR]5");
}

TEST_F(ConfigDlgTest, AStandardStyleThenOkMakesTheCurrentStyle) {
    folder.Write("0.qf1", "CR_Grid=5\r\n");
    folder.Write("mine.qf1", "CR_Grid=6\r\n");
    folder.Write("dark.qf7", "CR_Chart_Back=0\r\nSITE_Descr1=Site\r\n");
    Open();
    const int result = RunModal([this] {
        // Index 1 is "mine", so CR_Grid becomes 6 before the style is loaded.
        Choose(dialog->GetUserSettingsCombo(), 1);
        // The load asks first, and the empty queue answers Yes. The style then overwrites only the
        // keys it holds, so CR_Grid stays 6 while SITE_Descr1 takes the style's value.
        Choose(dialog->GetStandardStylesCombo(), 0);
        EXPECT_EQ(boxes.back(),
                  "スタイル(dark)をロードしてよろしいですか？(現在の設定は上書きされます)");
        EXPECT_EQ(RowText("SITE_Descr1"), "Site");
        EXPECT_EQ(dialog->GetStandardStylesCombo()->GetSelection(), 0);
        EXPECT_TRUE(ApplyEnabled());
        Press(wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    EXPECT_EQ(settings.GetSection("Config").Get("UserStyle").ToString(), "mine");
    const CVariantMap& current = settings.GetSection("CurrentStyle");
    // OK stores the chosen user setting's name in Config and every one of the 130 keys in
    // CurrentStyle, merged from the user setting and the style.
    EXPECT_EQ(current.Get("CR_Grid").ToInt(), 6);
    EXPECT_EQ(current.Get("SITE_Descr1").ToString(), "Site");
    EXPECT_EQ(current.size(), 130u);
    // The merged values were written with OK.
    EXPECT_EQ(ReadFile("mine.qf1").Get("CR_Chart_Back").ToString(), "0");
    // The merge went only into mine.qf1; 0.qf1 keeps its single key.
    EXPECT_EQ(ReadFile("0.qf1").size(), 1u);
}

// Without a test's chooser, New asks through the name prompt.
TEST_F(ConfigDlgTest, NewAsksThroughTheNamePrompt) {
    folder.Write("0.qf1", "");
    Open();
    // Replaces the test choosers with the real ones, so New shows the name prompt.
    dialog->SetChoosers(CConfigDlg::SystemChoosers());
    std::string promptTitle;
    // Queued before Press because Press does not return while the prompt's modal loop runs; the
    // queued call runs inside that loop, finds the prompt, types the name and presses OK.
    wxTheApp->CallAfter([&] {
        wxDialog* prompt = ShownModal();
        ASSERT_NE(prompt, nullptr);
        promptTitle = FromWx(prompt->GetTitle());
        ::Type(prompt, CNewNameDlg::kIdName, "新しい設定");
        ::Click(prompt, wxID_OK);
    });
    Press(CConfigDlg::kIdNew);
    EXPECT_EQ(promptTitle, "新規設定の作成");
    EXPECT_EQ(FromWx(dialog->GetUserSettingsCombo()->GetStringSelection()), "新しい設定");
    // The new setting exists as an empty file named after the typed name.
    EXPECT_EQ(folder.Read("新しい設定.qf1"), "");
}

// GTK's own colour chooser, answered as a person would: the colour it opens
// at is read, then the picked one is set and OK pressed.
struct ChooserAnswer {
    int picked; // 0x00BBGGRR
    // Stays -1 until the timer has found the chooser.
    int shownAtStart = -1;
};

int ToRef(const GdkRGBA& rgba) {
    const auto byte = [](double v) { return static_cast<int>(v * 255 + 0.5); };
    return byte(rgba.red) | byte(rgba.green) << 8 | byte(rgba.blue) << 16;
}

// wx shows GTK's colour selection dialog.
std::optional<int> ChooseAnswered(int start, ChooserAnswer& answer) {
    // The colour call below does not return until its dialog closes, so a timer firing every 50 ms
    // inside that dialog's loop does the answering.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The colour selection dialog API is deprecated in GTK 3, and its warnings are silenced
        // only around these calls.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GList* windows = gtk_window_list_toplevels();
        for (GList* at = windows; at; at = at->next) {
            // Only a visible colour selection dialog is answered; any other toplevel is skipped.
            if (!GTK_IS_COLOR_SELECTION_DIALOG(at->data) ||
                !gtk_widget_get_visible(GTK_WIDGET(at->data)))
                continue;
            // Stopped before the response, so no later tick answers a dialog that is closing.
            timer.Stop();
            auto* selection = GTK_COLOR_SELECTION(gtk_color_selection_dialog_get_color_selection(
                GTK_COLOR_SELECTION_DIALOG(at->data)));
            GdkRGBA rgba;
            gtk_color_selection_get_current_rgba(selection, &rgba);
            // Read before the pick is set, so it records the colour the chooser opened at.
            answer.shownAtStart = ToRef(rgba);
            const int picked = answer.picked;
            // Unpacks the same byte order as ToRef. 0x808000 gives red 0, green 128/255 and blue
            // 128/255, and ToRef turns that back into 0x808000 exactly.
            const GdkRGBA chosen = {(picked & 0xFF) / 255.0, (picked >> 8 & 0xFF) / 255.0,
                                    (picked >> 16 & 0xFF) / 255.0, 1};
            gtk_color_selection_set_current_rgba(selection, &chosen);
            gtk_dialog_response(GTK_DIALOG(at->data), GTK_RESPONSE_OK);
        }
        // gtk_window_list_toplevels returns a list the caller frees; the windows in it are not
        // freed here.
        g_list_free(windows);
        G_GNUC_END_IGNORE_DEPRECATIONS
    });
    timer.Start(50);
    // The real chooser is started at `start`, and its result is what the caller compares with the
    // pick.
    return CConfigDlg::SystemChoosers().colour(nullptr, start);
}

// The chooser opens at the entry's own colour, black included, never at the
// colour picked last: a font's follow-up colour starts from the font's.
TEST(SystemColourChooser, OpensAtTheEntrysColourNotThePreviousChoice) {
    // The steps run in order against the same chooser. The second starts at black right after a
    // non-black pick, so it would catch the chooser reopening at the last choice. The third picks
    // exactly its start colour.
    const struct {
        int start;
        int picked;
    } steps[] = {
        {0x0000FF, 15128749}, // light blue for a background
        {0, 0x00FF00},        // then a black font's colour
        {0x808000, 0x808000},
    };
    for (const auto& step : steps) {
        ChooserAnswer answer{step.picked};
        EXPECT_EQ(ChooseAnswered(step.start, answer), step.picked);
        EXPECT_EQ(answer.shownAtStart, step.start);
    }
}

// Size is points times ten: 10.5 gives 105. Weights 400 and 600 are not bold; 700 and 900 are.
// Both italic and slanted styles count as italic, and the colour passed beside the font is kept.
TEST(FontSettingFrom, TakesSizeWeightSlantAndTheColourBeside) {
    struct Case {
        double points;
        int weight;
        wxFontStyle style;
        int size;
        bool bold, italic;
    } cases[] = {
        {10, 400, wxFONTSTYLE_NORMAL, 100, false, false},
        {10.5, 600, wxFONTSTYLE_NORMAL, 105, false, false},
        {12, 700, wxFONTSTYLE_ITALIC, 120, true, true},
        {9, 900, wxFONTSTYLE_SLANT, 90, true, true},
    };
    for (const Case& c : cases) {
        wxFontInfo info(c.points);
        wxFont font(info.FaceName("Arial").Style(c.style));
        font.SetNumericWeight(c.weight);
        const CFontSetting setting = FontSettingFrom(font, 255);
        EXPECT_EQ(setting.face, "Arial");
        EXPECT_EQ(setting.size, c.size) << c.points;
        EXPECT_EQ(setting.bold, c.bold) << c.weight;
        EXPECT_EQ(setting.italic, c.italic);
        EXPECT_EQ(setting.colour, 255);
    }
}

} // namespace
