// CSplitter: the platform's splitter window whose two panes can be replaced
// by any two of its children at once, as the frame's layouts need.
#pragma once

#include <wx/splitter.h>

class CSplitter : public wxSplitterWindow {
public:
    // vertical: the panes lie left and right of the bar.
    CSplitter(wxWindow* parent, bool vertical);

    // No pane is dragged narrower than this: a narrower one cannot be used.
    static constexpr int kLeastPaneSize = 50;

    // Shows first and second (children of the splitter) as its panes, the
    // bar at position pixels from the left or top; with second null, first
    // fills the splitter alone. The earlier panes are let go untouched.
    void SetPanes(wxWindow* first, wxWindow* second, int position);

private:
    bool m_vertical;
};
