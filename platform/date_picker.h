// The date box of both programs' windows: a text field that always shows
// yyyy/mm/dd, the order a Japanese system shows dates in, whatever the
// machine's locale, takes a typed date, and has the calendar as its pop-up.
#pragma once

#include <optional>

#include <wx/datetime.h>
#include <wx/panel.h>

class wxComboCtrl;

namespace platform::ui {

// "yyyy/mm/dd".
wxString FormatDate(const wxDateTime& date);
// A typed day: year (four digits), month and day separated by '/' or '-',
// blanks around it ignored. Nothing for a text that names no day.
std::optional<wxDateTime> ParseDate(const wxString& text);

// Sends wxEVT_DATE_CHANGED (a wxDateEvent with its id) when its day changes
// through the user: a day picked in the calendar, or a typed day confirmed.
class DatePicker : public wxPanel {
public:
    // An invalid date starts at today, as the system's picker does.
    DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
               const wxSize& size);

    // The day the box shows; a typed day not yet confirmed counts, so that a
    // command started with Enter reads what the user sees. Invalid when the
    // text names no day: the command that reads it says so, rather than
    // going on with a day the user no longer sees.
    wxDateTime GetValue() const;
    void SetValue(const wxDateTime& date);
    // The last day the box held (set, picked or confirmed), whatever its
    // text; the calendar opens on it.
    const wxDateTime& GetLastDay() const { return m_date; }
    wxComboCtrl* GetField() const { return m_field; }

    // A typed day becomes the box's day and is written again as yyyy/mm/dd;
    // text that names no day is left as typed, for the user to see and put
    // right. Done on Return in the field, when the focus moves to another
    // control and when the calendar opens; not when the window itself loses
    // the keyboard.
    void Confirm();
    // A day of the calendar.
    void Pick(const wxDateTime& date);

private:
    bool WindowHasKeyboard() const;
    void ShowDate();
    void Change(const wxDateTime& date);

    wxComboCtrl* m_field = nullptr;
    wxDateTime m_date;

    wxDECLARE_CLASS(DatePicker);
};

} // namespace platform::ui
