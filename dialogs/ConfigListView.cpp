// Drawing and measuring the rows of the settings list.
#include "dialogs/ConfigListView.h"

#include <algorithm>

#include "dialogs/ConfigItem.h"
#include "platform/ui.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

// Starts with no columns and no rows; nothing is drawn until AddColumn has given widths.
CConfigListViewCtrl::CConfigListViewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                         const wxSize& size)
    : wxVListBox(parent, id, position, size, wxBORDER_SUNKEN) {}

// The value column starts empty. SetItemCount must follow the push, or the base list would not
// know the new row exists and would never draw or measure it.
int CConfigListViewCtrl::AppendRow(const String& label) {
    m_rows.push_back({label, String()});
    SetItemCount(m_rows.size());
    return static_cast<int>(m_rows.size()) - 1;
}

// Out-of-range requests return a reference to a function-static empty String, so callers always
// get a valid reference. Only columns 0 and 1 exist, whatever AddColumn was given.
const String& CConfigListViewCtrl::GetCellText(int row, int column) const {
    static const String none;
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column > 1) return none;
    return m_rows[row][column];
}

// Out-of-range cells are ignored; unchanged text returns early, so repeated sets of the same value
// cause no repaint.
void CConfigListViewCtrl::SetCellText(int row, int column, const String& text) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column > 1) return;
    if (m_rows[row][column] == text) return;
    m_rows[row][column] = text;
    RefreshRow(row);
}

// The height is cached, and 0 marks it stale (SetFont resets it). Measuring "Mg" covers both a
// tall capital and a descender; with height 15 and leading 1 the row is 18 pixels. The const_cast
// is needed only because wxClientDC wants a non-const window.
int CConfigListViewCtrl::RowHeight() const {
    if (m_rowHeight > 0) return m_rowHeight;
    wxClientDC dc(const_cast<CConfigListViewCtrl*>(this));
    dc.SetFont(GetFont());
    wxCoord width = 0, height = 0, descent = 0, leading = 0;
    dc.GetTextExtent("Mg", &width, &height, &descent, &leading);
    m_rowHeight = height + leading + 2;
    return m_rowHeight;
}

// Clearing the cache before RefreshAll makes the next measure use the new font instead of the old
// height.
bool CConfigListViewCtrl::SetFont(const wxFont& font) {
    if (!wxVListBox::SetFont(font)) return false;
    m_rowHeight = 0;
    RefreshAll();
    return true;
}

wxCoord CConfigListViewCtrl::OnMeasureItem(size_t) const {
    return RowHeight();
}

// Fills with the window colour even for a selected row; DrawRow then paints each cell in the
// selection colour, leaving only the area right of the columns unhighlighted.
void CConfigListViewCtrl::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t) const {
    // Right of the columns the list's own background shows.
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

void CConfigListViewCtrl::OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const {
    DrawRow(dc, rect, row, IsSelected(row));
}

// Rows past the end are skipped. Only the first two widths are used, since each row holds two
// cells.
void CConfigListViewCtrl::DrawRow(wxDC& dc, const wxRect& rect, size_t row, bool selected) const {
    if (row >= m_rows.size()) return;
    const wxColour back =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
    const wxColour fore = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                               : wxSYS_COLOUR_WINDOWTEXT);
    dc.SetFont(GetFont());
    int left = rect.GetLeft();
    // With no AddColumn call, nothing is drawn beyond the background.
    const size_t columns = std::min<size_t>(m_widths.size(), 2);
    for (size_t column = 0; column < columns; ++column) {
        // The last column's text may use the rest of the row: a font value
        // such as "ＭＳ　Ｐゴシック(10)" is wider than its 100 pixels.
        const int width = column + 1 == columns
                              ? std::max(m_widths[column], rect.GetRight() + 1 - left)
                              : m_widths[column];
        const wxRect cell(left, rect.GetTop(), width, rect.GetHeight());
        // Advances by the nominal width, so a widened last column does not move any later
        // position.
        left += m_widths[column];
        // Clipping keeps both fill and text inside this cell until the clipper leaves scope at the
        // end of the pass.
        wxDCClipper clip(dc, cell);
        dc.SetBrush(wxBrush(back));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(cell);
        const String& text = m_rows[row][column];
        // A colour value is drawn as a rectangle within the nominal column width, inset 2 pixels
        // and outlined in the text colour; continue skips drawing its text.
        if (const std::optional<int> colour = ParseColourValueText(text)) {
            dc.SetPen(wxPen(fore, 1));
            dc.SetBrush(wxBrush(platform::ui::ColourFromRef(*colour)));
            dc.DrawRectangle(
                wxRect(cell.GetLeft(), cell.GetTop(), m_widths[column], cell.GetHeight())
                    .Deflate(2));
            continue;
        }
        dc.SetTextForeground(fore);
        // A transparent text background keeps the highlight already painted in the cell.
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        // The 2-pixel horizontal inset keeps text off the cell edges; vertical centring uses the
        // full row height.
        dc.DrawLabel(platform::ui::ToWx(text), wxRect(cell).Deflate(2, 0),
                     wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
    }
}
