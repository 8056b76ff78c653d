// The ichimoku overlay: the five lines of every visible column computed once
// per draw, the cloud polygon and three polylines, and the cursor values.
#include "chart/CandleIchimoku.h"

#include <algorithm>
#include <vector>

#include "chart/CandleChartView.h"
#include "chart/ChartDrawing.h"
#include "engine/Indicator.h"
#include "platform/ui.h"

namespace {

// Indexed by a row's value slot, so each label must stay at the position of the line that
// `CalcIchimokuRange` writes there.
constexpr const char* kCursorLabels[CCandleIchimoku::kLineCount] = {"基準線", "転換線", "先行ｽﾊﾟﾝ1",
                                                                    "先行ｽﾊﾟﾝ2", "遅行ｽﾊﾟﾝ"};

} // namespace

CCandleIchimoku& CCandleIchimoku::GetInstance() {
    static CCandleIchimoku instance;
    return instance;
}

// One row per visible column, so a row's index is its column less `first`; a view that is not
// ready or has no columns leaves no rows.
void CCandleIchimoku::BuildRows(const CChart& series, const CCandleChartView& view) {
    m_rows.clear();
    if (!view.IsReady()) return;
    const int first = view.FirstIndex();
    const int last = view.LastIndex();
    if (first > last) return;
    // The lines of the whole visible range in one call; columns past the
    // lines' reach (or before the first bar) have none.
    const size_t count = static_cast<size_t>(last - first + 1);
    // Five values per column; 0 means no value, and the drawing and the cursor skip it.
    std::vector<double> lines(5 * count, 0.0);
    const int from = std::max(first, 0);
    // Columns more than 24 past the last bar stay at 0.
    const int to = std::min(last, static_cast<int>(series.size()) + 24);
    if (from <= to)
        CalcIchimokuRange(series, from, to, &lines[5 * static_cast<size_t>(from - first)]);
    m_rows.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        Row row{series.GetDateAt(first + static_cast<int>(k)), {}};
        std::copy_n(&lines[5 * k], 5, row.values.begin());
        m_rows.push_back(row);
    }
}

// The polygon runs forward along span 1 and back along span 2, using only columns that have both
// spans, so the band between them closes.
void CCandleIchimoku::DrawCloud(wxDC& dc, const CCandleChartView& view) {
    std::vector<wxPoint> points;
    for (const Row& row : m_rows)
        if (row.values[kSpan1] != 0 && row.values[kSpan2] != 0)
            points.emplace_back(view.DateToX(row.date), view.PriceToY(row.values[kSpan1]));
    if (points.empty()) return;
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row)
        if (row->values[kSpan1] != 0 && row->values[kSpan2] != 0)
            points.emplace_back(view.DateToX(row->date), view.PriceToY(row->values[kSpan2]));
    const int colour = m_style.GetInt("CR_Ichimoku_Senko", 0x787878);
    dc.SetPen(SolidPen(colour));
    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(colour)));
    dc.DrawPolygon(static_cast<int>(points.size()), points.data());
}

void CCandleIchimoku::DrawLine(wxDC& dc, const CCandleChartView& view, Line line) {
    std::vector<wxPoint> points;
    for (const Row& row : m_rows)
        if (row.values[line] != 0)
            points.emplace_back(view.DateToX(row.date), view.PriceToY(row.values[line]));
    DrawPolyline(dc, points);
}

void CCandleIchimoku::DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) {
    // Rows are rebuilt only when the series version, readiness or visible range changes; otherwise
    // the rows of the last draw are reused.
    if (m_valuesKey.Changed({static_cast<int64_t>(SeriesVersion()), view.IsReady(),
                             view.FirstIndex(), view.LastIndex()}))
        BuildRows(series, view);
    // The cloud goes first so that the lines lie over it; the spans show only as its edges.
    DrawCloud(dc, view);
    dc.SetPen(SolidPen(m_style.GetInt("CR_Ichimoku_Kijun", 0xFA0000)));
    DrawLine(dc, view, kBase);
    dc.SetPen(DottedPen(m_style.GetInt("CR_Ichimoku_Tenkan", 0x0000FA)));
    DrawLine(dc, view, kTurning);
    dc.SetPen(SolidPen(m_style.GetInt("CR_Ichimoku_Chiko", 0x00FAFA)));
    DrawLine(dc, view, kLagging);
}

void CCandleIchimoku::OnCursorMove(wxWindow*, CCandleCursorInfo& cursor, const CCandleCursorInfo&) {
    // Values come from the rows of the last draw, so a date outside that range adds nothing.
    if (cursor.date == 0) return;
    for (const Row& row : m_rows) {
        if (row.date.ToInt() != cursor.date) continue;
        for (int line = 0; line < kLineCount; ++line)
            if (row.values[line] != 0) cursor.AddValue(kCursorLabels[line], row.values[line]);
    }
}
