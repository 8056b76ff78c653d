// The margin pane: rows of balances for the visible bars, their range and
// the cursor values.
#include "chart/CandleMargin.h"

#include "chart/CandleChart.h"

#include <cmath>
#include <limits>

namespace {

// Fallbacks for CR_MarginBuy and CR_MarginSell, the colours of the buy and sell lines and of their
// legend entries.
constexpr int kBuyDefault = 46080;
constexpr int kSellDefault = 11796480;

// With no chart there is no margin, so HasData is false and UpdateRows builds nothing.
MarginPtr ChartedMargin(const CCandleChart* chart) {
    return chart ? CBrand(chart->GetBrandCode()).GetMargin(0) : nullptr;
}

// A balance of 0 means that no balance is known; a damaged one is not drawn either.
bool IsShown(double balance) {
    return balance != 0 && std::isfinite(balance);
}

// A balance that is unknown or damaged becomes NaN in the line values, while m_rows keeps the raw
// balance.
double ShownOrNaN(double balance) {
    return IsShown(balance) ? balance : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

CCandleMargin& CCandleMargin::GetInstance() {
    static CCandleMargin instance;
    return instance;
}

bool CCandleMargin::HasData() const {
    const MarginPtr margin = ChartedMargin(m_chart);
    return margin && !margin->empty();
}

// For example, a weekly bar dated the 6th is looked up at the 13th. A daily bar is looked up at
// its own date. When no entry is found, the balances stay 0.
CCandleMargin::Row CCandleMargin::RowFor(const CMargin& margin, const CChart& series,
                                         const CDate& barDate) {
    Row row;
    row.date = barDate;
    CDate lookup = barDate;
    switch (TimeFrameOf(series)) {
    case kWeek:
        lookup.AddDays(7);
        break;
    case kMonth:
        lookup.AddMonths(1);
        break;
    case kDay:
        break;
    }
    int index = 0;
    if (margin.FindIndex(lookup.ToInt(), index, kFindAtOrBefore)) {
        row.buy = margin[index].buy;
        row.sell = margin[index].sell;
    }
    return row;
}

// UpdateRows must come before the colours, because it resizes m_lines to two entries. Indexing 0
// and 1 on an empty vector would be out of range.
void CCandleMargin::Calculate() {
    const int buyColour = ReadInt("CR_MarginBuy", kBuyDefault);
    const int sellColour = ReadInt("CR_MarginSell", kSellDefault);
    AddLegend("信用買残", buyColour);
    AddLegend("信用売残", sellColour);
    UpdateRows();
    m_lines[0].colour = buyColour;
    m_lines[1].colour = sellColour;
}

// Both lines are emptied each call, and without a series or margin they stay empty. There is one
// row per index from FirstIndex up to, but not including, EndIndex.
void CCandleMargin::UpdateRows() {
    m_rows.clear();
    m_lines.resize(2);
    for (Line& line : m_lines)
        line.values.clear();
    const CChart* series = Series();
    const MarginPtr margin = ChartedMargin(m_chart);
    if (!series || !margin) return;
    for (int i = FirstIndex(), end = EndIndex(); i < end; ++i) {
        const Row row = RowFor(*margin, *series, (*series)[i].date);
        m_rows.push_back(row);
        // Each line leaves out the rows without its own balance.
        m_lines[0].values.push_back(ShownOrNaN(row.buy));
        m_lines[1].values.push_back(ShownOrNaN(row.sell));
    }
}

// The range starts at 0 and its top is never below 1000, so small or missing balances still get a
// span. For example, a highest balance of 800 gives a top of 1000.
void CCandleMargin::CalcRange() {
    m_minimum = 0;
    m_maximum = 1000;
    for (const Line& line : m_lines)
        m_maximum = MaxOf(line.values, m_maximum);
}

// The balances are found again from the margin for the given bar, rather than from m_rows. The
// bounds check returns early for an index outside the series.
void CCandleMargin::AddCursorValues(int barIndex, CCandleCursorInfo& cursor) {
    const CChart* series = Series();
    const MarginPtr margin = ChartedMargin(m_chart);
    if (!series || !margin || barIndex < 0 || barIndex >= static_cast<int>(series->size())) return;
    const Row row = RowFor(*margin, *series, (*series)[barIndex].date);
    if (IsShown(row.buy)) cursor.AddValue("信用買残", row.buy);
    if (IsShown(row.sell)) cursor.AddValue("信用売残", row.sell);
}
