// CCandleSAR: the parabolic stop-and-reverse of every visible bar as a dot
// over the candles, from one walk that starts 30 bars before the view.
#pragma once

#include "chart/CandleOverlay.h"
#include "core/Date.h"

#include <vector>

class CCandleSAR : public CCandleOverlay {
public:
    struct Dot {
        CDate date;
        double sar = 0;
    };

    static CCandleSAR& GetInstance();

    const char* GetName() const override { return "パラボリック"; }
    int GetDrawOrder() const override { return 3; }
    int GetCursorOrder() const override { return 13; }
    void DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) override;
    void OnCursorMove(wxWindow* chartWindow, CCandleCursorInfo& cursor,
                      const CCandleCursorInfo& previous) override;

    // One dot per visible bar of the series, from the last draw.
    const std::vector<Dot>& GetDots() const { return m_dots; }

private:
    CCandleSAR() = default;
    void BuildDots(const CChart& series, const CCandleChartView& view);

    std::vector<Dot> m_dots;
};
