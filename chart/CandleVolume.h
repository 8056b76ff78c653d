// CCandleVolume: the volume pane, one bar per visible bar under the price
// pane; only series that carry volumes get it.
#pragma once

#include "chart/CandleValuePane.h"

class CCandleVolume : public CCandleValuePane {
public:
    static CCandleVolume& GetInstance();

    const char* GetName() const override { return "出来高"; }
    bool HasOwnPane() const override { return HasData(); }
    int GetDrawOrder() const override { return 4; }
    int GetCursorOrder() const override { return 0; }

    bool HasData() const override;
    void Calculate() override;
    void CalcRange() override;
    void DrawLines(wxDC& dc) override;
    void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) override;

    // False for a series whose first and last bars both have no volume.
    static bool HasVolumes(const CChart* series);

private:
    CCandleVolume() = default;
};
