// Drawing helpers of the chart windows.
#include "chart/ChartDrawing.h"

#include "platform/ui.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <pango/pangocairo.h>

wxRect ToWxRect(const CRect& rect) {
    return wxRect(wxPoint(rect.left, rect.top),
                  wxSize(rect.right - rect.left, rect.bottom - rect.top));
}

wxPen SolidPen(int colorref, int width) {
    wxPen pen(platform::ui::ColourFromRef(colorref), width, wxPENSTYLE_SOLID);
    // cairo computes an arc at every corner of a round join; a line one pixel
    // wide through pixel centres covers the same pixels with bevelled ones.
    if (width == 1) pen.SetJoin(wxJOIN_BEVEL);
    return pen;
}

wxPen DottedPen(int colorref) {
    return wxPen(platform::ui::ColourFromRef(colorref), 1, wxPENSTYLE_DOT);
}

void DrawDottedLine(wxDC& dc, int colorref, int x1, int y1, int x2, int y2) {
    if (x1 != x2 && y1 != y2) {
        dc.SetPen(DottedPen(colorref));
        dc.DrawLine(x1, y1, x2, y2);
        return;
    }
    // A checkerboard of the colour and transparency: every other pixel of any
    // row or column. Never destroyed, as the fonts below.
    static auto* brushes = new std::map<int, wxBrush>;
    auto it = brushes->find(colorref);
    if (it == brushes->end()) {
        wxImage image(2, 2);
        const wxColour colour = platform::ui::ColourFromRef(colorref);
        image.SetRGB(wxRect(0, 0, 2, 2), colour.Red(), colour.Green(), colour.Blue());
        image.InitAlpha();
        image.SetAlpha(1, 0, wxIMAGE_ALPHA_TRANSPARENT);
        image.SetAlpha(0, 1, wxIMAGE_ALPHA_TRANSPARENT);
        it = brushes->emplace(colorref, wxBrush(wxBitmap(image))).first;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(it->second);
    dc.DrawRectangle(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                     std::abs(y2 - y1) + 1);
}

namespace {

// A row of pixels that an ellipse covers, from the top left of its box.
struct PixelRun {
    int dx;
    int dy;
    int length;
};

// The pixels that an unsmoothed ellipse of the box's size covers with the
// pen's width, cap and join: drawn once in black on white and read back.
// cairo covers the same pixels wherever the box lies on whole pixels.
const std::vector<PixelRun>& EllipseRuns(const wxSize& size, const wxPen& pen) {
    using Key = std::tuple<int, int, int, int, int>;
    static auto* runs = new std::map<Key, std::vector<PixelRun>>;
    const Key key{size.x, size.y, pen.GetWidth(), pen.GetCap(), pen.GetJoin()};
    auto it = runs->find(key);
    if (it != runs->end()) return it->second;
    const int margin = pen.GetWidth() + 2;
    wxBitmap bitmap(size.x + 2 * margin, size.y + 2 * margin, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const SmoothingScope unsmoothed(dc, false);
        wxPen black = pen;
        black.SetColour(*wxBLACK);
        dc.SetPen(black);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawEllipse(margin, margin, size.x, size.y);
    }
    const wxImage image = bitmap.ConvertToImage();
    std::vector<PixelRun> found;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth();) {
            int end = x;
            while (end < image.GetWidth() && image.GetRed(end, y) == 0)
                ++end;
            if (end > x) found.push_back({x - margin, y - margin, end - x});
            x = end + 1;
        }
    }
    return runs->emplace(key, std::move(found)).first->second;
}

} // namespace

void DrawEllipses(wxDC& dc, const std::vector<wxRect>& boxes) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    const wxPen& pen = dc.GetPen();
    const wxBrush& brush = dc.GetBrush();
    double scaleX = 1, scaleY = 1;
    dc.GetUserScale(&scaleX, &scaleY);
    // Stamped only where the stamp is exact: one unsmoothed colour on a
    // memory bitmap at its own scale.
    if (!gc || !wxDynamicCast(&dc, wxMemoryDC) || scaleX != 1 || scaleY != 1 ||
        gc->GetAntialiasMode() != wxANTIALIAS_NONE || !pen.IsOk() ||
        pen.GetStyle() != wxPENSTYLE_SOLID || !brush.IsOk() ||
        brush.GetStyle() != wxBRUSHSTYLE_SOLID || pen.GetColour() != brush.GetColour()) {
        for (const wxRect& box : boxes)
            dc.DrawEllipse(box);
        return;
    }
    // Drawn as the rows of pixels they cover: cairo fills whole-pixel
    // rectangles far faster than it flattens and outlines curves.
    wxGraphicsPath path = gc->CreatePath();
    for (const wxRect& box : boxes)
        for (const PixelRun& run : EllipseRuns(box.GetSize(), pen))
            path.AddRectangle(box.x + run.dx, box.y + run.dy, run.length, 1);
    gc->SetPen(wxNullGraphicsPen);
    gc->FillPath(path, wxWINDING_RULE);
    gc->SetPen(pen);
}

void DrawSeparateLines(wxDC& dc, const std::vector<std::pair<wxPoint, wxPoint>>& lines) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc) {
        for (const auto& [from, to] : lines)
            dc.DrawLine(from, to);
        return;
    }
    wxGraphicsPath path = gc->CreatePath();
    for (const auto& [from, to] : lines) {
        path.MoveToPoint(from.x, from.y);
        path.AddLineToPoint(to.x, to.y);
    }
    gc->StrokePath(path);
}

const wxFont& ChartFont(const String& face, int tenthsOfPoint) {
    // Never destroyed: wx may already be shut down when statics are.
    static auto* fonts = new std::map<std::pair<String, int>, wxFont>;
    auto key = std::make_pair(face, tenthsOfPoint);
    auto it = fonts->find(key);
    if (it == fonts->end())
        it = fonts->emplace(key, platform::ui::MakeFont(face, tenthsOfPoint)).first;
    return it->second;
}

ClippingScope::ClippingScope(wxDC& dc, const CRect& rect) : m_context(dc.GetGraphicsContext()) {
    // Every DC of wx on GTK 3 draws through a graphics context.
    if (!m_context) return;
    const wxRect area = ToWxRect(rect);
    // In the DC's logical coordinates, as wxGCDC sets up the context.
    m_context->PushState();
    m_context->Clip(area.x, area.y, area.width, area.height);
}

ClippingScope::~ClippingScope() {
    if (m_context) m_context->PopState();
}

SmoothingScope::SmoothingScope(wxDC& dc, bool smooth) : m_context(dc.GetGraphicsContext()) {
    if (!m_context) return;
    m_previous = m_context->GetAntialiasMode();
    m_context->SetAntialiasMode(smooth ? wxANTIALIAS_DEFAULT : wxANTIALIAS_NONE);
}

SmoothingScope::~SmoothingScope() {
    if (m_context) m_context->SetAntialiasMode(static_cast<wxAntialiasMode>(m_previous));
}

namespace {

// A label's text as wx draws it and what it measures in one font: whole
// pixels for placing it, exact ones for its background.
struct MeasuredText {
    struct Unref {
        void operator()(PangoLayout* layout) const { g_object_unref(layout); }
    };

    wxString wide;
    wxCoord width = 0;
    wxCoord height = 0;
    wxDouble exactWidth = 0;
    wxDouble exactHeight = 0;
    // Laid out at the first draw, as wx lays out each text it draws, for the
    // transformation of that draw.
    std::unique_ptr<PangoLayout, Unref> layout;
    cairo_matrix_t matrix{};
};

using MeasuredTexts = std::map<String, MeasuredText>;

// Every paint lays out the same axis labels, dates and legends again, and
// wx measures each of them up to four times; pango's layout is a tenth of a
// paint. Measured once per font and scale, on memory bitmaps only, where
// every screen paint goes.
MeasuredText& Measure(wxDC& dc, wxGraphicsContext& gc, const String& text) {
    constexpr size_t kMaxTextsPerFont = 4096;
    // Never destroyed, as the fonts below. The font kept here holds its data,
    // so that a font sharing them is the very same font.
    static auto* fonts = new std::map<wxString, MeasuredTexts>;
    static auto* lastFont = new wxFont;
    static double lastScaleX = 0, lastScaleY = 0;
    static MeasuredTexts* texts = nullptr;
    double scaleX = 1, scaleY = 1;
    dc.GetUserScale(&scaleX, &scaleY);
    const wxFont& font = dc.GetFont();
    if (!texts || !font.IsSameAs(*lastFont) || scaleX != lastScaleX || scaleY != lastScaleY) {
        const wxString key =
            wxString::Format("%s|%d|%d|%a|%a", font.GetNativeFontInfoDesc(), font.GetUnderlined(),
                             font.GetStrikethrough(), scaleX, scaleY);
        texts = &(*fonts)[key];
        *lastFont = font;
        lastScaleX = scaleX;
        lastScaleY = scaleY;
    }
    auto it = texts->find(text);
    if (it != texts->end()) return it->second;
    if (texts->size() >= kMaxTextsPerFont) texts->clear(); // scrolled through many prices
    MeasuredText measured;
    measured.wide = platform::ui::ToWx(text);
    dc.GetTextExtent(measured.wide, &measured.width, &measured.height);
    gc.GetTextExtent(measured.wide, &measured.exactWidth, &measured.exactHeight);
    return texts->emplace(text, std::move(measured)).first->second;
}

} // namespace

void DrawTextIn(wxDC& dc, const String& text, const CRect& rect, int alignment, int textColour,
                int backColour) {
    double scaleX = 1, scaleY = 1;
    dc.GetUserScale(&scaleX, &scaleY);
    if (scaleX != scaleY && scaleX > 0 && scaleY > 0) {
        // A page stretched unevenly would stretch the glyphs and space out
        // their letters: the text keeps its shape at the smaller scale, in
        // the place the stretched rectangle takes.
        const double scale = std::min(scaleX, scaleY);
        auto along = [scale](int value, double from) { return wxRound(value * from / scale); };
        const CRect even{along(rect.left, scaleX), along(rect.top, scaleY),
                         along(rect.right, scaleX), along(rect.bottom, scaleY)};
        dc.SetUserScale(scale, scale);
        DrawTextIn(dc, text, even, alignment, textColour, backColour);
        dc.SetUserScale(scaleX, scaleY);
        return;
    }
    dc.SetBackgroundMode(backColour < 0 ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    dc.SetTextForeground(platform::ui::ColourFromRef(textColour));
    if (backColour >= 0) dc.SetTextBackground(platform::ui::ColourFromRef(backColour));
    // Unsmoothed, the glyphs of the pane labels and legends lose their shapes.
    const SmoothingScope smoothed(dc, true);
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || !wxDynamicCast(&dc, wxMemoryDC) || text.empty() || text.find('\n') != String::npos) {
        dc.DrawLabel(platform::ui::ToWx(text), ToWxRect(rect), alignment);
        return;
    }
    // The place and background that wx's DrawLabel gives one line of text.
    MeasuredText& measured = Measure(dc, *gc, text);
    int x = rect.left;
    if (alignment & wxALIGN_RIGHT)
        x = rect.right - measured.width;
    else if (alignment & wxALIGN_CENTRE_HORIZONTAL)
        x = (rect.left + rect.right - measured.width) / 2;
    int y = rect.top;
    if (alignment & wxALIGN_BOTTOM)
        y = rect.bottom - measured.height;
    else if (alignment & wxALIGN_CENTRE_VERTICAL)
        y = (rect.top + rect.bottom - measured.height) / 2;
    if (backColour >= 0) {
        gc->SetPen(wxNullGraphicsPen);
        gc->SetBrush(wxBrush(dc.GetTextBackground()));
        wxGraphicsPath path = gc->CreatePath();
        path.AddRectangle(x, y, measured.exactWidth, measured.exactHeight);
        gc->FillPath(path);
        gc->SetPen(dc.GetPen());
        gc->SetBrush(dc.GetBrush());
    }
    // What wx's cairo context does to draw a text, with the layout kept
    // instead of shaping the text again.
    cairo_t* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    if (!measured.layout || std::memcmp(&matrix, &measured.matrix, sizeof matrix) != 0) {
        const wxFont& font = dc.GetFont();
        measured.layout.reset(pango_cairo_create_layout(cr));
        measured.matrix = matrix;
        pango_layout_set_font_description(measured.layout.get(),
                                          font.GetNativeFontInfo()->description);
        const wxScopedCharBuffer utf8 = measured.wide.utf8_str();
        pango_layout_set_text(measured.layout.get(), utf8.data(), static_cast<int>(utf8.length()));
        font.GTKSetPangoAttrs(measured.layout.get());
    }
    const wxColour colour = dc.GetTextForeground();
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, measured.layout.get());
}
