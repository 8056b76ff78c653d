// Gathering a series' fields into the columns the range forms read.
#include "engine/SeriesColumns.h"

#include "core/Chart.h"

void CSeriesColumns::Assign(const CChart& series) {
    m_series = &series;
    const size_t n = series.size();
    close.resize(n);
    high.resize(n);
    low.resize(n);
    volume.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const CDayRecord& bar = series[k];
        close[k] = bar.close;
        high[k] = bar.high;
        low[k] = bar.low;
        volume[k] = bar.volume;
    }
}
