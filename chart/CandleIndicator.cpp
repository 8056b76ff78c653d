// The pane machinery of the indicator plug-ins: range, step, scale, grid,
// axis labels, legend and cursor marks. No loop here depends on the values
// alone, so a NaN from a damaged file cannot hang a paint.
#include "chart/CandleIndicator.h"

#include "chart/CandleChart.h"
#include "chart/ChartDrawing.h"
#include "core/TextUtil.h"

#include <algorithm>
#include <cmath>

#include <wx/window.h>

namespace {

// Fallback for the style key CR_Chart_Back, the background behind the axis labels and the legend
// text.
constexpr int kBackDefault = 0xFFFFFF;
// Fallback for the style key CR_Grid, the colour of every dotted grid line, vertical and
// horizontal.
constexpr int kGridDefault = 0xC8C8C8;
// Legend rows never get shorter than this, even when the font's character height is smaller.
constexpr int kLeastLegendRow = 12;
// Each legend entry's box is this wide, and each further legend column starts this far right of
// the previous one.
constexpr int kLegendWidth = 150;
// The date labels take this much under the price pane.
constexpr int kDateLabelHeight = 23;

} // namespace

// The order is needed: the legend is cleared so that the AddLegend calls in Calculate do not pile
// up over paints, the step comes from the raw range, the rounding needs the step, and the scale
// needs the rounded range that every drawing step below reads. Without data nothing is drawn, and
// the legend rects from the last draw stay.
void CCandleIndicator::Draw(wxDC& dc) {
    if (!HasData()) return;
    m_legend.clear();
    Calculate();
    CalcRange();
    CalcStep();
    AdjustRange();
    CalcScale();
    DrawGrid(dc);
    DrawAxisLabels(dc);
    DrawLines(dc);
    DrawLegend(dc);
}

// The default range of 0 to 100, which panes with other values override.
void CCandleIndicator::CalcRange() {
    m_minimum = 0;
    m_maximum = 100;
}

// The span is divided by 3 on a pane 60 pixels tall or more and by 2 from 36 pixels. Below that it
// is doubled, because 0.5 is a divisor. For example, a 0 to 100 range on a 40 pixel pane hands 50
// to RoundStep.
void CCandleIndicator::CalcStep() {
    const int height = m_pane.bottom - m_pane.top;
    const double divisions = height >= 60 ? 3 : height >= 36 ? 2 : 0.5;
    // An empty or flat range takes the step 10000.
    m_step = RoundStep((m_maximum - m_minimum) / divisions, 10000);
}

// The range widens to whole multiples of the step. For example, -3 to 47 with the step 10 becomes
// -10 to 50. A non-finite result, such as one from a NaN value or a zero step, falls back to 0 up
// to one step.
void CCandleIndicator::AdjustRange() {
    m_roundedMin = std::floor(m_minimum / m_step) * m_step;
    m_roundedMax = std::ceil(m_maximum / m_step) * m_step;
    if (!std::isfinite(m_roundedMin) || !std::isfinite(m_roundedMax)) {
        m_roundedMin = 0;
        m_roundedMax = m_step;
    }
    // Both ends rounded to one value, as 0 and 0 are, so the top becomes one step.
    if (m_roundedMin == m_roundedMax) m_roundedMax = m_step;
    // A constant series on a whole step above zero still needs a height.
    if (!(m_roundedMax > m_roundedMin)) m_roundedMax = m_roundedMin + m_step;
}

// The scale is in pixels per unit, leaving 12 pixels of the pane above the top value. For example,
// a 112 pixel pane over -10 to 50 gives 100 / 60, about 1.67. A non-finite scale becomes 0, which
// puts every value on the bottom row.
void CCandleIndicator::CalcScale() {
    m_scale = (m_pane.bottom - m_pane.top - 12) / (m_roundedMax - m_roundedMin);
    if (!std::isfinite(m_scale)) m_scale = 0;
}

// The value is measured up from the pane's bottom, so m_roundedMin lands on the bottom row and
// larger values get smaller y.
int CCandleIndicator::ValueToY(double value) const {
    return ToPixel(m_pane.bottom - (value - m_roundedMin) * m_scale, m_pane.bottom);
}

// Because y grows downward, the top value's row is the smaller bound.
bool CCandleIndicator::IsInValueRows(int y) const {
    return y >= ValueToY(m_roundedMax) && y <= ValueToY(m_roundedMin);
}

CDate CCandleIndicator::GetFirstDate() const {
    return m_chart ? m_chart->GetView().FirstDate() : CDate();
}

CDate CCandleIndicator::GetLastDate() const {
    return m_chart ? m_chart->GetView().LastDate() : CDate();
}

// The walk stops after kMaxWalkDays days even if last is not reached. In business-day mode the
// counter's values 1, 6 and 11 are kept, which are the 2nd, 7th and 12th business days. A day
// whose previous day falls in another month is a month start, and the first one found is always
// kept.
std::vector<CDate> CCandleIndicator::GridDates(const CDate& first, const CDate& last,
                                               int monthInterval) {
    std::vector<CDate> dates;
    int count = 0;
    CDate d = first;
    for (int walked = 0; d.ToInt() <= last.ToInt() && walked < kMaxWalkDays;
         ++walked, d.NextDay()) {
        if (monthInterval <= 0) {
            if (d.IsBusinessDay() && count++ % 5 == 1) dates.push_back(d);
        } else if (d.MinusDays(1).month != d.month && count++ % monthInterval == 0) {
            dates.push_back(d);
        }
    }
    return dates;
}

// Dotted verticals at both visible edges and at each grid date, each spanning only the rounded
// range's rows.
void CCandleIndicator::DrawGrid(wxDC& dc) {
    if (!m_chart) return;
    const int grid = m_style.GetInt("CR_Grid", kGridDefault);
    const int bottom = ValueToY(m_roundedMin);
    const int top = ValueToY(m_roundedMax);
    const CDate first = GetFirstDate();
    const CDate last = GetLastDate();
    for (const CDate& edge : {first, last})
        DrawDottedLine(dc, grid, DateToX(edge), bottom, DateToX(edge), top);
    for (const CDate& d : GridDates(first, last, m_chart->GetView().LabelInterval()))
        DrawDottedLine(dc, grid, DateToX(d), bottom, DateToX(d), top);
}

// Labels sit in a 65 pixel column right of the pane, in a 30 pixel box centred where
// PlaceAxisLabels put them.
void CCandleIndicator::DrawAxisLabels(wxDC& dc) {
    const int grid = m_style.GetInt("CR_Grid", kGridDefault);
    const int text = m_style.GetInt("CR_Chart_Char", 0);
    const int back = m_style.GetInt("CR_Chart_Back", kBackDefault);
    const int left = DateToX(GetFirstDate());
    const int right = DateToX(GetLastDate());
    const std::vector<double> values = GridSteps(m_roundedMin, m_roundedMax, m_step);
    std::vector<int> ys;
    for (double v : values)
        ys.push_back(ValueToY(v));
    // Inside the pane, whose clip would cut them, and clear of one another; a
    // short pane takes a smaller font before it leaves a label out.
    std::vector<int> centres;
    // The five sizes are tried from 100 down to 60. If even 60 drops a label, that placement is
    // kept and its dropped labels stay blank.
    for (int size = 100; size >= 60; size -= 10) {
        dc.SetFont(ChartFont(kChartFace, size));
        centres = PlaceAxisLabels(ys, dc.GetCharHeight(), m_pane.top, m_pane.bottom + 1);
        if (std::find(centres.begin(), centres.end(), kNoLabel) == centres.end()) break;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (centres[i] != kNoLabel)
            DrawTextIn(dc, FormatLargeNumber(values[i]),
                       {m_pane.right + 5, centres[i] - 15, m_pane.right + 70, centres[i] + 15},
                       wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, text, back);
        // The horizontal grid line is drawn for every step value, labelled or not.
        DrawDottedLine(dc, grid, left, ys[i], right, ys[i]);
    }
}

// For example, with the pane's bottom at 200, y0 at 150 and rows 15 tall, three rows fit, so
// entries 0 to 2 form the first column and entries 3 and 4 start 150 pixels right. The count of at
// least one row keeps the division from ever being by zero.
void CCandleIndicator::DrawLegend(wxDC& dc) {
    dc.SetFont(ChartFont(kChartFace, 90));
    const int back = m_style.GetInt("CR_Chart_Back", kBackDefault);
    // Rows as tall as the font, so that no row cuts its glyphs; below the
    // date labels, which the chart draws again over its first pane.
    m_legendRowHeight = std::max(kLeastLegendRow, dc.GetCharHeight());
    int y0 = ValueToY(m_roundedMax);
    if (m_chart) y0 = std::max(y0, m_chart->GetView().Layout().priceBottom + kDateLabelHeight);
    // Rows that would pass the pane's foot, where its clip cuts them, go on
    // in a further column.
    const int rows = std::max(1, (m_pane.bottom + 1 - y0) / m_legendRowHeight);
    m_legendRects.clear();
    for (size_t i = 0; i < m_legend.size(); ++i) {
        const int left = m_pane.left + kLegendWidth * static_cast<int>(i / rows);
        const int top = y0 + m_legendRowHeight * static_cast<int>(i % rows);
        m_legendRects.push_back({left, top, left + kLegendWidth, top + m_legendRowHeight});
        DrawTextIn(dc, m_legend[i].label, m_legendRects.back(),
                   wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, m_legend[i].colour, back);
    }
}

// The vertical mark appears only for a nonzero cursor date, and the horizontal one only inside the
// value rows.
void CCandleIndicator::DrawCursor(wxDC& dc, const CCandleCursorInfo& cursor) {
    if (!HasData()) return;
    const int colour = m_style.GetInt("CR_Chart_Cursor", 0);
    if (cursor.date != 0) {
        const int x = DateToX(cursor.date);
        DrawDottedLine(dc, colour, x, ValueToY(m_roundedMax), x, ValueToY(m_roundedMin));
    }
    if (IsInValueRows(cursor.y))
        DrawDottedLine(dc, colour, DateToX(GetFirstDate()), cursor.y, DateToX(GetLastDate()),
                       cursor.y);
}

// Each refresh covers a band 3 pixels wide. The new marks repaint without erasing, while the
// previous column and strip use RefreshRect's default erase so that the old dotted line is wiped.
// The pane value inverts ValueToY. For example, with the bottom at 200, y at 150, a scale of 2 and
// a minimum of 0, the value is 25. A zero scale gives the minimum.
void CCandleIndicator::OnCursorMove(wxWindow* chartWindow, CCandleCursorInfo& cursor,
                                    const CCandleCursorInfo& previous) {
    if (!HasData() || !m_chart) return;
    const int top = ValueToY(m_roundedMax);
    const int bottom = ValueToY(m_roundedMin);
    auto column = [&](int date) {
        const int x = DateToX(date);
        return wxRect(wxPoint(x - 1, top), wxPoint(x + 1, bottom));
    };
    const int left = DateToX(GetFirstDate());
    const int right = DateToX(GetLastDate());
    auto strip = [&](int y) { return wxRect(wxPoint(left, y - 1), wxPoint(right, y + 1)); };
    if (cursor.date != 0) {
        const CChart* series = m_chart->GetSeries();
        int index = 0;
        if (series && FindColumnBar(*series, cursor.date, index)) AddCursorValues(index, cursor);
        if (cursor.date != previous.date) chartWindow->RefreshRect(column(cursor.date), false);
    }
    if (previous.date != 0 && previous.date != cursor.date)
        chartWindow->RefreshRect(column(previous.date));
    if (IsInValueRows(cursor.y)) {
        cursor.paneValue =
            m_scale != 0 ? m_roundedMin + (bottom - cursor.y) / m_scale : m_roundedMin;
        cursor.paneValueValid = true;
        chartWindow->RefreshRect(strip(cursor.y), false);
    }
    if (IsInValueRows(previous.y)) chartWindow->RefreshRect(strip(previous.y));
}
