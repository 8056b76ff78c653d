// Replacing both panes of a splitter.
#include "app/Splitter.h"

CSplitter::CSplitter(wxWindow* parent, bool vertical)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxSP_3D | wxSP_LIVE_UPDATE | wxCLIP_CHILDREN),
      m_vertical(vertical) {
    // A pane dragged to nothing would unsplit the window and lose its layout.
    SetMinimumPaneSize(kLeastPaneSize);
}

void CSplitter::SetPanes(wxWindow* first, wxWindow* second, int position) {
    // The base class only splits an unsplit window and hides what Unsplit
    // removes; the frame moves windows between splitters itself.
    m_windowOne = nullptr;
    m_windowTwo = nullptr;
    if (!second) {
        Initialize(first);
        return;
    }
    if (m_vertical)
        SplitVertically(first, second, position);
    else
        SplitHorizontally(first, second, position);
}
