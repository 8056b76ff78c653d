// The parabolic SAR overlay. Its walk starts a fixed 30 bars before the view
// rather than 100 before each bar as the calculator's does, so it keeps its own
// copy of the stop-and-reverse steps.
#include "chart/CandleSAR.h"

#include "chart/CandleChartView.h"
#include "chart/ChartDrawing.h"
#include "platform/ui.h"

#include <algorithm>

namespace {

constexpr int kLeadBars = 30;
constexpr double kStep = 0.02;
constexpr double kMaxStep = 0.2;

// The stop-and-reverse state, started on a falling trend at one bar.
class SarWalk {
public:
    explicit SarWalk(const CDayRecord& bar) : m_sar(bar.high), m_extreme(bar.low) {}

    double Sar() const { return m_sar; }

    void Step(const CDayRecord& bar) {
        const bool turned = m_rising ? m_sar > bar.low : bar.high > m_sar;
        const double e = Candidate(m_rising, m_sar, m_extreme, bar);
        if (turned) {
            m_sar = m_extreme;
            m_acceleration = kStep;
            m_rising = !m_rising;
            m_extreme = e;
            return;
        }
        m_sar += (e - m_sar) * m_acceleration;
        if (e != m_extreme) m_acceleration = std::min(kMaxStep, m_acceleration + kStep);
        if (m_rising ? m_sar > bar.low : bar.high > m_sar) {
            // The moved SAR crossed the bar: reverse at the old extreme.
            const double old = m_extreme;
            m_rising = !m_rising;
            m_sar = old;
            m_acceleration = kStep;
            m_extreme = Candidate(m_rising, old, old, bar);
        } else {
            m_extreme = e;
        }
    }

private:
    // The extreme a trend reaches at this bar from the SAR and extreme before it.
    static double Candidate(bool rising, double sar, double extreme, const CDayRecord& bar) {
        if (rising) return sar > bar.low ? bar.low : std::max(extreme, bar.high);
        return bar.high > sar ? bar.high : std::min(extreme, bar.low);
    }

    bool m_rising = false;
    double m_sar;
    double m_extreme;
    double m_acceleration = kStep;
};

} // namespace

CCandleSAR& CCandleSAR::GetInstance() {
    static CCandleSAR instance;
    return instance;
}

void CCandleSAR::BuildDots(const CChart& series, const CCandleChartView& view) {
    m_dots.clear();
    const int first = view.FirstIndex();
    if (!view.IsReady() || first >= static_cast<int>(series.size())) return;
    const int last = std::min(view.LastIndex(), static_cast<int>(series.size()) - 1);
    const int start = std::max(first - kLeadBars, 0);
    SarWalk walk(series[start]);
    if (start >= first) m_dots.push_back({series[start].date, walk.Sar()});
    for (int k = start + 1; k <= last; ++k) {
        walk.Step(series[k]);
        if (k >= first) m_dots.push_back({series[k].date, walk.Sar()});
    }
}

void CCandleSAR::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    BuildDots(series, view);
    const int colour = m_style.GetInt("CR_SAR", 0x00B4FF);
    dc.SetPen(SolidPen(colour));
    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(colour)));
    const int r = view.GetCandleHalfWidth();
    for (const Dot& dot : m_dots)
        dc.DrawEllipse(view.DateToX(dot.date) - r, view.PriceToY(dot.sar) - r, 2 * r, 2 * r);
}

void CCandleSAR::OnCursorMove(wxWindow*, CCandleCursorInfo& cursor, const CCandleCursorInfo&) {
    if (cursor.date == 0) return;
    for (const Dot& dot : m_dots)
        if (dot.date.ToInt() == cursor.date) cursor.AddValue("ﾊﾟﾗﾎﾞﾘｯｸ", dot.sar);
}
