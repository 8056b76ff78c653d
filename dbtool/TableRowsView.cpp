// The display dialogs' list: columns from the table, cells converted to wx
// text only when drawn, and widened to their widest cell when filled.
#include "dbtool/TableRowsView.h"

#include "platform/ui.h"

#include <algorithm>
#include <string>
#include <unordered_set>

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
    FitColumns();
    Refresh();
}

void CTableRowsView::FitColumns() {
    // The list cuts a cell with "..." unless the column leaves this much
    // beside the text.
    const int margin = FromDIP(12);
    const std::vector<CTableDisplay::Column>& columns = m_table.GetColumns();
    char widestDigit = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
        if (GetTextExtent(wxString(digit)).x > GetTextExtent(wxString(widestDigit)).x)
            widestDigit = digit;
    for (size_t c = 0; c < columns.size(); ++c) {
        int width = std::max(FromDIP(columns[c].width),
                             GetTextExtent(platform::ui::ToWx(columns[c].header)).x + margin);
        // Each digit stands as the widest one: a long price file has few
        // shapes of numbers, and each shape is measured once.
        std::unordered_set<std::string> measured;
        for (const CTableDisplay::Row& row : m_table.GetRows()) {
            if (c >= row.size()) continue;
            std::string shape = row[c];
            // CP932 trail bytes are never digits.
            for (char& ch : shape)
                if (ch >= '0' && ch <= '9') ch = widestDigit;
            if (measured.insert(shape).second)
                width = std::max(width, GetTextExtent(platform::ui::ToWx(shape)).x + margin);
        }
        SetColumnWidth(static_cast<int>(c), width);
    }
}

int CTableRowsView::GetColumnsWidth() const {
    int width = 0;
    for (int c = 0; c < GetColumnCount(); ++c)
        width += GetColumnWidth(c);
    return width;
}

wxString CTableRowsView::OnGetItemText(long item, long column) const {
    const std::vector<CTableDisplay::Row>& rows = m_table.GetRows();
    if (item < 0 || static_cast<size_t>(item) >= rows.size()) return wxString();
    const CTableDisplay::Row& row = rows[item];
    if (column < 0 || static_cast<size_t>(column) >= row.size()) return wxString();
    return platform::ui::ToWx(row[column]);
}
