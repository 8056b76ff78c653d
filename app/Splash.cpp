// The splash window: a shaped top-level frame that paints its bitmap.
#include "app/Splash.h"

#include "app/ProgramFiles.h"
#include "platform/ui.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/region.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <memory>

CSplash::CSplash(const String& path, int colourKey)
    : m_bitmap(LoadBitmapFile(path)), m_colourKey(colourKey) {}

CSplash::~CSplash() {
    Close();
}

wxFrame* CSplash::Show() {
    Close();
    const wxSize size = m_bitmap.IsOk() ? m_bitmap.GetSize() : wxSize(0, 0);
    const wxRect area = wxGetClientDisplayRect();
    // Signed, so a picture larger than the area keeps its middle on the area's middle.
    const wxPoint position(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    auto* window = new wxFrame();
    if (!window->Create(nullptr, wxID_ANY, "Banner", position, size,
                        wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP | wxBORDER_NONE |
                            wxFRAME_SHAPED)) {
        delete window;
        return nullptr;
    }
    m_window = window;
    window->SetBackgroundColour(wxColour(192, 192, 192));
    window->SetCursor(wxCursor(wxCURSOR_WAIT));
    // Without a picture there is nothing to show: a window cannot be 0 by 0 here.
    if (!m_bitmap.IsOk()) return window;

    auto painted = std::make_shared<bool>(false);
    const wxBitmap bitmap = m_bitmap;
    window->Bind(wxEVT_PAINT, [window, bitmap, painted](wxPaintEvent&) {
        wxPaintDC dc(window);
        dc.DrawBitmap(bitmap, 0, 0);
        *painted = true;
    });
    if (m_colourKey != 0)
        window->SetShape(wxRegion(m_bitmap, platform::ui::ColourFromRef(m_colourKey)));
    window->SetSize(wxRect(position, size));
    window->Show();
    // The program goes on loading without its loop running: let the window
    // appear and paint now. The display maps it in its own time, so wait for
    // the paint, but never long.
    const wxStopWatch clock;
    while (!*painted && clock.Time() < 500) {
        wxTheApp->Yield(true);
        if (!*painted) wxMilliSleep(5);
    }
    return window;
}

bool CSplash::Close() {
    if (!m_window) return false;
    // Hidden now: wx deletes a top-level window only at its next idle time,
    // and nothing may stay on the screen over a message box.
    m_window->Hide();
    m_window->Destroy();
    m_window = nullptr;
    return true;
}
