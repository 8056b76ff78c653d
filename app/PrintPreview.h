// CPrintPreview: the main frame's print preview. The chart page is drawn once
// into a picture that takes the place of the frame's client window until the
// preview is closed; later changes of the chart do not reach it.
#pragma once

#include <wx/bitmap.h>

class CCandleChart;
class CChartPrinter;
class wxWindow;

class CPrintPreview {
public:
    bool IsShown() const { return m_window != nullptr; }
    // The preview window while shown, else null.
    wxWindow* GetWindow() const { return m_window; }
    // The picture of the page shown; invalid while the preview is closed.
    const wxBitmap& GetPage() const { return m_page; }

    // Opens the preview as a child of frame in place of client (the frame's
    // client window, which becomes the preview and is hidden meanwhile), or
    // closes it and puts the remembered window back, shown. The frame then
    // enables or disables its layout commands, hides or shows the cursor
    // window, checks the preview command as IsShown says and lays itself
    // out. False, with nothing changed, when there is no printer or the
    // page cannot be drawn.
    bool Toggle(wxWindow* frame, wxWindow*& client, const CChartPrinter& printer,
                CCandleChart& chart);

private:
    wxWindow* m_window = nullptr;
    wxWindow* m_savedClient = nullptr;
    wxBitmap m_page;
};
