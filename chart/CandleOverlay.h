// CCandleOverlay: the base of the plug-ins drawn over the candles. It hands
// them the series and the view of the paint in progress, so that they draw
// from what the chart has just prepared and can be drawn without a window.
#pragma once

#include "chart/CandlePlugin.h"

#include <vector>

#include <wx/gdicmn.h>
#include <wx/pen.h>

class CChart;
class CCandleChartView;

class CCandleOverlay : public CCandlePlugin {
public:
    // Draws nothing while the chart has no series.
    void Draw(wxDC& dc) override;
    // Rebuilds what the overlay keeps for the cursor and draws it; a view that
    // is not ready leaves the overlay empty.
    virtual void DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) = 0;

protected:
    // A pen width from the settings; widths below 1 draw one pixel wide.
    static int PenWidth(int width) { return width < 1 ? 1 : width; }
    // One connected line; a single point draws nothing.
    static void DrawPolyline(wxDC& dc, const std::vector<wxPoint>& points);
};
