// The DMI pane: rows of +DI, -DI and ADX, their cache key, lines and cursor values.
#include "chart/CandleDMI.h"

#include "chart/CandleChart.h"
#include "engine/Indicator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kPlusDefault = 46260;
constexpr int kMinusDefault = 11842560;
constexpr int kAdxDefault = 11796660;

// FNV-1a over the bytes of the fields.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

double ValueOrNaN(double v) {
    return v >= 0 ? v : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

CCandleDMI& CCandleDMI::GetInstance() {
    static CCandleDMI instance;
    return instance;
}

void CCandleDMI::Calculate() {
    m_period = ReadInt(FrameKey("DMI"), 14);
    AddLegend(FormatText("DMI (%d%s)", m_period, UnitName().c_str()).c_str(),
              ReadInt("CR_Chart_Char", 0));
    const int colours[3] = {ReadInt("CR_DMI_DI_PLUS", kPlusDefault),
                            ReadInt("CR_DMI_DI_MINUS", kMinusDefault),
                            ReadInt("CR_DMI_ADX", kAdxDefault)};
    AddLegend("+DI", colours[0]);
    AddLegend("-DI", colours[1]);
    AddLegend("ADX", colours[2]);
    UpdateRows();
    for (int n = 0; n < 3; ++n)
        m_lines[n].colour = colours[n];
}

CCandleDMI::Key CCandleDMI::CurrentKey() const {
    Key key;
    key.first = FirstIndex();
    key.last = m_chart ? m_chart->GetView().LastIndex() : 0;
    key.period = m_period;
    // The rows read the bars from two periods before the first visible one
    // (a DX needs a period of bars, an ADX a period of DX) up to the last.
    const long long from = std::max(0LL, key.first - 2LL * std::max(m_period, 0) - 1);
    uint64_t hash = 14695981039346656037ull;
    if (const CChart* series = Series()) {
        // A reloaded, shorter series may end before the view that was laid out for the old one.
        const long long end = std::min<long long>(EndIndex(), series->size());
        Mix(hash, &end, sizeof end);
        for (long long i = from; i < end; ++i) {
            const CDayRecord& bar = (*series)[i];
            const int date = bar.date.ToInt();
            const double prices[3] = {bar.high, bar.low, bar.close};
            Mix(hash, &date, sizeof date);
            Mix(hash, prices, sizeof prices);
        }
    }
    key.bars = hash;
    return key;
}

void CCandleDMI::UpdateRows() {
    const Key key = CurrentKey();
    if (m_hasKey && key == m_key) return;
    m_rows.clear();
    m_hasKey = false;
    FillLines();
    const CChart* series = Series();
    const int first = FirstIndex();
    const int end = EndIndex();
    // A range past the last bar or a period below 1 waits for the next paint.
    if (!series || end <= first || end > static_cast<int>(series->size()) || m_period < 1) return;
    ++m_computeCount;
    // The three lines of the whole range in one call, NaN where a line has none.
    std::vector<double> plus(static_cast<size_t>(end - first));
    std::vector<double> minus(plus.size());
    std::vector<double> adx(plus.size());
    CalcDirectionalRange(*series, first, end - 1, m_period, plus.data(), minus.data(), adx.data());
    for (int i = first; i < end; ++i) {
        Row row;
        row.date = (*series)[i].date;
        if (!std::isnan(plus[i - first]) && !std::isnan(minus[i - first])) {
            row.plusDi = plus[i - first];
            row.minusDi = minus[i - first];
        }
        if (!std::isnan(adx[i - first])) row.adx = adx[i - first];
        m_rows.push_back(row);
    }
    m_key = key;
    m_hasKey = true;
    FillLines();
}

void CCandleDMI::FillLines() {
    m_lines.resize(3);
    for (Line& line : m_lines)
        line.values.clear();
    for (const Row& row : m_rows) {
        m_lines[0].values.push_back(ValueOrNaN(row.plusDi));
        m_lines[1].values.push_back(ValueOrNaN(row.minusDi));
        m_lines[2].values.push_back(ValueOrNaN(row.adx));
    }
}

void CCandleDMI::AddCursorValues(int barIndex, CCandleCursorInfo& cursor) {
    // The series may have been reloaded since the last paint.
    UpdateRows();
    const int n = barIndex - FirstIndex();
    if (n < 0 || n >= static_cast<int>(m_rows.size())) return;
    const Row& row = m_rows[n];
    if (row.plusDi >= 0) {
        cursor.AddValue("DMI +DI", row.plusDi);
        cursor.AddValue("DMI -DI", row.minusDi);
    }
    if (row.adx >= 0) cursor.AddValue("DMI ADX", row.adx);
}
