// CCandleHighLow: the prices of the recent swing highs and lows written over
// the peaks and under the troughs of the visible candles.
#pragma once

#include "chart/CandleOverlay.h"
#include "core/Rect.h"
#include "core/String.h"

#include <vector>

class CCandleHighLow : public CCandleOverlay {
public:
    struct Label {
        CRect rect; // the text is centred in it
        String text;
        bool high = false;
    };

    static CCandleHighLow& GetInstance();

    const char* GetName() const override { return "高値安値"; }
    int GetDrawOrder() const override { return 15; }
    void DrawOn(wxDC& dc, const CChart& series, const CCandleChartView& view) override;

    // The labels of a view, newest first; sets the reversal percentage.
    std::vector<Label> FindLabels(const CChart& series, const CCandleChartView& view);
    double GetPercent() const { return m_percent; }

private:
    CCandleHighLow() = default;

    double m_percent = 5.0;
};
