// CCandleMACD: the MACD pane, the MACD line and its signal line on a range
// symmetric around zero that follows the visible MACD values.
#pragma once

#include "chart/CandleValuePane.h"

class CCandleMACD : public CCandleValuePane {
public:
    static CCandleMACD& GetInstance();

    const char* GetName() const override { return "MACD"; }
    int GetDrawOrder() const override { return 7; }
    int GetCursorOrder() const override { return 6; }

    void Calculate() override;
    void CalcRange() override;
    void CalcStep() override;
    void AdjustRange() override { SetFixedRange(-m_step, m_step); }
    void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) override;

private:
    CCandleMACD() = default;
    int m_short = 5;
    int m_long = 20;
    int m_signal = 9;
    String m_macdLabel;
    String m_signalLabel;
};
