// CChartPrintout: the one printed page of the chart program, the candle chart
// with its brand, time frame, zoom and plug-ins drawn by the chart itself.
// Pages are counted from 0 here; wx counts the same page as 1.
#pragma once

#include <wx/print.h>

class CCandleChart;

class CChartPrintout : public wxPrintout {
public:
    // The chart must outlive the printout.
    explicit CChartPrintout(CCandleChart& chart);

    static bool IsValidPage(int page) { return page == 0; }
    // Draws page 0, the chart stretched over the printable area of the given
    // size in device pixels; false for every other page, which ends a job.
    bool PrintPage(int page, wxDC& dc, const wxSize& printable);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return IsValidPage(page - 1); }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    CCandleChart& m_chart;
};
