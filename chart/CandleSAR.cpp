// The parabolic SAR overlay: one stop-and-reverse walk of the library per
// draw, from 30 bars before the view rather than 100 before each bar.
#include "chart/CandleSAR.h"

#include "chart/CandleChartView.h"
#include "chart/ChartDrawing.h"
#include "engine/Indicator.h"
#include "platform/ui.h"

#include <algorithm>

namespace {

// The walk starts this many bars before the first visible bar, clamped at bar 0, so the first
// visible dots come from a walk already under way. For example, first visible bar 100 starts the
// walk at 70, and first visible bar 12 starts it at 0.
constexpr int kLeadBars = 30;

} // namespace

CCandleSAR& CCandleSAR::GetInstance() {
    static CCandleSAR instance;
    return instance;
}

// The dots are cleared first, so a view that is not ready, a view starting past the last bar, or a
// failed walk leaves no dots and no cursor value. `last` is clamped to the last bar, so empty
// columns on the right get no dot. `sars[k - first]` belongs to bar k.
void CCandleSAR::BuildDots(const CChart& series, const CCandleChartView& view) {
    m_dots.clear();
    const int first = view.FirstIndex();
    if (!view.IsReady() || first >= static_cast<int>(series.size())) return;
    const int last = std::min(view.LastIndex(), static_cast<int>(series.size()) - 1);
    std::vector<double> sars(static_cast<size_t>(last - first + 1));
    if (!CalcParabolicSARWalk(series, std::max(first - kLeadBars, 0), first, last, sars.data()))
        return;
    for (int k = first; k <= last; ++k)
        m_dots.push_back({series[k].date, sars[k - first]});
}

// The dots are rebuilt on every draw, and OnCursorMove reads the ones from the last paint. The pen
// and brush share one colour, which lets DrawEllipses stamp each dot.
void CCandleSAR::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    BuildDots(series, view);
    const int colour = m_style.GetInt("CR_SAR", 0x00B4FF);
    dc.SetPen(SolidPen(colour));
    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(colour)));
    const int r = view.GetCandleHalfWidth();
    std::vector<wxRect> boxes;
    boxes.reserve(m_dots.size());
    for (const Dot& dot : m_dots)
        boxes.emplace_back(view.DateToX(dot.date) - r, view.PriceToY(dot.sar) - r, 2 * r, 2 * r);
    DrawEllipses(dc, boxes);
}

void CCandleSAR::OnCursorMove(wxWindow*, CCandleCursorInfo& cursor, const CCandleCursorInfo&) {
    // The cursor date is matched against CDate::ToInt of each dot, so only dates of the last drawn
    // view add a value.
    if (cursor.date == 0) return;
    for (const Dot& dot : m_dots)
        if (dot.date.ToInt() == cursor.date) cursor.AddValue("ﾊﾟﾗﾎﾞﾘｯｸ", dot.sar);
}
