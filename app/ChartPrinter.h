// CChartPrinter: the main frame's printer settings (printer, paper and
// orientation, landscape from the start) and their three uses: the print
// dialog with its job, the page-setup dialog, and the preview's picture.
#pragma once

#include <wx/bitmap.h>
#include <wx/cmndata.h>

class CCandleChart;
class wxWindow;

class CChartPrinter {
public:
    // The system's default printer, turned to landscape.
    CChartPrinter();

    bool HasPrinter() const { return m_printData.IsOk(); }
    const wxPrintData& GetPrintData() const { return m_printData; }
    // What a dialog returns replaces the settings.
    void SetPrintData(const wxPrintData& data) { m_printData = data; }
    // The paper in tenths of a millimetre, turned for the orientation; A4
    // when the settings name no paper.
    wxSize GetPaperSize() const;

    // The print dialog, then the job unless the user cancelled; unless
    // cancelled, what the dialog returned becomes the settings. True when the
    // dialog's preview button asked for the program's preview instead.
    bool Print(wxWindow* owner, CCandleChart& chart);
    // On OK the dialog's printer, paper and orientation become the settings;
    // its margins are not used.
    void PageSetup(wxWindow* owner);
    // The resolution a job with these settings draws its page in.
    int GetPrinterDotsPerInch() const;
    // Page 0 drawn once onto white paper of the settings' size at the given
    // resolution, as the job draws it; an invalid bitmap when it cannot be made.
    wxBitmap RenderPage(CCandleChart& chart, int dotsPerInch) const;

private:
    wxPrintData m_printData;
};
