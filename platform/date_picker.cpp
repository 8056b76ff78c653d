// The yyyy/mm/dd date box of both programs' windows. wx's own picker writes
// its text in the locale's order whenever it loses the focus or its calendar
// closes, so the box is a text field of its own with a calendar pop-up.
#include "platform/date_picker.h"

#include <algorithm>

#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/dateevt.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

namespace platform::ui {

namespace {

// The calendar of the pop-up. Every day chosen in it is the box's day at
// once, so whatever closes it (Escape, a click outside) leaves the box's
// text at that day, in the box's own form.
class CalendarPopup : public wxCalendarCtrl, public wxComboPopup {
public:
    explicit CalendarPopup(DatePicker& picker) : m_picker(picker) {}

    bool Create(wxWindow* parent) override {
        if (!wxCalendarCtrl::Create(parent, wxID_ANY, m_picker.GetLastDay(), wxDefaultPosition,
                                    wxDefaultSize, wxCAL_SHOW_HOLIDAYS))
            return false;
        // GTK's calendar also selects when its month or year is changed:
        // only a day of the month shown closes it, and only once a double
        // click could have ended, so that its second click never reaches
        // the control under the calendar (a 削除 button, say).
        Bind(wxEVT_CALENDAR_SEL_CHANGED, [this](wxCalendarEvent& event) {
            const wxDateTime before = m_picker.GetLastDay();
            const wxDateTime picked = event.GetDate();
            m_picker.Pick(picked);
            if (picked.GetMonth() == before.GetMonth() && picked.GetYear() == before.GetYear()) {
                const int doubleClick = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
                m_close.StartOnce(doubleClick > 0 ? doubleClick : 400);
            }
        });
        Bind(wxEVT_CALENDAR_DOUBLECLICKED, [this](wxCalendarEvent& event) {
            m_picker.Pick(event.GetDate());
            Dismiss();
        });
        m_close.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Dismiss(); });
        // GTK's calendar keeps Escape and Enter to itself; they close it here.
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            const int key = event.GetKeyCode();
            if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
                Dismiss();
            else
                event.Skip();
        });
        return true;
    }
    wxWindow* GetControl() override { return this; }
    // The combo hands over the field's text as the calendar opens.
    void SetStringValue(const wxString&) override {
        m_picker.Confirm();
        SetDate(m_picker.GetLastDay());
    }
    // The combo writes this into the field as the calendar closes: a day
    // picked is there already, and text that names no day stays unless one
    // was picked.
    wxString GetStringValue() const override { return m_picker.GetField()->GetValue(); }
    wxSize GetAdjustedSize(int minWidth, int, int) override {
        const wxSize best = GetBestSize();
        return wxSize(std::max(best.x, minWidth), best.y);
    }

    void OnDismiss() override { m_close.Stop(); }

private:
    DatePicker& m_picker;
    wxTimer m_close;
};

// Digits only, at most `most` of them.
bool ReadNumber(const wxString& text, size_t most, long& value) {
    if (text.empty() || text.length() > most) return false;
    for (wxUniChar c : text)
        if (c < '0' || c > '9') return false;
    return text.ToLong(&value);
}

} // namespace

wxIMPLEMENT_CLASS(DatePicker, wxPanel);

wxString FormatDate(const wxDateTime& date) {
    return date.IsValid() ? date.Format("%Y/%m/%d") : wxString();
}

std::optional<wxDateTime> ParseDate(const wxString& text) {
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    trimmed.Replace("-", "/");
    const wxArrayString parts = wxSplit(trimmed, '/', '\0');
    long year = 0;
    long month = 0;
    long day = 0;
    if (parts.size() != 3 || parts[0].length() != 4 || !ReadNumber(parts[0], 4, year) ||
        !ReadNumber(parts[1], 2, month) || !ReadNumber(parts[2], 2, day))
        return std::nullopt;
    if (year < 1000 || month < 1 || month > 12 || day < 1) return std::nullopt;
    const auto m = static_cast<wxDateTime::Month>(month - 1);
    if (day > wxDateTime::GetNumberOfDays(m, static_cast<int>(year))) return std::nullopt;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), m, static_cast<int>(year));
}

DatePicker::DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
                       const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_date(date.IsValid() ? date.GetDateOnly() : wxDateTime::Today()) {
    m_field = new wxComboCtrl(this, wxID_ANY, FormatDate(m_date), wxDefaultPosition, size);
    m_field->SetPopupControl(new CalendarPopup(*this));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_field, 1, wxALIGN_CENTER_VERTICAL);
    SetSizer(sizer);
    if (wxWindow* text = m_field->GetTextCtrl()) {
        // The combo makes its entry 10 pixels wide until its first layout, and
        // GTK warns about an entry narrower than its own frame.
        text->SetSize(text->GetBestSize().x, -1);
        // Only the user leaving the box confirms it: a window manager that
        // takes the keyboard from the window for a moment (openbox picking
        // it again after a box closed) must not turn a day half typed into
        // the old day, and the rest of the typing into nothing.
        text->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            if (WindowHasKeyboard()) Confirm();
        });
        // Return confirms too, for a window where Tab does not move the focus;
        // it still reaches the window's default button after that.
        text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            event.Skip();
            const int key = event.GetKeyCode();
            if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) Confirm();
        });
    }
}

wxDateTime DatePicker::GetValue() const {
    return ParseDate(m_field->GetValue()).value_or(wxDateTime());
}

void DatePicker::SetValue(const wxDateTime& date) {
    if (date.IsValid()) m_date = date.GetDateOnly();
    ShowDate();
}

bool DatePicker::WindowHasKeyboard() const {
    // GTK marks the window as without the keyboard before its focused entry
    // hears that it lost it.
    const wxWindow* top = wxGetTopLevelParent(const_cast<DatePicker*>(this));
    return top && top->GetHandle() && gtk_window_has_toplevel_focus(GTK_WINDOW(top->GetHandle()));
}

void DatePicker::Confirm() {
    if (const std::optional<wxDateTime> typed = ParseDate(m_field->GetValue())) Change(*typed);
}

void DatePicker::Pick(const wxDateTime& date) {
    if (date.IsValid()) Change(date.GetDateOnly());
}

void DatePicker::Change(const wxDateTime& date) {
    const bool changed = date != m_date;
    m_date = date;
    ShowDate();
    if (!changed) return;
    wxDateEvent event(this, m_date, wxEVT_DATE_CHANGED);
    GetEventHandler()->ProcessEvent(event);
}

void DatePicker::ShowDate() {
    const wxString text = FormatDate(m_date);
    if (m_field->GetValue() != text) m_field->SetText(text);
}

} // namespace platform::ui
