// CCandleMA: up to five simple moving averages of the close drawn as lines
// over the candles, with their values at the cursor's bar.
#pragma once

#include "chart/CandleOverlay.h"
#include "core/Date.h"
#include "core/String.h"

#include <array>
#include <vector>

class CCandleMA : public CCandleOverlay {
public:
    static constexpr int kLines = 5; // short, middle, long, fourth, fifth

    // The averages of one visible bar; NaN where a line has no value.
    struct Row {
        CDate date;
        std::array<double, kLines> values;
    };

    static CCandleMA& GetInstance();

    const char* GetName() const override { return "移動平均"; }
    int GetDrawOrder() const override { return 2; }
    int GetCursorOrder() const override { return 2; }
    void DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) override;
    void OnCursorMove(wxWindow* chartWindow, CCandleCursorInfo& cursor,
                      const CCandleCursorInfo& previous) override;

    // As read by the last draw; 0 or less switches a line off.
    const std::array<int, kLines>& GetPeriods() const { return m_periods; }
    const std::vector<Row>& GetRows() const { return m_rows; }

private:
    CCandleMA() = default;
    void ReadPeriods(const CChart& series);
    void BuildRows(const CChart& series, const CCandleChartView& view);

    std::array<int, kLines> m_periods{5, 25, 75, 0, 0};
    String m_unitName;
    // Kept from one draw to the next so that a mouse move computes nothing.
    std::vector<Row> m_rows;
    // What the values were last computed from.
    CValuesKey m_valuesKey;
};
