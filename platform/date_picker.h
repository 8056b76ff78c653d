// A date picker that shows its date as yyyy/mm/dd, the order a Japanese
// system shows dates in, whatever the machine's locale.
#pragma once

#include <wx/datectrl.h>

namespace platform::ui {

// GTK's picker has no format of its own: its text is written here after
// every change, and takes no typing (the calendar picks the day, as the
// system picker takes no free text either).
class DatePicker : public wxDatePickerCtrl {
public:
    DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
               const wxSize& size);

    void SetValue(const wxDateTime& date) override;

private:
    void ShowDate();
};

} // namespace platform::ui
