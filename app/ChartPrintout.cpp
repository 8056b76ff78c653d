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
    // The job's page size is the printable area in the printer's dots; GTK's
    // printer DC has already scaled its cairo context from dots to the page.
    wxSize printable;
    GetPageSizePixels(&printable.x, &printable.y);
    // That DC places texts with an opaque background at the page's corner
    // and ignores the scale for others: the page is drawn through cairo on
    // the job's own context instead.
    if (!dc->GetGraphicsContext() && dc->GetHandle()) {
        wxGraphicsContext* context =
            wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(dc->GetHandle());
        // In landscape GTK and wx each move the origin by a different margin:
        // the page is where the job's context shows its paper.
        wxDouble x = 0, y = 0, width = 0, height = 0;
        context->GetClipBox(&x, &y, &width, &height);
        wxGCDC cairoPage(context);
        if (width >= 1 && height >= 1) {
            cairoPage.SetDeviceOrigin(wxRound(x), wxRound(y));
            printable = wxSize(wxRound(width), wxRound(height));
        }
        return PrintPage(page - 1, cairoPage, printable);
    }
    return PrintPage(page - 1, *dc, printable);
}

void CChartPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}
