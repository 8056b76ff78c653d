// Binding of a plug-in to the chart it draws on.
#include "chart/CandlePlugin.h"

#include "chart/CandleChart.h"

void CCandlePlugin::Attach(CCandleChart* chart) {
    m_chart = chart;
    m_style.Bind();
}

uint64_t CCandlePlugin::SeriesVersion() const {
    return m_chart ? m_chart->GetSeriesVersion() : 0;
}

int CCandlePlugin::DateToX(const CDate& date) const {
    return m_chart ? m_chart->DateToX(date) : 0;
}
