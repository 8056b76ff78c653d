// The yyyy/mm/dd date picker of both programs' windows.
#include "platform/date_picker.h"

#include <wx/combo.h>
#include <wx/dateevt.h>

namespace platform::ui {

namespace {

// The picker's text field.
wxComboCtrl* DateField(wxDatePickerCtrl* picker) {
    for (wxWindow* child : picker->GetChildren())
        if (auto* combo = wxDynamicCast(child, wxComboCtrl)) return combo;
    return nullptr;
}

} // namespace

DatePicker::DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
                       const wxSize& size)
    : wxDatePickerCtrl(parent, id, date, pos, size, wxDP_DROPDOWN | wxDP_SHOWCENTURY) {
    if (wxComboCtrl* field = DateField(this)) field->SetEditable(false);
    Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
        ShowDate();
        event.Skip();
    });
    ShowDate();
}

void DatePicker::SetValue(const wxDateTime& date) {
    wxDatePickerCtrl::SetValue(date);
    ShowDate();
}

void DatePicker::ShowDate() {
    wxComboCtrl* field = DateField(this);
    const wxDateTime value = GetValue();
    if (field && value.IsValid()) field->SetText(value.Format("%Y/%m/%d"));
}

} // namespace platform::ui
