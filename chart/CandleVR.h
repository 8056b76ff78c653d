// CCandleVR: the volume-ratio pane, one line on a fixed 0 to 100 scale; like
// the volume pane it shows only for series that carry volumes.
#pragma once

#include "chart/CandleValuePane.h"

class CCandleVR : public CCandleValuePane {
public:
    static CCandleVR& GetInstance();

    const char* GetName() const override { return "ボリュームレシオ"; }
    bool HasOwnPane() const override { return HasData(); }
    int GetDrawOrder() const override { return 13; }
    int GetCursorOrder() const override { return 12; }

    bool HasData() const override;
    void Calculate() override;
    void CalcStep() override { m_step = FixedStep(PaneHeight(), 60, 36); }
    void AdjustRange() override { SetFixedRange(0, 100); }
    void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) override;

private:
    CCandleVR() = default;
    int m_period = 14;
    String m_label;
};
