// A virtual report list over the rows of a CTableDisplay: the list asks for
// the cells it draws, so tables of thousands of rows open at once.
#pragma once

#include <wx/listctrl.h>

#include "dbtool/TableDisplay.h"

class CTableRowsView : public wxListCtrl {
public:
    CTableRowsView(wxWindow* parent, int id, wxPoint at, wxSize size, const CTableDisplay& table);

    // Shows the table's rows as they are now.
    void Refill();

private:
    wxString OnGetItemText(long item, long column) const override;

    const CTableDisplay& m_table;
};
