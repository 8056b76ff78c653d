// GTK's toolbar overflow as the main frame needs it: the room its arrow
// takes, the text of a picture-only tool in the overflow menu, and where a
// tool stands (for the frame's least width and for tests).
#pragma once

#include <string>
#include <string_view>

#include <wx/gdicmn.h>

class wxToolBar;

namespace platform::toolbar {

// Width of the arrow that opens the overflow menu; GTK takes that room from
// the tools as soon as one does not fit.
int OverflowArrowWidth(wxToolBar* bar);
// Whether the arrow is shown now.
bool IsOverflowArrowShown(wxToolBar* bar);
// A tool shown as its picture alone: as wide as the picture on the bar
// (GTK gives tools the width of the widest labelled one), and with the text
// (CP932) in the overflow menu, where a picture alone is a blank row.
void ShowAsPicture(wxToolBar* bar, int id, std::string_view overflowText);
// The tool's text in the overflow menu; empty when it has none.
std::string OverflowText(wxToolBar* bar, int id);
// Whether the tool has been moved into the overflow menu.
bool IsInOverflow(wxToolBar* bar, int id);
// Where the tool shows on the screen, as GTK laid it out (wx does not know);
// empty when it does not show on the bar.
wxRect ToolScreenRect(wxToolBar* bar, int id);

} // namespace platform::toolbar
