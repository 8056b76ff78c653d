// Chart labels are placed by the chart itself from sizes it measured before:
// every alignment, background and font must land on the pixels that wx's own
// label drawing gives, the first time and every repeat.
#include "chart/ChartDrawing.h"

#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <wx/dcmemory.h>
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
                        ASSERT_EQ(0, std::memcmp(expected.GetData(), drawn.GetData(),
                                                 kWidth * kHeight * 3));
                    }
                }
}

} // namespace
