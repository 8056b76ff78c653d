// Pens, fonts and text placement shared by the chart, its panes and the
// cursor window, so that every one of them draws texts and lines alike.
#pragma once

#include "core/Rect.h"
#include "core/String.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include <utility>
#include <vector>

class wxGraphicsContext;

// The face of the chart's own texts; the machine may draw another Gothic.
inline constexpr const char* kChartFace = "ＭＳ Ｐゴシック";

wxRect ToWxRect(const CRect& rect);
wxPen SolidPen(int colorref, int width = 1);
wxPen DottedPen(int colorref);
// A dotted one-pixel horizontal or vertical line, both ends included, drawn
// as a stippled strip: cairo strokes a dashed pen one polygon per dot, which
// costs a paint several milliseconds. Slanted lines take the dotted pen.
void DrawDottedLine(wxDC& dc, int colorref, int x1, int y1, int x2, int y2);
// Ellipses in the DC's pen and brush: the same pixels as one DrawEllipse
// each, in a fraction of the time when pen and brush share their colour.
void DrawEllipses(wxDC& dc, const std::vector<wxRect>& boxes);
// Lines in the DC's pen as one shape, for lines that share no pixel with one
// another: the same pixels as one DrawLine each.
void DrawSeparateLines(wxDC& dc, const std::vector<std::pair<wxPoint, wxPoint>>& lines);
// Fonts are made once per face and size: the chart asks for them on every paint.
const wxFont& ChartFont(const String& face, int tenthsOfPoint);

// Switches smoothing on or off on the DC's graphics context while it lives.
// The candles and the plug-ins draw unsmoothed: their shapes are upright
// rectangles and lines on whole pixels, which look the same, and smoothed the
// filled bands, the cloud and hundreds of steep pane segments cost several
// times the rest of a paint. DrawTextIn smooths its text in any case.
class SmoothingScope {
public:
    SmoothingScope(wxDC& dc, bool smooth);
    ~SmoothingScope();
    SmoothingScope(const SmoothingScope&) = delete;
    SmoothingScope& operator=(const SmoothingScope&) = delete;

private:
    wxGraphicsContext* m_context;
    int m_previous = 0; // a wxAntialiasMode
};

// Clips the DC's drawing to a rectangle while it lives, then gives the DC
// back the clip it had before. wx's DestroyClippingRegion on a DC with a
// graphics context clips anew to the size of the DC's owner, which on a
// printed page or a picture of another scale is not the area drawn on, and
// would cut away everything drawn after it: there the context's own state
// is saved and restored instead.
class ClippingScope {
public:
    ClippingScope(wxDC& dc, const CRect& rect);
    ~ClippingScope();
    ClippingScope(const ClippingScope&) = delete;
    ClippingScope& operator=(const ClippingScope&) = delete;

private:
    wxGraphicsContext* m_context;
};

// One line of smoothed text in the rectangle with wxALIGN_* flags, over an
// opaque background of the given colour, or over what is there when it is negative.
void DrawTextIn(wxDC& dc, const String& text, const CRect& rect, int alignment, int textColour,
                int backColour);
