// Common part of the overlays: where their series and view come from, and
// their line drawing.
#include "chart/CandleOverlay.h"

#include "chart/CandleChart.h"

#include <wx/dc.h>

void CCandleOverlay::Draw(wxDC& dc) {
    if (m_chart && m_chart->GetSeries()) DrawOn(dc, *m_chart->GetSeries(), m_chart->GetView());
}

void CCandleOverlay::DrawPolyline(wxDC& dc, const std::vector<wxPoint>& points) {
    if (points.size() >= 2) dc.DrawLines(static_cast<int>(points.size()), points.data());
}
