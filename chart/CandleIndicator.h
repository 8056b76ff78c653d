// CCandleIndicator: the base of the plug-ins that draw a pane of their own
// under the price pane: value range, grid step, scale, grid, axis labels,
// legend and the cursor marks.
#pragma once

#include "chart/CandlePlugin.h"

#include <vector>

class CCandleIndicator : public CCandlePlugin {
public:
    struct LegendEntry {
        String label;
        int colour = 0; // 0x00BBGGRR
    };

    bool HasOwnPane() const override { return true; }
    void SetPaneRect(const CRect& rect) override { m_pane = rect; }
    // The pane template: calculate, range, step, scale, then grid, labels,
    // lines and legend.
    void Draw(wxDC& dc) override;
    void DrawCursor(wxDC& dc, const CCandleCursorInfo& cursor) override;
    void OnCursorMove(wxWindow* chartWindow, CCandleCursorInfo& cursor,
                      const CCandleCursorInfo& previous) override;

    virtual bool HasData() const { return true; }
    virtual void CalcRange();
    virtual void AdjustRange();
    virtual void CalcStep();
    virtual void CalcScale();
    virtual void DrawGrid(wxDC& dc);
    virtual void DrawAxisLabels(wxDC& dc);
    virtual void DrawLines(wxDC& dc) = 0;
    virtual void DrawLegend(wxDC& dc);
    virtual int ValueToY(double value) const;
    virtual void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) = 0;
    virtual void Calculate() {}

    void AddLegend(const char* label, int colour) { m_legend.push_back({label, colour}); }
    CDate GetFirstDate() const;
    CDate GetLastDate() const;

    // The days of the vertical grid between two dates: every fifth business
    // day from the second when monthInterval is 0 or less, else every
    // monthInterval-th month start from the first.
    static std::vector<CDate> GridDates(const CDate& first, const CDate& last, int monthInterval);

    const CRect& GetPaneRect() const { return m_pane; }
    // The height of the legend's rows at the last draw.
    int GetLegendRowHeight() const { return m_legendRowHeight; }
    // Where each legend entry stood at the last draw.
    const std::vector<CRect>& GetLegendRects() const { return m_legendRects; }
    double GetStep() const { return m_step; }
    double GetRoundedMin() const { return m_roundedMin; }
    double GetRoundedMax() const { return m_roundedMax; }
    double GetScale() const { return m_scale; }

protected:
    // The values between the rounded range's two rows, both included.
    bool IsInValueRows(int y) const;

    CRect m_pane;
    int m_legendRowHeight = 12;
    std::vector<CRect> m_legendRects;
    double m_scale = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_roundedMin = 0;
    double m_roundedMax = 100;
    double m_step = 1;
    std::vector<LegendEntry> m_legend;
};
