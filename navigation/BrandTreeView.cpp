// The brand tree view's window.
#include "navigation/BrandTreeView.h"

bool CBrandTreeView::Create(wxWindow* parent) {
    return wxTreeCtrl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxBORDER_SUNKEN |
                                  wxCLIP_CHILDREN);
}
