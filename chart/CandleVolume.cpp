// The volume pane: volumes of the visible bars as filled bars.
#include "chart/CandleVolume.h"

#include "chart/CandleChart.h"
#include "chart/ChartDrawing.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kVolumeDefault = 46080;

} // namespace

CCandleVolume& CCandleVolume::GetInstance() {
    static CCandleVolume instance;
    return instance;
}

bool CCandleVolume::HasVolumes(const CChart* series) {
    if (!series || series->empty()) return false;
    return series->front().volume != 0 || series->back().volume != 0;
}

bool CCandleVolume::HasData() const {
    return HasVolumes(Series());
}

void CCandleVolume::Calculate() {
    const CChart& series = *Series();
    Line line;
    line.colour = ReadInt("CR_Volume", kVolumeDefault);
    for (int i = FirstIndex(), end = EndIndex(); i < end; ++i)
        line.values.push_back(series[i].volume);
    m_lines.assign(1, std::move(line));
}

void CCandleVolume::CalcRange() {
    // A view of empty columns only (extra bars) has no volume: 0 to 0.
    m_minimum = 0;
    m_maximum = MaxOf(LineValues(0), 0);
}

void CCandleVolume::DrawLines(wxDC& dc) {
    const CChart* series = Series();
    if (!series || m_lines.empty()) return;
    const Line& line = m_lines[0];
    const int half = std::max(1, static_cast<int>(m_chart->GetView().Pitch() * 0.5 * 0.9));
    const int first = FirstIndex();
    // All bars go to the DC as one shape: one fill instead of one per bar.
    std::vector<wxPoint> corners;
    for (size_t i = 0; i < line.values.size(); ++i) {
        const double volume = line.values[i];
        if (!(volume > 0) || !std::isfinite(volume)) continue; // gaps, and damaged values
        const int x = DateToX((*series)[first + i].date);
        // Both edges belong to the bar: 2 * half + 1 pixels centred on the candle.
        const int left = std::max(x - half, m_pane.left);
        const int right = std::min(x + half, m_pane.right) + 1;
        const int top = ValueToY(volume);
        const int bottom = m_pane.bottom + 1;
        corners.insert(corners.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    }
    if (corners.empty()) return;
    const std::vector<int> counts(corners.size() / 4, 4);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(line.colour)));
    // Bars wider than the pitch overlap their neighbours: the winding rule fills
    // both. wx draws a shape of several parts only; a lone bar is a polygon.
    if (counts.size() == 1)
        dc.DrawPolygon(4, corners.data());
    else
        dc.DrawPolyPolygon(static_cast<int>(counts.size()), counts.data(), corners.data(), 0, 0,
                           wxWINDING_RULE);
}

void CCandleVolume::AddCursorValues(int barIndex, CCandleCursorInfo& cursor) {
    const CChart* series = Series();
    if (!series || barIndex < 0 || barIndex >= static_cast<int>(series->size())) return;
    // A bar without volume shows 0; a damaged value is no volume at all.
    const double volume = (*series)[barIndex].volume;
    if (std::isfinite(volume)) cursor.AddValue("出来高", volume);
}
