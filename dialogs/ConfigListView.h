// CConfigListViewCtrl: the settings dialog's list of settings, drawn by us
// (GTK's list cannot be owner-drawn): label and value columns without a
// header, and a colour swatch in place of a "[COLOR]n" value.
#pragma once

#include "core/String.h"

#include <array>
#include <vector>

#include <wx/vlbox.h>

class CConfigListViewCtrl : public wxVListBox {
public:
    CConfigListViewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                        const wxSize& size);

    void AddColumn(int width) { m_widths.push_back(width); }
    int GetColumnCount() const { return static_cast<int>(m_widths.size()); }
    // Appends a row with the text of the first column; returns its index.
    int AppendRow(const String& label);
    const String& GetCellText(int row, int column) const;
    // Repaints the row when its text changed.
    void SetCellText(int row, int column, const String& text);
    // Row height: the font's height and external leading, plus 2 pixels.
    int RowHeight() const;
    // One row's cells, each clipped to its column.
    void DrawRow(wxDC& dc, const wxRect& rect, size_t row, bool selected) const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t row) const override;
    wxCoord OnMeasureItem(size_t row) const override;

private:
    std::vector<int> m_widths;
    std::vector<std::array<String, 2>> m_rows;
};
