// CCandleIchimoku: the ichimoku chart over the candles (the cloud between the
// leading spans, the base and turning lines and the lagging span), running on
// over 25 empty bars right of the last bar, with its values at the cursor.
#pragma once

#include "chart/CandleOverlay.h"
#include "core/Date.h"

#include <array>
#include <vector>

class CCandleIchimoku : public CCandleOverlay {
public:
    enum Line { kBase, kTurning, kSpan1, kSpan2, kLagging, kLineCount };

    // The five lines at one visible bar; 0 where a line has no value.
    struct Row {
        CDate date;
        std::array<double, kLineCount> values;
    };

    static CCandleIchimoku& GetInstance();

    const char* GetName() const override { return "一目均衡表"; }
    int GetDrawOrder() const override { return 1; }
    int GetCursorOrder() const override { return 4; }
    int GetExtraBars() const override { return 25; }
    void DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) override;
    void OnCursorMove(wxWindow* chartWindow, CCandleCursorInfo& cursor,
                      const CCandleCursorInfo& previous) override;

    // One record per visible column, the empty bars after the last bar included.
    const std::vector<Row>& GetRows() const { return m_rows; }

private:
    CCandleIchimoku() = default;
    void BuildRows(const CChart& series, const CCandleChartView& view);
    void DrawCloud(wxDC& dc, const CCandleChartView& view);
    void DrawLine(wxDC& dc, const CCandleChartView& view, Line line);

    std::vector<Row> m_rows;
    // What the values were last computed from.
    CValuesKey m_valuesKey;
};
