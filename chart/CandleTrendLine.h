// CCandleTrendLine: automatic resistance lines through recent swing highs and
// support lines through recent swing lows, each run on to the right edge.
#pragma once

#include "chart/CandleOverlay.h"
#include "core/TrendLine.h"

#include <vector>

class CCandleTrendLine : public CCandleOverlay {
public:
    struct Lines {
        std::vector<CTrendLine> resistance;
        std::vector<CTrendLine> support;
    };

    static CCandleTrendLine& GetInstance();

    const char* GetName() const override { return "トレンドライン"; }
    int GetDrawOrder() const override { return 2; }
    int GetCursorOrder() const override { return 2; }
    void DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) override;

    // The lines of a view with the current settings.
    Lines FindLines(const CChart& series, const CCandleChartView& view) const;
    // Where a line is drawn: from its older point to the last visible column,
    // which may be one of the empty columns right of the last bar.
    static void LineEnds(const CTrendLine& line, const CChart& series, const CCandleChartView& view,
                         wxPoint& from, wxPoint& to);

private:
    CCandleTrendLine() = default;
    void DrawTrendLine(wxDC& dc, const CTrendLine& line, const CChart& series,
                       const CCandleChartView& view, wxPenStyle style, int width, int colour) const;
};
