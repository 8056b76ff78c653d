// The print command, the page-setup command and the preview's page.
#include "app/ChartPrinter.h"

#include "app/ChartPrintout.h"

#include <utility>

#include <wx/dcmemory.h>
#include <wx/paper.h>
#include <wx/print.h>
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

void CChartPrinter::Print(wxWindow* owner, CCandleChart& chart) {
    wxPrintDialogData dialogData(m_printData);
    dialogData.EnablePageNumbers(false);
    dialogData.EnableSelection(false);
    dialogData.EnablePrintToFile(true);
    dialogData.SetMinPage(1);
    dialogData.SetMaxPage(1);
    dialogData.SetFromPage(1);
    dialogData.SetToPage(1);
    wxPrinter printer(&dialogData);
    CChartPrintout printout(chart);
    // The dialog and the job are one call; a failed job still had its
    // dialog accepted.
    if (printer.Print(owner, &printout, true) || wxPrinter::GetLastError() != wxPRINTER_CANCELLED)
        SetPrintData(printer.GetPrintDialogData().GetPrintData());
}

void CChartPrinter::PageSetup(wxWindow* owner) {
    wxPageSetupDialogData dialogData(m_printData);
    dialogData.EnableMargins(true);
    wxPageSetupDialog dialog(owner, &dialogData);
    if (dialog.ShowModal() == wxID_OK) SetPrintData(dialog.GetPageSetupDialogData().GetPrintData());
}

wxBitmap CChartPrinter::RenderPage(CCandleChart& chart, int dotsPerInch) const {
    const wxSize paper = GetPaperSize();
    const wxSize pixels(paper.x * dotsPerInch / 254, paper.y * dotsPerInch / 254);
    wxBitmap page;
    if (pixels.x <= 0 || pixels.y <= 0 || !page.Create(pixels)) return wxBitmap();
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    CChartPrintout printout(chart);
    printout.PrintPage(0, dc, pixels);
    dc.SelectObject(wxNullBitmap);
    return page;
}
