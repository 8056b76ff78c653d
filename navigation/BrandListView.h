// CBrandListView: the list of the brands (or the groups) of the selected tree
// item, one column per column-spec formula. A virtual list over
// CBrandListModel: the window only forwards events and draws what it holds.
#pragma once

#include "core/CsvTable.h"
#include "core/MessageBus.h"
#include "navigation/BrandListModel.h"

#include <optional>
#include <vector>

#include <wx/listctrl.h>

class CBrandTreeItem;

class CBrandListView : public wxListCtrl, public CMessageListener {
public:
    CBrandListView() = default;
    // Writes the column widths back and leaves the message bus.
    ~CBrandListView() override;

    // A virtual report list with several rows selectable, the "No." column and
    // the style; subscribes to "BrandGroupChanged".
    bool Create(wxWindow* parent);

    // Refills the view for the item, or for the last item shown when null;
    // nothing when no item has been shown.
    void ShowTreeItem(const CBrandTreeItem* item);
    // The header row and one row per list row; no row without columns.
    const CCsvTable& GetCsvTable() const;
    // Whether GetCsvTable would hold a row, without building it.
    bool HasCsvRows() const { return m_model.HasCsvRows(); }
    // Grid lines, font, text and background colours from "CurrentStyle".
    void ApplyStyle();
    // The shown column widths into the column spec, written when they changed.
    void SaveColumnWidths();

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override;

    const CBrandListModel& GetModel() const { return m_model; }
    // The selected positions in index order, as the control reports them.
    std::vector<int> GetSelectedPositions() const;
    bool IsDragging() const { return m_dragging; }
    // Whether a right click opens the menu with "削除".
    bool CanRemoveRows() const;
    // "削除": the selected rows leave the list and the shown bookmark.
    void RemoveSelectedFromBookmark();

private:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    void OnItemChanged(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // GTK's generic list colours whole rows only: after its paint, cells
    // whose text colour differs from the list's are drawn once more.
    void OnRowsPaint(wxPaintEvent& event);
    void PaintCellColours(wxDC& dc);

    std::vector<int> GetColumnWidths() const;
    // Columns and row count from the model.
    void ShowModel();
    // The rows drawn and ready for the mouse now.
    void LayOutRowsNow();
    // Selects exactly the positions without charting each change.
    void SelectQuietly(const std::vector<int>& positions);
    // Whether the pointer has left the press's drag rectangle: the rows are
    // then dragged, however few motions were reported on the way.
    bool PastDragThreshold(const wxPoint& point) const;
    // Starts the drag of the selected rows of the brand view, if any.
    void BeginDrag();
    void EndDrag();

    CBrandListModel m_model;
    mutable CCsvTable m_csv;
    mutable wxItemAttr m_attr;
    wxWindow* m_rows = nullptr; // the control's window below the header
    bool m_painting = false;
    bool m_created = false;
    bool m_dragging = false;
    // Where the left button went down in the rows, while it is down.
    std::optional<wxPoint> m_pressedAt;
    // Selection changes the view makes itself chart nothing.
    bool m_quiet = false;
};
