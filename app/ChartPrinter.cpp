// The print command, the page-setup command and the preview's page.
#include "app/ChartPrinter.h"

#include "app/ChartPrintout.h"
#include "platform/print.h"

#include <algorithm>
#include <utility>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/paper.h>
#include <wx/printdlg.h>

CChartPrinter::CChartPrinter() {
    m_printData.SetOrientation(wxLANDSCAPE);
}

wxSize CChartPrinter::GetPaperSize() const {
    wxSize size;
    if (m_printData.GetPaperId() != wxPAPER_NONE)
        size = wxThePrintPaperDatabase->GetSize(m_printData.GetPaperId());
    else if (m_printData.GetPaperSize().x > 0 && m_printData.GetPaperSize().y > 0)
        size = m_printData.GetPaperSize() * 10; // a custom size, in millimetres
    if (size.x <= 0 || size.y <= 0) size = wxThePrintPaperDatabase->GetSize(wxPAPER_A4);
    if (m_printData.GetOrientation() == wxLANDSCAPE) std::swap(size.x, size.y);
    return size;
}

bool CChartPrinter::Print(wxWindow* owner, CCandleChart& chart) {
    CChartPrintout printout(chart);
    return platform::print::PrintWithDialog(owner, m_printData, printout) ==
           platform::print::Outcome::kPreview;
}

void CChartPrinter::PageSetup(wxWindow* owner) {
    wxPageSetupDialogData dialogData(m_printData);
    dialogData.EnableMargins(true);
    wxPageSetupDialog dialog(owner, &dialogData);
    if (dialog.ShowModal() == wxID_OK) SetPrintData(dialog.GetPageSetupDialogData().GetPrintData());
}

int CChartPrinter::GetPrinterDotsPerInch() const {
    // As GTK's printer DC takes the print quality: a resolution when
    // positive, else high 1200, medium 600, low 300 and draft 150.
    const int quality = m_printData.GetQuality();
    return quality > 0 ? quality : (1 << std::clamp(quality + 4, 0, 3)) * 150;
}

wxBitmap CChartPrinter::RenderPage(CCandleChart& chart, int dotsPerInch) const {
    const wxSize paper = GetPaperSize();
    const wxSize pixels(paper.x * dotsPerInch / 254, paper.y * dotsPerInch / 254);
    const int printerDots = GetPrinterDotsPerInch();
    const wxSize dots(paper.x * printerDots / 254, paper.y * printerDots / 254);
    wxBitmap page;
    if (pixels.x <= 0 || pixels.y <= 0 || !page.Create(pixels)) return wxBitmap();
    wxMemoryDC memory(page);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    // The job's page in the printer's dots through cairo, as the job draws
    // it, scaled down to the picture: preview and paper are one drawing.
    wxGraphicsContext* context = wxGraphicsContext::Create(memory);
    if (!context) return wxBitmap();
    context->Scale(static_cast<double>(pixels.x) / dots.x, static_cast<double>(pixels.y) / dots.y);
    {
        wxGCDC dc(context);
        CChartPrintout printout(chart);
        printout.SetDC(&dc);
        printout.SetPPIPrinter(printerDots, printerDots);
        printout.SetPageSizePixels(dots.x, dots.y);
        printout.OnPrintPage(1);
        printout.SetDC(nullptr);
    }
    memory.SelectObject(wxNullBitmap);
    return page;
}
