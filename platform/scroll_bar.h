// A GTK scroll bar that behaves as the Windows one the chart was made for:
// trough clicks page, arrows step, and a bar shown again draws its thumb
// where its position puts it.
#pragma once

class wxScrollBar;

namespace platform::scrollbar {

// A primary click in the trough pages toward the click, as on Windows
// (GTK's default, "gtk-primary-button-warps-slider", moves the thumb to the
// click point), and arrow buttons at both ends step by one. Only this bar
// changes; the desktop's setting stays as it is for every other widget.
void UseWindowsClicks(wxScrollBar* bar);

// Shows or hides the bar. A bar shown again is laid out at once: GTK keeps
// the thumb where it was when the bar was hidden until the next layout, and
// a paint right after the show would draw it there.
void Show(wxScrollBar* bar, bool show);

} // namespace platform::scrollbar
