// The training simulator's dialog: its controls at the places of the original
// layout (in dialog units), their handlers, and the bus subscription that lets
// the traded brand follow the chart while no position is open.
#include "app/TrainingDlg.h"

#include "core/MessageBus.h"
#include "platform/date_picker.h"
#include "platform/ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dateevt.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

using platform::ui::FromWx;
using platform::ui::ToWx;

namespace {

// The ground of the unrealised-profit edit, which sets it apart from the other read-only fields
// that take the button-face colour.
constexpr int kUnrealisedBack = 15790320; // light grey, 0x00BBGGRR

// Packs the date as yyyymmdd; wx months count from 0, so month index 2 and day 5 add 305 to the
// year times 10000. An invalid picker value leaves CDate as constructed.
CDate DateOf(const wxDateTime& value) {
    CDate date;
    if (value.IsValid())
        date.SetInt(value.GetYear() * 10000 + (value.GetMonth() + 1) * 100 + value.GetDay());
    return date;
}

// The inverse: CDate's month counts from 1, while wx's counts from 0.
wxDateTime DateTimeOf(const CDate& date) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.day),
                      static_cast<wxDateTime::Month>(date.month - 1), date.year);
}

// A read-only edit as the system draws one, so that it does not look editable.
void MakeReadOnlyLook(wxTextCtrl* edit) {
    edit->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

String TextOf(const wxTextCtrl* edit) {
    return FromWx(edit->GetValue());
}

// The number a list shows; its first entry ("固定数量", "指定なし") reads as 0.
int NumberOf(const wxChoice* list) {
    // Entries 1 to 100 are the plain numbers added by NumberList, so the selection's text is its
    // value.
    return LeadingInt(FromWx(list->GetStringSelection()));
}

} // namespace

// Builds the controls and forwards their events to the owning CTrainingDlg through m_dlg; once
// m_dlg is null, the forwarding handlers do nothing.
class CTrainingDlg::Window : public wxDialog {
public:
    explicit Window(CTrainingDlg* dlg) : m_dlg(dlg) {}

    bool Create(wxWindow* owner) {
        // A caption without system menu, so without a close box.
        if (!wxDialog::Create(owner, wxID_ANY, ToWx("トレーニングモード"), wxDefaultPosition,
                              wxDefaultSize, wxCAPTION))
            return false;
        // Set before the first ConvertDialogToPixels, since dialog units follow the window's font.
        SetFont(platform::ui::MakeFont("MS Shell Dlg", 80));
        // A dialog box's keys would reach the buttons: Tab onto "ロング",
        // then Space, opens a position without a click.
        platform::ui::NoKeyboardNavigation(this);
        // The client area is 145 by 231 dialog units; each At and Size below converts the same
        // way.
        SetClientSize(ConvertDialogToPixels(wxSize(145, 231)));

        Label("取引銘柄", 5, 6);
        // The label is filled by UpdateState; a click sends the traded brand to the chart.
        brand = new wxButton(this, kIdBrand, wxString(), At(44, 3), Size(94, 14));
        // The long date, in the Japanese order.
        date = new platform::ui::DatePicker(this, kIdDate, wxDefaultDateTime, At(5, 20),
                                            Size(101, 12));
        // Steps the training date forward; after a step the date picker is disabled.
        step = new wxButton(this, kIdStep, ">", At(111, 19), Size(27, 14));
        Label("投入資金量(%)", 5, 40);
        // UpdateState reads both lists as numbers when it computes the fields.
        fund = NumberList(kIdFund, "固定数量", 38);
        Label("レバレッジ(倍)", 5, 54);
        leverage = NumberList(kIdLeverage, "指定なし", 52);
        Label("取引数量(枚)", 5, 70);
        units = Edit(kIdUnits, 68, 0);
        longButton = new wxButton(this, kIdLong, ToWx("ロング"), At(5, 83), Size(65, 14));
        shortButton = new wxButton(this, kIdShort, ToWx("ショート"), At(73, 83), Size(65, 14));
        exit = new wxButton(this, kIdExit, ToWx("イグジット"), At(5, 99), Size(133, 14));
        Label("イグジット指値", 5, 118);
        limit = Edit(kIdLimit, 116, 0);
        Label("イグジット逆指値", 5, 132);
        stop = Edit(kIdStop, 130, 0);
        Label("資金残高", 5, 146);
        capital = Edit(kIdCapital, 144, wxTE_READONLY);
        MakeReadOnlyLook(capital);
        Label("含み損益", 5, 161);
        unrealised = Edit(kIdUnrealised, 158, wxTE_READONLY);
        unrealised->SetBackgroundColour(platform::ui::ColourFromRef(kUnrealisedBack));
        Label("建玉数", 5, 175);
        position = Edit(kIdPosition, 172, wxTE_READONLY);
        MakeReadOnlyLook(position);
        Label("平均建価格", 5, 189);
        average = Edit(kIdAverage, 186, wxTE_READONLY);
        MakeReadOnlyLook(average);
        // The borderless status line that UpdateState rewrites with each message.
        message = new wxTextCtrl(this, kIdMessage, wxString(), At(5, 202), Size(133, 24),
                                 wxTE_MULTILINE | wxTE_READONLY | wxBORDER_NONE);

        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Call(&CTrainingDlg::OnBrandButton); },
            kIdBrand);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Call(&CTrainingDlg::OnStep); }, kIdStep);
        // Long and short call OpenPosition directly, because Call cannot pass its argument.
        Bind(
            wxEVT_BUTTON,
            [this](wxCommandEvent&) {
                if (m_dlg) m_dlg->OpenPosition(true);
            },
            kIdLong);
        Bind(
            wxEVT_BUTTON,
            [this](wxCommandEvent&) {
                if (m_dlg) m_dlg->OpenPosition(false);
            },
            kIdShort);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Call(&CTrainingDlg::ClosePosition); }, kIdExit);
        Bind(
            wxEVT_DATE_CHANGED, [this](wxDateEvent&) { Call(&CTrainingDlg::OnDateChange); },
            kIdDate);
        // Bound without an id, so a change in either list recomputes the fields and clears the
        // message.
        Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            if (m_dlg) m_dlg->UpdateState(String());
        });
        // The box of a wrong entry waits until the focus has moved on.
        CheckOnLeaving(units, &CTrainingDlg::CheckQuantity);
        CheckOnLeaving(limit, &CTrainingDlg::CheckExitLimit);
        CheckOnLeaving(stop, &CTrainingDlg::CheckExitStop);
        // The window manager may close it all the same: the owner's command
        // closes it the one way that restores the views.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PostCloseCommand(); });
        // Destroy events can come from objects other than the dialog, so only its own is acted
        // upon.
        Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            // Skipped so that wx's own handling of the event goes on.
            event.Skip();
            if (event.GetEventObject() != this || !m_dlg) return;
            // m_dlg is cleared before the call, so later events from the dying controls no longer
            // reach the object.
            CTrainingDlg* dlg = m_dlg;
            m_dlg = nullptr;
            // Views are refreshed unless the parent is being deleted as well.
            dlg->OnWindowDestroyed(!GetParent() || !GetParent()->IsBeingDeleted());
        });
        return true;
    }

    // Queued rather than processed at once: the owner handles kCloseCommand after the current
    // event, so the dialog is not destroyed from inside its own handler.
    void PostCloseCommand() {
        if (GetParent())
            GetParent()->GetEventHandler()->QueueEvent(
                new wxCommandEvent(wxEVT_MENU, kCloseCommand));
    }

    // The object lets go of the window before it closes it.
    void Release() { m_dlg = nullptr; }

    // Public so that CTrainingDlg reads and writes the controls directly; as children of the
    // dialog, they are destroyed with it.
    wxButton* brand = nullptr;
    platform::ui::DatePicker* date = nullptr;
    wxButton* step = nullptr;
    wxChoice* fund = nullptr;
    wxChoice* leverage = nullptr;
    wxTextCtrl* units = nullptr;
    wxButton* longButton = nullptr;
    wxButton* shortButton = nullptr;
    wxButton* exit = nullptr;
    wxTextCtrl* limit = nullptr;
    wxTextCtrl* stop = nullptr;
    wxTextCtrl* capital = nullptr;
    wxTextCtrl* unrealised = nullptr;
    wxTextCtrl* position = nullptr;
    wxTextCtrl* average = nullptr;
    wxTextCtrl* message = nullptr;

private:
    // Positions and sizes are given in dialog units and converted with the dialog's font.
    wxPoint At(int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); }
    wxSize Size(int width, int height) { return ConvertDialogToPixels(wxSize(width, height)); }

    // At its natural size: GTK's fonts are wider than the layout's widths allow.
    void Label(const char* text, int x, int y) {
        new wxStaticText(this, wxID_ANY, ToWx(text), At(x, y));
    }
    wxTextCtrl* Edit(int id, int y, long style) {
        // Each edit sits in the right-hand column at x 69 and is 67 by 12.
        return new wxTextCtrl(this, id, wxString(), At(69, y), Size(67, 12), style);
    }
    // The first entry, then "1" to "100", at explicit positions.
    wxChoice* NumberList(int id, const char* first, int y) {
        // Only the width comes from dialog units; a height of -1 lets the control take its own.
        auto* list = new wxChoice(this, id, At(69, y), wxSize(Size(67, 12).x, -1));
        list->Insert(ToWx(first), 0);
        // Entry n holds the text of n, so for 1 to 100 the index equals the number shown.
        for (int n = 1; n <= 100; ++n)
            list->Insert(wxString::Format("%d", n), n);
        list->SetSelection(0);
        return list;
    }
    void Call(void (CTrainingDlg::*handler)()) {
        // Each forwarding handler ends here once the object has let go, because m_dlg is then
        // null.
        if (m_dlg) (m_dlg->*handler)();
    }
    void CheckOnLeaving(wxTextCtrl* edit, void (CTrainingDlg::*check)()) {
        edit->Bind(wxEVT_KILL_FOCUS, [this, check](wxFocusEvent& event) {
            event.Skip();
            // Deferred with CallAfter, and still routed through Call, so a check that falls due
            // after Release is dropped.
            CallAfter([this, check] { Call(check); });
        });
    }

    // Null after Release or after the destroy handler; the dialog never deletes it.
    CTrainingDlg* m_dlg;
};

CTrainingDlg::CTrainingDlg() = default;

// The owner's members go with it: its views are not refreshed any more.
CTrainingDlg::~CTrainingDlg() {
    Close(false);
}

bool CTrainingDlg::Create(wxWindow* owner, std::function<String()> chartBrand) {
    // A second Create while the window exists succeeds without making another.
    if (m_window) return true;
    auto* window = new Window(this);
    if (!window->Create(owner)) {
        delete window;
        return false;
    }
    m_window = window;
    // The simulator is made only once the window exists and is reset in OnWindowDestroyed, so it
    // lives exactly as long as the window.
    m_simulator = std::make_unique<CTrainingSimulator>(this, std::move(chartBrand));
    m_window->CentreOnParent();
    m_simulator->Reset();
    // From here until OnWindowDestroyed unsubscribes, brand changes from the chart arrive through
    // OnMessage.
    CMessageBus::GetInstance().Subscribe(this, "CandleChangeBrand");
    // The dialog starts on today's date with 100 units; ChangeValue sends no text event.
    m_window->date->SetValue(DateTimeOf(CDate::Today()));
    m_window->units->ChangeValue("100");
    UpdateState(String());
    // The keyboard stays with the owner, also when the window manager
    // activates the new window after the owner took the focus back.
    m_window->ShowWithoutActivating();
    // Without an owner, there is no focus to hand back.
    if (owner) {
        owner->SetFocus();
        platform::ui::GiveKeyboardOnceManaged(
            m_window, dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(owner)));
    }
    return true;
}

void CTrainingDlg::Close(bool refreshViews) {
    if (!m_window) return;
    Window* window = m_window;
    // Release comes first, so the destroy event finds m_dlg null and does not run
    // OnWindowDestroyed a second time.
    window->Release();
    OnWindowDestroyed(refreshViews);
    window->Destroy();
}

// The common end of both ways out, Close from the object and a window destroyed by wx; it
// unsubscribes before End.
void CTrainingDlg::OnWindowDestroyed(bool refreshViews) {
    m_window = nullptr;
    CMessageBus::GetInstance().Unsubscribe(this);
    m_simulator->End(refreshViews);
    m_simulator.reset();
}

wxDialog* CTrainingDlg::GetWindow() const {
    return m_window;
}

void CTrainingDlg::OnMessage(const String& name, const void*, const CVariantMap& params) {
    // Other messages are ignored, as is any message that arrives after the window is gone.
    if (name != "CandleChangeBrand" || !m_window) return;
    // A brand the simulator does not take leaves the screen unchanged.
    if (m_simulator->ChangeBrand(params.Get("Brand").ToString()))
        UpdateState("カレント銘柄を変更しました");
}

void CTrainingDlg::OnStep() {
    if (!m_window) return;
    // The date and both exit prices are passed as they are, and the simulator checks them.
    const TrainingOutcome outcome = m_simulator->Step(
        DateOf(m_window->date->GetValue()), TextOf(m_window->limit), TextOf(m_window->stop));
    // An empty steppedTo means no step was taken; once a step was taken the picker is locked, so
    // the date then moves only by stepping.
    if (!outcome.steppedTo.IsEmpty()) {
        m_window->date->SetValue(DateTimeOf(outcome.steppedTo));
        m_window->date->Disable();
    }
    Apply(outcome);
}

void CTrainingDlg::OpenPosition(bool isLong) {
    if (!m_window) return;
    Apply(m_simulator->OpenPosition(isLong, TextOf(m_window->units)));
}

void CTrainingDlg::ClosePosition() {
    if (!m_window) return;
    Apply(m_simulator->ClosePosition());
}

void CTrainingDlg::OnBrandButton() {
    if (!m_window) return;
    // The chart follows the traded brand through the same message this object subscribes to, with
    // this object as the sender.
    CMessageBus::GetInstance().Send("CandleChangeBrand", this,
                                    CVariantMap("Brand", m_simulator->GetBrand()));
}

void CTrainingDlg::OnDateChange() {
    if (!m_window) return;
    m_simulator->PickDate(DateOf(m_window->date->GetValue()));
}

void CTrainingDlg::CheckQuantity() {
    if (!m_window) return;
    // These checks look only at the text; an empty result shows no box.
    ShowBox(CTrainingSimulator::CheckQuantity(TextOf(m_window->units)));
}

void CTrainingDlg::CheckExitLimit() {
    if (!m_window) return;
    ShowBox(CTrainingSimulator::CheckExitLimit(TextOf(m_window->limit)));
}

void CTrainingDlg::CheckExitStop() {
    if (!m_window) return;
    ShowBox(CTrainingSimulator::CheckExitStop(TextOf(m_window->stop)));
}

void CTrainingDlg::UpdateState(const String& message) {
    if (!m_window) return;
    Window& w = *m_window;
    // When unitsToTrade is empty, the user's quantity is left as typed.
    const TrainingFields fields = m_simulator->GetFields(NumberOf(w.fund), NumberOf(w.leverage));
    if (!fields.unitsToTrade.empty()) w.units->ChangeValue(ToWx(fields.unitsToTrade));
    // Puts the leverage list back on its first entry, which reads as 0.
    if (fields.resetLeverage) w.leverage->SetSelection(0);
    w.brand->SetLabel(ToWx(fields.brandName));
    w.capital->ChangeValue(ToWx(fields.capital));
    w.unrealised->ChangeValue(ToWx(fields.unrealised));
    // The simulator gives the colour in the same 0x00BBGGRR form as kUnrealisedBack.
    w.unrealised->SetForegroundColour(platform::ui::ColourFromRef(fields.unrealisedColour));
    w.position->ChangeValue(ToWx(fields.position));
    w.average->ChangeValue(ToWx(fields.averagePrice));
    w.units->Enable(fields.unitsEnabled);
    w.leverage->Enable(fields.leverageEnabled);
    w.exit->Enable(fields.exitEnabled);
    w.longButton->Enable(fields.longEnabled);
    w.shortButton->Enable(fields.shortEnabled);
    // An empty message clears the status line, as each list change does.
    w.message->ChangeValue(ToWx(message));
}

void CTrainingDlg::Apply(const TrainingOutcome& outcome) {
    // Fields first, then the box, then the close request, so the box shows over the updated values
    // and the close waits in the owner's queue.
    if (outcome.refresh) UpdateState(outcome.message);
    if (!outcome.box.empty()) ShowBox(outcome.box);
    // m_window is checked again after the box.
    if (outcome.end && m_window) m_window->PostCloseCommand();
}

void CTrainingDlg::ShowBox(const String& text) {
    // Empty text shows nothing; the box has no caption and has the dialog as its owner.
    if (!text.empty()) platform::ui::MessageBox(m_window, text, "");
}
