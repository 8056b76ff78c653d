// A virtual report list over the rows of a CTableDisplay: the list asks for
// the cells it draws, so tables of thousands of rows open at once.
#pragma once

#include <wx/listctrl.h>

#include "dbtool/TableDisplay.h"

class CTableRowsView : public wxListCtrl {
public:
    CTableRowsView(wxWindow* parent, int id, wxPoint at, wxSize size, const CTableDisplay& table);

    // Shows the table's rows as they are now, each column as wide as its
    // widest cell or header, and never narrower than the table gives it.
    void Refill();
    // The width of all columns together.
    int GetColumnsWidth() const;

private:
    void FitColumns();
    wxString OnGetItemText(long item, long column) const override;

    const CTableDisplay& m_table;
};
