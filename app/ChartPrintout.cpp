// The chart's printed page for the print job, the preview and the tests.
#include "app/ChartPrintout.h"

#include "chart/CandleChart.h"
#include "platform/ui.h"

CChartPrintout::CChartPrintout(CCandleChart& chart)
    : wxPrintout(platform::ui::ToWx("Tessaroによるチャート印刷")), m_chart(chart) {}

bool CChartPrintout::PrintPage(int page, wxDC& dc, const wxSize& printable) {
    if (!IsValidPage(page)) return false;
    m_chart.PrintPage(dc, printable);
    return true;
}

bool CChartPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    // The job sets the page size to its DC's printable area; a DC over a
    // PDF surface would not know it.
    wxSize printable;
    GetPageSizePixels(&printable.x, &printable.y);
    return PrintPage(page - 1, *dc, printable);
}

void CChartPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}
