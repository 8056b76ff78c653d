// The chart's own faster ways of drawing labels, dots and wicks must cover
// exactly the pixels that wx's drawing one at a time covers; a clip for one
// drawing leaves every kind of DC as it found it.
#include "chart/ChartDrawing.h"

#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace {

constexpr int kWidth = 220;
constexpr int kHeight = 60;
constexpr int kTextColour = 0x0000FF;

// A label over a grey cross, so that a background drawn in the wrong place or
// size shows, then a square with the DC's pen and brush, which the label must
// leave as they were.
wxImage Picture(int fontSize, const std::function<void(wxMemoryDC&)>& drawLabel) {
    wxBitmap bitmap(kWidth, kHeight);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxGREEN_BRUSH);
    dc.DrawLine(0, kHeight / 2, kWidth, kHeight / 2);
    dc.DrawLine(kWidth / 2, 0, kWidth / 2, kHeight);
    dc.SetFont(ChartFont(kChartFace, fontSize));
    drawLabel(dc);
    dc.DrawRectangle(0, 0, 6, 6);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return std::memcmp(a.GetData(), b.GetData(), kWidth * kHeight * 3) == 0;
}

TEST(ChartDrawing, LabelsLandWhereWxPutsThem) {
    const CRect rect{12, 7, 200, 51};
    const String texts[] = {"1,234.5", "信用買残", "ｽﾄｷｬｽﾃｨｸｽ (5日)"};
    const int alignments[] = {
        wxALIGN_LEFT | wxALIGN_TOP,
        wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL,
        wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL,
        wxALIGN_CENTER,
        wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM,
        wxALIGN_RIGHT | wxALIGN_BOTTOM,
    };
    for (int size : {90, 110})
        for (const String& text : texts)
            for (int alignment : alignments)
                for (int back : {-1, 0xC0FFEE}) {
                    SCOPED_TRACE(testing::Message() << size << " " << platform::ui::ToWx(text)
                                                    << " " << alignment << " " << back);
                    const wxImage expected = Picture(size, [&](wxMemoryDC& dc) {
                        dc.SetBackgroundMode(back < 0 ? wxBRUSHSTYLE_TRANSPARENT
                                                      : wxBRUSHSTYLE_SOLID);
                        dc.SetTextForeground(platform::ui::ColourFromRef(kTextColour));
                        if (back >= 0) dc.SetTextBackground(platform::ui::ColourFromRef(back));
                        dc.DrawLabel(platform::ui::ToWx(text), ToWxRect(rect), alignment);
                    });
                    // The second draw takes the kept sizes.
                    for (int draw = 0; draw < 2; ++draw) {
                        const wxImage drawn = Picture(size, [&](wxMemoryDC& dc) {
                            DrawTextIn(dc, text, rect, alignment, kTextColour, back);
                        });
                        ASSERT_TRUE(SamePixels(expected, drawn));
                    }
                }
}

// Dots of the parabolic overlay at every zoom, overlapping and apart, and at
// the edge of the picture: stamped, they cover what one ellipse each covers.
TEST(ChartDrawing, EllipsesCoverWhatOneAtATimeCovers) {
    for (int pen : {1, 2})
        for (const wxSize& size : {wxSize(2, 2), wxSize(4, 4), wxSize(6, 4), wxSize(9, 9)}) {
            SCOPED_TRACE(testing::Message() << pen << " " << size.x << "x" << size.y);
            std::vector<wxRect> boxes;
            for (int i = 0; i < 40; ++i)
                boxes.emplace_back(wxPoint(-3 + i * 3 + i % 2, (i * 7) % (kHeight + 4) - 2), size);
            auto draw = [&](bool together) {
                return Picture(90, [&](wxMemoryDC& dc) {
                    const SmoothingScope unsmoothed(dc, false);
                    dc.SetPen(SolidPen(0x00B4FF, pen));
                    dc.SetBrush(wxBrush(platform::ui::ColourFromRef(0x00B4FF)));
                    if (together)
                        DrawEllipses(dc, boxes);
                    else
                        for (const wxRect& box : boxes)
                            dc.DrawEllipse(box);
                });
            };
            EXPECT_TRUE(SamePixels(draw(false), draw(true)));
        }
}

// Candle wicks: upright lines apart from each other, some touching end to end.
TEST(ChartDrawing, SeparateLinesCoverWhatOneAtATimeCovers) {
    std::vector<std::pair<wxPoint, wxPoint>> lines;
    for (int i = 0; i < 60; ++i) {
        const int x = 2 + i * 3;
        lines.push_back({{x, 5 + i % 9}, {x, 30}});
        lines.push_back({{x, 30}, {x, 40 + i % 13}});
        lines.push_back({{x, 50}, {x, 50}});
    }
    auto draw = [&](bool together) {
        return Picture(90, [&](wxMemoryDC& dc) {
            const SmoothingScope unsmoothed(dc, false);
            wxPen pen = SolidPen(0x0000FF);
            pen.SetCap(wxCAP_BUTT);
            dc.SetPen(pen);
            if (together)
                DrawSeparateLines(dc, lines);
            else
                for (const auto& [from, to] : lines)
                    dc.DrawLine(from, to);
        });
    };
    EXPECT_TRUE(SamePixels(draw(false), draw(true)));
}

// Draws onto a picture through each kind of DC the chart draws on, all in
// the same logical coordinates: a memory DC (the screen's); a graphics-context
// DC whose context is scaled down to the picture and whose user scale brings
// it back (the preview's); and one over a bare cairo context (the print job's).
std::vector<std::pair<const char*, wxImage>>
DrawnThroughEveryDC(const wxSize& size, const std::function<void(wxDC&)>& draw) {
    std::vector<std::pair<const char*, wxImage>> pictures;
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        draw(dc);
    }
    pictures.push_back({"memory", bitmap.ConvertToImage()});
    {
        wxMemoryDC memory(bitmap);
        wxGraphicsContext* context = wxGraphicsContext::Create(memory);
        context->Scale(0.25, 0.25);
        wxGCDC dc(context);
        dc.SetUserScale(4, 4);
        draw(dc);
    }
    pictures.push_back({"scaled", bitmap.ConvertToImage()});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
    cairo_t* cr = cairo_create(surface);
    {
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr));
        draw(dc);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    wxImage page(size);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, data + y * cairo_image_surface_get_stride(surface) + 4 * x, 4);
            page.SetRGB(x, y, pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
        }
    cairo_surface_destroy(surface);
    pictures.push_back({"cairo", page});
    return pictures;
}

// A clip set before the scope holds again after it, and nothing more: what
// is drawn after the scope is neither lost nor cut to the DC owner's size.
TEST(ChartDrawing, ClippingScopeGivesTheDCBackItsClip) {
    const wxRect outer(10, 10, 180, 80);
    const auto pictures = DrawnThroughEveryDC({200, 100}, [&](wxDC& dc) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetClippingRegion(outer);
        {
            const ClippingScope clip(dc, {20, 20, 80, 80});
            dc.SetBrush(*wxRED_BRUSH);
            dc.DrawRectangle(0, 0, 200, 100);
        }
        dc.SetBrush(*wxBLUE_BRUSH);
        dc.DrawRectangle(100, 0, 100, 100);
    });
    for (const auto& [kind, picture] : pictures) {
        SCOPED_TRACE(kind);
        auto at = [&picture](int x, int y) {
            return picture.GetRed(x, y) | picture.GetGreen(x, y) << 8 | picture.GetBlue(x, y) << 16;
        };
        EXPECT_EQ(0x0000FF, at(50, 50));  // inside the scope's clip
        EXPECT_EQ(0xFFFFFF, at(15, 50));  // outside it
        EXPECT_EQ(0xFF0000, at(150, 50)); // after the scope, inside the clip before
        EXPECT_EQ(0xFF0000, at(185, 85));
        EXPECT_EQ(0xFFFFFF, at(150, 5)); // outside the clip before
        EXPECT_EQ(0xFFFFFF, at(195, 50));
    }
}

} // namespace
