// CCandlePlugin: everything the candle chart draws besides the candles, the
// price grid and the hand-drawn lines; the chart calls its switched-on
// plug-ins through this interface only.
#pragma once

#include "chart/CandleCursorInfo.h"
#include "chart/ChartStyle.h"
#include "core/Date.h"
#include "core/Rect.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

class CCandleChart;
class wxDC;
class wxWindow;

class CCandlePlugin {
public:
    virtual ~CCandlePlugin() = default;
    virtual const char* GetName() const = 0;
    virtual bool HasOwnPane() const { return false; }
    virtual void SetPaneRect(const CRect&) {}
    // Ascending order of drawing and of the panes from the top.
    virtual int GetDrawOrder() const { return 0; }
    virtual int GetCursorOrder() const { return 0; }
    // Empty columns the chart adds after the last bar (future dates).
    virtual int GetExtraBars() const { return 0; }
    virtual void Draw(wxDC& dc) = 0;
    virtual void DrawCursor(wxDC&, const CCandleCursorInfo&) {}
    // Adds the plug-in's values to the new record and invalidates what it
    // wants repainted.
    virtual void OnCursorMove(wxWindow*, CCandleCursorInfo&, const CCandleCursorInfo&) {}

    // Binds the plug-in to the chart and to the chart's style section.
    void Attach(CCandleChart* chart);
    int DateToX(const CDate& date) const;
    CCandleChart* GetChart() const { return m_chart; }

protected:
    // Identifies the chart's series: it changes whenever the chart takes
    // another series (another brand, time frame or reload); 0 without a chart.
    uint64_t SeriesVersion() const;

    CCandleChart* m_chart = nullptr;
    CChartStyle m_style;
};

// The inputs that a plug-in's values were last computed from (series version,
// visible bars, periods): a repaint that changes none of them reuses the values.
class CValuesKey {
public:
    // True, remembering the inputs, when they differ from the last ones.
    bool Changed(std::initializer_list<int64_t> inputs) {
        if (m_valid && std::equal(inputs.begin(), inputs.end(), m_inputs.begin(), m_inputs.end()))
            return false;
        m_inputs.assign(inputs);
        m_valid = true;
        return true;
    }

private:
    std::vector<int64_t> m_inputs;
    bool m_valid = false;
};
