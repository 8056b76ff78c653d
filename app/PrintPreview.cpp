// The print preview: its toggle and the window that shows the page picture,
// scaled to fit, on a grey ground with a shadow.
#include "app/PrintPreview.h"

#include "app/ChartPrinter.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace {

// The page is drawn at screen resolution and scaled down to the window.
constexpr int kPreviewDotsPerInch = 96;
// The grey border kept on every side of the page, in pixels; kShadow is how far the shadow is
// offset to the right and down.
constexpr int kMargin = 16;
constexpr int kShadow = 4;

// Keeps the page as a wxImage so that it can be rescaled, and caches the scaled bitmap, which is
// rebuilt only when the fitted size changes.
class CPreviewWindow : public wxWindow {
public:
    CPreviewWindow(wxWindow* parent, const wxBitmap& page)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE),
          m_page(page.ConvertToImage()) {
        // With wxBG_STYLE_PAINT the paint handler draws the whole ground itself through Clear.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    }

private:
    void OnPaint() {
        wxPaintDC dc(this);
        const wxSize client = GetClientSize();
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE)));
        dc.Clear();
        // The room for the page after both margins and the shadow: a 600 by 400 client leaves
        // 600-32-4 = 564 by 364.
        const int roomX = client.x - 2 * kMargin - kShadow;
        const int roomY = client.y - 2 * kMargin - kShadow;
        // A window too small for any page, or a page that did not convert, shows only the grey
        // ground.
        if (roomX <= 0 || roomY <= 0 || !m_page.IsOk()) return;
        // The smaller ratio keeps the page's proportions: an 800 by 1000 page in 564 by 364 of
        // room takes the height's ratio of 0.364, which gives about 291 by 364.
        const double scale = std::min(static_cast<double>(roomX) / m_page.GetWidth(),
                                      static_cast<double>(roomY) / m_page.GetHeight());
        // At least 1 by 1, so a very thin page still scales to a valid bitmap.
        const wxSize size(std::max(1, static_cast<int>(m_page.GetWidth() * scale)),
                          std::max(1, static_cast<int>(m_page.GetHeight() * scale)));
        if (!m_scaled.IsOk() || m_scaled.GetSize() != size)
            m_scaled = wxBitmap(m_page.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
        // Centres the page together with its shadow; the shadow rectangle, drawn first kShadow
        // lower and to the right, is covered by the page except along its right and bottom edges.
        const wxPoint at((client.x - size.x - kShadow) / 2, (client.y - size.y - kShadow) / 2);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW)));
        dc.DrawRectangle(at.x + kShadow, at.y + kShadow, size.x, size.y);
        dc.DrawBitmap(m_scaled, at);
    }

    wxImage m_page;
    wxBitmap m_scaled; // m_page at the size last painted
};

} // namespace

// Opening renders the page once at kPreviewDotsPerInch; closing drops the picture, so the next
// opening renders the chart as it then stands.
bool CPrintPreview::Toggle(wxWindow* frame, wxWindow*& client, const CChartPrinter& printer,
                           CCandleChart& chart) {
    if (!printer.HasPrinter()) return false;
    if (!m_window) {
        wxBitmap page = printer.RenderPage(chart, kPreviewDotsPerInch);
        if (!page.IsOk()) return false;
        m_page = page;
        m_window = new CPreviewWindow(frame, m_page);
        // The replaced client is remembered and hidden, and the preview takes its rectangle;
        // without a client the preview keeps its default size until the frame lays itself out.
        m_savedClient = client;
        if (m_savedClient) {
            m_window->SetSize(m_savedClient->GetRect());
            m_savedClient->Hide();
        }
        client = m_window;
    } else {
        // The frame's client pointer is given back and that window shown again before the preview
        // is destroyed.
        client = m_savedClient;
        if (client) client->Show();
        m_savedClient = nullptr;
        m_window->Destroy();
        m_window = nullptr;
        m_page = wxBitmap();
    }
    return true;
}
