// The chart's printed page for the print job, the preview and the tests.
#include "app/ChartPrintout.h"

#include "chart/CandleChart.h"
#include "platform/ui.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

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
    // GTK's printer DC places texts with an opaque background at the page's
    // corner and ignores the scale for others: the page is drawn through
    // cairo on the job's own context instead, in points, as on a PDF.
    if (!dc->GetGraphicsContext() && dc->GetHandle()) {
        wxGCDC cairoPage(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(
            dc->GetHandle()));
        int ppiX = 0;
        int ppiY = 0;
        GetPPIPrinter(&ppiX, &ppiY);
        wxSize pixels;
        GetPageSizePixels(&pixels.x, &pixels.y);
        if (ppiX <= 0 || ppiY <= 0) return false;
        const wxSize points(pixels.x * 72 / ppiX, pixels.y * 72 / ppiY);
        return PrintPage(page - 1, cairoPage, points);
    }
    // The job sets the page size to its DC's printable area; a DC over a
    // PDF surface would not know it.
    wxSize printable;
    GetPageSizePixels(&printable.x, &printable.y);
    return PrintPage(page - 1, *dc, printable);
}

void CChartPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}
