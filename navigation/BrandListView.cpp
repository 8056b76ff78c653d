// The brand list view's window.
#include "navigation/BrandListView.h"

bool CBrandListView::Create(wxWindow* parent) {
    return wxListCtrl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN | wxCLIP_CHILDREN);
}
