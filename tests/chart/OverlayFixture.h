// The overlays on a chart window: bars shown with chosen overlays switched
// on and the view scrolled to a chosen first bar, the x of any column (the
// empty ones right of the last bar too), the cursor record there, and
// colours found in the picture, anti-aliased edges included.
#pragma once

#include "PaneFixture.h"

#include "chart/CandleOverlay.h"

#include <cmath>
#include <cstdlib>

class OverlayTest : public PaneTest {
protected:
    // Shows the bars with the overlays at zoom `zoom` (25 bars a step) and,
    // when firstIndex is not negative, scrolled so that it is the first bar.
    void ShowAt(const CChart& bars, std::initializer_list<CCandlePlugin*> overlays, int zoom,
                int firstIndex = -1) {
        Show(bars, overlays);
        m_chart->SetBarWidth(zoom, false);
        if (firstIndex >= 0) m_chart->OnScrollBar(kScrollThumbTrack, firstIndex);
        m_image = Paint();
    }

    // The x of column `index`, which may lie past the last bar.
    int ColumnX(int index) const {
        return m_chart->DateToX(m_chart->GetSeries()->GetDateAt(index));
    }

    std::vector<CCandleCursorInfo::Value> CursorAtColumn(int index) {
        m_chart->OnMouseMove(wxPoint(ColumnX(index), 5));
        return m_chart->GetCursor().values;
    }

    // The series index of the first and of the last record with a value,
    // -1 for none; `has` tells whether record i has one.
    template <typename Has> std::pair<int, int> DrawnSpan(size_t records, Has has) const {
        int first = -1, last = -1;
        for (size_t i = 0; i < records; ++i) {
            if (!has(i)) continue;
            const int index = m_chart->GetView().FirstIndex() + static_cast<int>(i);
            if (first < 0) first = index;
            last = index;
        }
        return {first, last};
    }

    static std::vector<String> Labels(const std::vector<CCandleCursorInfo::Value>& values) {
        std::vector<String> labels;
        for (const CCandleCursorInfo::Value& v : values)
            labels.push_back(v.label);
        return labels;
    }

    // Whether a pixel is the colour, or the colour smoothed over the white
    // background (an anti-aliased edge or glyph) by at least 40 percent.
    static bool Shows(int pixel, int colour) {
        int moved = 0, span = 0; // coverage moved / span, on the channel that moves furthest
        for (int shift : {0, 8, 16})
            if (255 - (colour >> shift & 0xFF) > span) {
                span = 255 - (colour >> shift & 0xFF);
                moved = 255 - (pixel >> shift & 0xFF);
            }
        if (span == 0 || moved * 10 < span * 4) return pixel == colour;
        const double coverage = static_cast<double>(moved) / span;
        for (int shift : {0, 8, 16}) {
            const double expected = 255 - (255 - (colour >> shift & 0xFF)) * coverage;
            if (std::abs((pixel >> shift & 0xFF) - expected) > 24) return false;
        }
        return true;
    }

    // Whether the colour shows within `radius` pixels of (x, y).
    bool ColourNear(int x, int y, int colour, int radius = 1) const {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (Shows(PixelRef(m_image, x + dx, y + dy), colour)) return true;
        return false;
    }
};
