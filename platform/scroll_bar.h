// A GTK scroll bar that behaves as the Windows one the chart was made for:
// trough clicks page, arrows step, and the thumb is drawn where the bar's
// position puts it by the first paint after the position is set.
#pragma once

class wxScrollBar;

namespace platform::scrollbar {

// A primary click in the trough pages toward the click, as on Windows
// (GTK's default, "gtk-primary-button-warps-slider", moves the thumb to the
// click point), arrow buttons at both ends step by one, and a thumb let go
// between two positions goes to the nearer one, the position it reports.
// Only this bar changes; the desktop's setting stays as it is for every
// other widget.
void UseWindowsClicks(wxScrollBar* bar);

// Lays the shown bar out at once, after its position or range was set or it
// was shown again: GTK moves the thumb only at its next layout and does not
// draw it again then, so a paint before that layout (the chart repaints at
// once) would leave the old thumb on the screen.
void LayOut(wxScrollBar* bar);

} // namespace platform::scrollbar
