// CCandleBB: the Bollinger bands at one, two and three standard deviations
// around the moving average, filled behind the candles, with the six band
// values at the cursor's bar.
#pragma once

#include "chart/CandleOverlay.h"
#include "core/Date.h"

#include <vector>

class CCandleBB : public CCandleOverlay {
public:
    struct Band {
        CDate date;
        double average = 0;
        double deviation = 0;
    };

    static CCandleBB& GetInstance();

    const char* GetName() const override { return "ボリンジャーバンド"; }
    int GetDrawOrder() const override { return 0; }
    int GetCursorOrder() const override { return 3; }
    void DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) override;
    void OnCursorMove(wxWindow* chartWindow, CCandleCursorInfo& cursor,
                      const CCandleCursorInfo& previous) override;

    int GetPeriod() const { return m_period; }
    // One record per visible bar that has both values, from the last draw.
    const std::vector<Band>& GetBands() const { return m_bands; }

private:
    CCandleBB() = default;
    void BuildBands(const CChart& series, const CCandleChartView& view);

    int m_period = 5;
    std::vector<Band> m_bands;
    // What the values were last computed from.
    CValuesKey m_valuesKey;
};
