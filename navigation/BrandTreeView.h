// CBrandTreeView: the tree of brand groups on the left of the main frame.
// For now the view exists and takes the frame's calls, but holds no items.
#pragma once

#include <wx/treectrl.h>

class CBrandTreeView : public wxTreeCtrl {
public:
    CBrandTreeView() = default;

    bool Create(wxWindow* parent);

    // Selecting the default group fills the list; with no items there is
    // nothing to select.
    void SelectDefaultItem() {}
    // Styles apply to items; there are none to restyle.
    void ApplyStyle() {}
};
