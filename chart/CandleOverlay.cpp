// Common part of the overlays: where their series and view come from, and the
// time-frame naming of their period keys.
#include "chart/CandleOverlay.h"

#include "chart/CandleChart.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <typeinfo>

void CCandleOverlay::Draw(wxDC& dc) {
    if (!m_chart || !m_chart->GetSeries()) return;
    // Without smoothing: smoothed, the filled bands and the cloud cost several
    // times the rest of a paint.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    const wxAntialiasMode mode = gc ? gc->GetAntialiasMode() : wxANTIALIAS_DEFAULT;
    if (gc) gc->SetAntialiasMode(wxANTIALIAS_NONE);
    DrawOn(dc, *m_chart->GetSeries(), m_chart->GetView());
    if (gc) gc->SetAntialiasMode(mode);
}

int CCandleOverlay::TimeFrameIndex(const CChart& series) {
    if (typeid(series) == typeid(CChart)) return 0;
    return dynamic_cast<const CWeekChart*>(&series) ? 1 : 2;
}

const char* CCandleOverlay::TimeFrameName(const CChart& series) {
    static const char* const names[] = {"Day", "Week", "Month"};
    return names[TimeFrameIndex(series)];
}

void CCandleOverlay::DrawPolyline(wxDC& dc, const std::vector<wxPoint>& points) {
    if (points.size() >= 2) dc.DrawLines(static_cast<int>(points.size()), points.data());
}
