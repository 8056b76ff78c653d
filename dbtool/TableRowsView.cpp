// The display dialogs' list: columns from the table, cells converted to wx
// text only when drawn.
#include "dbtool/TableRowsView.h"

#include "platform/ui.h"

CTableRowsView::CTableRowsView(wxWindow* parent, int id, wxPoint at, wxSize size,
                               const CTableDisplay& table)
    : wxListCtrl(parent, id, at, size,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES |
                     wxBORDER_SUNKEN),
      m_table(table) {
    for (const CTableDisplay::Column& column : table.GetColumns())
        AppendColumn(platform::ui::ToWx(column.header),
                     column.rightAligned ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                     FromDIP(column.width));
}

void CTableRowsView::Refill() {
    SetItemCount(static_cast<long>(m_table.GetRows().size()));
    Refresh();
}

wxString CTableRowsView::OnGetItemText(long item, long column) const {
    const std::vector<CTableDisplay::Row>& rows = m_table.GetRows();
    if (item < 0 || static_cast<size_t>(item) >= rows.size()) return wxString();
    const CTableDisplay::Row& row = rows[item];
    if (column < 0 || static_cast<size_t>(column) >= row.size()) return wxString();
    return platform::ui::ToWx(row[column]);
}
