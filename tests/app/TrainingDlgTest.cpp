// The training dialog over a frame: its fields after opening and after a
// trade, the boxes it shows, the close command it posts, and what its closing
// leaves behind, whether the frame closes it or goes away itself.
#include "../library/CommandOutput.h"
#include "BrandFolder.h"
#include "app/TrainingDlg.h"
#include "core/SettingsDocument.h"
#include "platform/date_picker.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

using platform::ui::FromWx;
using platform::ui::ToWx;

class TrainingDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data.AddBrand(
            "7203", "トヨタ自動車",
            CChart{Ohlc(20250303, 1000, 1000, 1000, 1000), Ohlc(20250304, 1100, 1100, 1100, 1100)});
        m_data.AddBrand("6758", "ソニー");
        m_onFolder.emplace(m_data.folder.Path());
        m_config = CSettingsDocument::GetInstance().GetSection("Config");
        CSettingsDocument::GetInstance().GetSection("Config").Set("MaxDate", 20250304);
        platform::ui::SetMessageBoxHook([this](const std::string& text, const std::string&, int) {
            m_boxes.push_back(text);
            return platform::ui::kAnswerOk;
        });
        m_owner = new wxFrame(nullptr, wxID_ANY, "owner");
        m_owner->Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { ++m_closeCommands; },
            CTrainingDlg::kCloseCommand);
        m_owner->Show();
        ASSERT_TRUE(m_dlg.Create(m_owner, [this] { return m_charted; }));
    }
    void TearDown() override {
        m_dlg.Destroy();
        if (m_owner) m_owner->Destroy();
        wxTheApp->ProcessIdle();
        platform::ui::SetMessageBoxHook({});
        CSettingsDocument::GetInstance().GetSection("Config") = m_config;
        m_onFolder.reset();
    }

    template <typename Control> Control* Find(int id) const {
        return wxDynamicCast(m_dlg.GetWindow()->FindWindow(id), Control);
    }
    String Text(int id) const { return FromWx(Find<wxTextCtrl>(id)->GetValue()); }
    void Choose(int id, int index) {
        wxChoice* list = Find<wxChoice>(id);
        list->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }
    void StartOn(int picker) {
        Find<platform::ui::DatePicker>(CTrainingDlg::kIdDate)
            ->SetValue(wxDateTime(CDate(picker).day, wxDateTime::Month(CDate(picker).month - 1),
                                  CDate(picker).year));
        m_dlg.OnStep();
    }
    bool Enabled(int id) const { return m_dlg.GetWindow()->FindWindow(id)->IsEnabled(); }

    BrandFolder m_data;
    std::optional<PoolBinding> m_onFolder;
    BusRecorder m_recorder{CMessageBus::GetInstance(), {"RefreshViews"}};
    CVariantMap m_config;
    std::vector<std::string> m_boxes;
    String m_charted = "7203";
    wxFrame* m_owner = nullptr;
    int m_closeCommands = 0;
    CTrainingDlg m_dlg;
};

TEST_F(TrainingDlgTest, OpensNotStartedWithTheDefaultsOfANewTraining) {
    EXPECT_TRUE(m_dlg.GetWindow()->IsShown());
    EXPECT_EQ(FromWx(m_dlg.GetWindow()->GetTitle()), "トレーニングモード");
    EXPECT_EQ(Text(CTrainingDlg::kIdUnits), "100");
    EXPECT_EQ(Text(CTrainingDlg::kIdCapital), "1,000,000");
    EXPECT_EQ(FromWx(Find<wxButton>(CTrainingDlg::kIdBrand)->GetLabel()), "トヨタ自動車");
    const wxChoice* fund = Find<wxChoice>(CTrainingDlg::kIdFund);
    ASSERT_EQ(fund->GetCount(), 101u);
    EXPECT_EQ(FromWx(fund->GetString(0)), "固定数量");
    EXPECT_EQ(fund->GetString(100), "100");
    EXPECT_EQ(FromWx(Find<wxChoice>(CTrainingDlg::kIdLeverage)->GetString(0)), "指定なし");
    const wxDateTime today = wxDateTime::Today();
    EXPECT_EQ(Find<platform::ui::DatePicker>(CTrainingDlg::kIdDate)->GetValue(), today);
    for (int id : {CTrainingDlg::kIdLong, CTrainingDlg::kIdShort, CTrainingDlg::kIdExit,
                   CTrainingDlg::kIdLeverage})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(CTrainingDlg::kIdUnits));

    // ">" on today's date.
    m_dlg.OnStep();
    EXPECT_EQ(m_boxes,
              (std::vector<std::string>{
                  "トレーニング開始日を過去の日付で入力してから＞ボタンを押してください"}));
    EXPECT_TRUE(Enabled(CTrainingDlg::kIdDate));
}

TEST_F(TrainingDlgTest, TheDateReadsYearFirstAndTheResultFieldsLookReadOnly) {
    wxComboCtrl* field = Find<platform::ui::DatePicker>(CTrainingDlg::kIdDate)->GetField();
    EXPECT_EQ(field->GetValue(), wxDateTime::Today().Format("%Y/%m/%d"));
    // Escape in the calendar, pressed through the X server, keeps the form.
    m_dlg.GetWindow()->Raise();
    field->Popup();
    const auto pump = [](const std::function<bool()>& done, int limitMs = 2000) {
        for (int waited = 0; waited < limitMs && !done(); waited += 5) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    };
    pump([&] { return field->IsPopupShown(); });
    pump([] { return false; }, 200);
    wxUIActionSimulator().Char(WXK_ESCAPE);
    pump([&] { return !field->IsPopupShown(); });
    EXPECT_FALSE(field->IsPopupShown());
    EXPECT_EQ(field->GetValue(), wxDateTime::Today().Format("%Y/%m/%d"));
    StartOn(20250303);
    EXPECT_EQ(field->GetValue(), "2025/03/04");

    const wxColour editable = Find<wxTextCtrl>(CTrainingDlg::kIdUnits)->GetBackgroundColour();
    for (int id : {CTrainingDlg::kIdCapital, CTrainingDlg::kIdPosition, CTrainingDlg::kIdAverage}) {
        const wxTextCtrl* edit = Find<wxTextCtrl>(id);
        EXPECT_FALSE(edit->IsEditable()) << id;
        EXPECT_NE(edit->GetBackgroundColour(), editable) << id;
    }
}

// Text that names no day typed into the date box, then a click on ">"
// through the X server: the box keeps the text and the step is refused with
// the box for a missing start, neither from the day the box held before nor
// from the brand's first bar.
TEST_F(TrainingDlgTest, TextThatNamesNoDayIsKeptAndStartsNoTraining) {
    wxDialog* dialog = m_dlg.GetWindow();
    auto* picker = Find<platform::ui::DatePicker>(CTrainingDlg::kIdDate);
    picker->SetValue(wxDateTime(2, wxDateTime::Mar, 2025));
    wxComboCtrl* combo = picker->GetField();
    wxWindow* field = combo->GetTextCtrl();
    const wxRect step = dialog->FindWindow(CTrainingDlg::kIdStep)->GetScreenRect();
    // Without a window manager this gives the dialog the X keyboard.
    dialog->Raise();
    const auto pump = [](const std::function<bool()>& done) {
        for (int waited = 0; waited < 5000 && !done(); waited += 5) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return done();
    };
    for (const std::string typed : {"2025/02/30", "abcdefgh"}) {
        const size_t boxes = m_boxes.size();
        field->SetFocus();
        ASSERT_TRUE(pump([&] { return field->HasFocus(); })) << typed;
        combo->SelectAll();
        CommandOutput("xdotool type " + typed);
        ASSERT_TRUE(pump([&] { return combo->GetValue() == typed; })) << typed;
        CommandOutput("xdotool mousemove " + std::to_string(step.x + step.width / 2) + " " +
                      std::to_string(step.y + step.height / 2) + " click 1");
        ASSERT_TRUE(pump([&] { return m_boxes.size() > boxes; })) << typed;
        EXPECT_EQ(m_boxes.back(),
                  "トレーニング開始日を過去の日付で入力してから＞ボタンを押してください");
        EXPECT_EQ(combo->GetValue(), typed);
        EXPECT_EQ(m_dlg.GetSimulator()->GetState(), kTrainingNotStarted) << typed;
        EXPECT_TRUE(Enabled(CTrainingDlg::kIdDate)) << typed;
    }
}

TEST_F(TrainingDlgTest, ATradeFillsTheFieldsAndTheFundShareSizesTheUnits) {
    StartOn(20250302);
    EXPECT_FALSE(Enabled(CTrainingDlg::kIdDate));
    EXPECT_EQ(Find<platform::ui::DatePicker>(CTrainingDlg::kIdDate)->GetValue().GetDay(), 3);
    EXPECT_EQ(Text(CTrainingDlg::kIdMessage), "トレーニングモードを開始しました");
    EXPECT_EQ(CStockPool::GetInstance().GetCutOffDate().ToInt(), 20250303);

    m_dlg.OpenPosition(true);
    EXPECT_EQ(Text(CTrainingDlg::kIdPosition), "100");
    EXPECT_EQ(Text(CTrainingDlg::kIdAverage), "1,000");
    m_dlg.OnStep();
    EXPECT_EQ(Text(CTrainingDlg::kIdUnrealised), "10,000");
    const wxTextCtrl* unrealised = Find<wxTextCtrl>(CTrainingDlg::kIdUnrealised);
    EXPECT_EQ(unrealised->GetForegroundColour(), *wxRED);
    EXPECT_EQ(unrealised->GetBackgroundColour(), platform::ui::ColourFromRef(15790320));
    EXPECT_FALSE(Enabled(CTrainingDlg::kIdShort));

    Choose(CTrainingDlg::kIdFund, 50);
    Choose(CTrainingDlg::kIdLeverage, 2);
    EXPECT_EQ(Text(CTrainingDlg::kIdUnits), "909"); // 1,000,000 x 50% x 2 / 1,100
    EXPECT_FALSE(Enabled(CTrainingDlg::kIdUnits));
    EXPECT_TRUE(Enabled(CTrainingDlg::kIdLeverage));
    // Back to fixed units: the leverage returns to none.
    Choose(CTrainingDlg::kIdFund, 0);
    EXPECT_EQ(Find<wxChoice>(CTrainingDlg::kIdLeverage)->GetSelection(), 0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(TrainingDlgTest, TheEndOfTheDataPostsTheCloseCommandAfterItsBox) {
    StartOn(20250303);
    m_dlg.OnStep();
    EXPECT_EQ(m_boxes,
              (std::vector<std::string>{"最新日のデータに達したのでトレーニング終了です"}));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_closeCommands, 1);
}

TEST_F(TrainingDlgTest, TheTradedBrandFollowsTheChartBeforeTheStart) {
    CMessageBus::GetInstance().Send("CandleChangeBrand", this, CVariantMap("Brand", "6758"));
    EXPECT_EQ(FromWx(Find<wxButton>(CTrainingDlg::kIdBrand)->GetLabel()), "ソニー");
    EXPECT_EQ(Text(CTrainingDlg::kIdMessage), "カレント銘柄を変更しました");
    // A brand without bars: the step is refused with its box.
    StartOn(20250302);
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"チャートデータのある銘柄を選択してください"}));
}

TEST_F(TrainingDlgTest, ClosingRestoresTheSettingsCutOffAndLeavesTheBus) {
    StartOn(20250302);
    m_recorder.messages.clear();
    m_dlg.Destroy();
    EXPECT_FALSE(m_dlg.IsCreated());
    EXPECT_EQ(CStockPool::GetInstance().GetCutOffDate().ToInt(), 20250304);
    EXPECT_EQ(m_recorder.Count("RefreshViews"), 1);
    // No longer listening.
    CMessageBus::GetInstance().Send("CandleChangeBrand", this, CVariantMap("Brand", "6758"));
    wxTheApp->ProcessIdle();
    // A new opening starts from scratch.
    ASSERT_TRUE(m_dlg.Create(m_owner, [this] { return m_charted; }));
    EXPECT_EQ(m_dlg.GetSimulator()->GetState(), kTrainingNotStarted);
    EXPECT_TRUE(Enabled(CTrainingDlg::kIdDate));
}

TEST_F(TrainingDlgTest, AnOwnerThatGoesTakesTheDialogWithoutRefreshingItsViews) {
    StartOn(20250302);
    m_recorder.messages.clear();
    delete m_owner; // as the frame's own destruction does
    m_owner = nullptr;
    EXPECT_FALSE(m_dlg.IsCreated());
    EXPECT_EQ(CStockPool::GetInstance().GetCutOffDate().ToInt(), 20250304);
    EXPECT_EQ(m_recorder.Count("RefreshViews"), 0);
}

TEST_F(TrainingDlgTest, AnObjectThatGoesClosesItsWindowWithoutRefreshingTheViews) {
    m_dlg.Destroy();
    wxTheApp->ProcessIdle();
    auto other = std::make_unique<CTrainingDlg>();
    ASSERT_TRUE(other->Create(m_owner, [this] { return m_charted; }));
    CStockPool::GetInstance().SetCutOffDate(CDate(20250303));
    m_recorder.messages.clear();
    other.reset(); // as the frame's members go
    wxTheApp->ProcessIdle();
    EXPECT_EQ(CStockPool::GetInstance().GetCutOffDate().ToInt(), 20250304);
    EXPECT_EQ(m_recorder.Count("RefreshViews"), 0);
    for (const wxWindow* child : m_owner->GetChildren())
        EXPECT_FALSE(wxDynamicCast(child, wxDialog)) << "a dialog is left";
}

// Keys pressed through the X server in the dialog, as a user presses them.
// The dialog has no keyboard navigation: Tab, Shift+Tab and the arrows leave
// the focus where it is, in the date box (whose field would move it by
// itself) as in the units, so Space after Tab opens no position.
TEST_F(TrainingDlgTest, TabAndTheArrowsLeaveTheFocusWhereItIsSoSpaceOpensNothing) {
    wxDialog* dialog = m_dlg.GetWindow();
    // The control GTK gives the keys to.
    const auto focused = [dialog] {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->GetHandle()));
        for (const wxWindow* child : dialog->GetChildren())
            if (focus &&
                (focus == child->GetHandle() || gtk_widget_is_ancestor(focus, child->GetHandle())))
                return child->GetId();
        return 0;
    };
    // Without a window manager this gives the dialog the X keyboard.
    dialog->Raise();
    // Every key the X server has sent is handled before this returns.
    const auto pressIn = [&](int id, wxWindow* control, const std::string& keys) {
        control->SetFocus();
        if (auto* text = wxDynamicCast(control, wxTextCtrl)) text->SetInsertionPointEnd();
        ASSERT_EQ(focused(), id);
        gdk_display_sync(gdk_display_get_default());
        CommandOutput("xdotool key --delay 0 " + keys);
        gdk_display_sync(gdk_display_get_default());
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        EXPECT_EQ(focused(), id) << keys;
    };
    wxWindow* dateField =
        Find<platform::ui::DatePicker>(CTrainingDlg::kIdDate)->GetField()->GetTextCtrl();
    for (const char* keys : {"Tab", "shift+Tab"})
        pressIn(CTrainingDlg::kIdDate, dateField, keys);

    StartOn(20250302);
    ASSERT_TRUE(Enabled(CTrainingDlg::kIdLong));
    wxTextCtrl* units = Find<wxTextCtrl>(CTrainingDlg::kIdUnits);
    for (const char* keys : {"Tab", "shift+Tab", "ctrl+Tab", "Down", "Up", "Tab space"})
        pressIn(CTrainingDlg::kIdUnits, units, keys);
    EXPECT_EQ(m_dlg.GetSimulator()->GetState(), kTrainingFlat);
    EXPECT_EQ(Text(CTrainingDlg::kIdPosition), "0");
    // The Space went where the focus stayed.
    EXPECT_EQ(Text(CTrainingDlg::kIdUnits), "100 ");
}

// The date box shown for the first time says nothing on the toolkit's error
// stream: its entry once started narrower than GTK's own frame for it.
TEST(DateBox, ShowsWithoutToolkitWarnings) {
    std::fflush(stderr);
    char path[] = "/tmp/datebox-stderr-XXXXXX";
    const int capture = ::mkstemp(path);
    ASSERT_GE(capture, 0);
    const int saved = ::dup(2);
    ::dup2(capture, 2);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "date");
    auto* panel = new wxPanel(frame);
    // Placed and sized as the dialogs place theirs, without a sizer.
    new platform::ui::DatePicker(panel, wxID_ANY, wxDateTime::Today(), wxPoint(10, 10),
                                 wxSize(120, 24));
    frame->Show();
    for (int i = 0; i < 40; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string written;
    char buffer[4096];
    ::lseek(capture, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(capture, buffer, sizeof buffer)) > 0;)
        written.append(buffer, static_cast<size_t>(n));
    ::close(capture);
    ::unlink(path);
    EXPECT_EQ(written.find("Gtk-"), std::string::npos) << written;
}

} // namespace
