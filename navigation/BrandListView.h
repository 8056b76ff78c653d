// CBrandListView: the list of the brands of the selected tree item, one
// column per column-spec formula. For now the view exists and takes the
// frame's calls, but shows no rows and no columns.
#pragma once

#include "core/CsvTable.h"

#include <wx/listctrl.h>

class CBrandTreeItem;

class CBrandListView : public wxListCtrl {
public:
    CBrandListView() = default;

    bool Create(wxWindow* parent);

    // Refills the view for the item, or for the last item shown when null;
    // no item has been shown yet, so there is nothing to fill.
    void ShowTreeItem(const CBrandTreeItem*) {}
    // The header row and one row per list row; empty while the view has no columns.
    const CCsvTable& GetCsvTable() const { return m_csv; }
    // Styles apply to rows; there are none to restyle.
    void ApplyStyle() {}

private:
    CCsvTable m_csv;
};
