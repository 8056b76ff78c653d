// The indicator panes on a chart window: a brand's bars shown with chosen
// panes switched on, the cursor record at a bar, and what a pane drew.
#pragma once

#include "ChartFixture.h"

#include "chart/CandleValuePane.h"

#include <cmath>
#include <optional>

// Bars around 1000 that zigzag while they drift up, so that every oscillator
// has values (no window is flat) and no two neighbours are alike.
inline CChart ZigzagBars(int first, int count) {
    return BusinessBars(first, count, [](int i) {
        const double close = 1000 + i * 0.5 + (i * 37 % 23) - 11;
        CDayRecord bar = Bar(CDate(), close - 1, close + 5 + i % 3, close - 5 - i % 2, close);
        bar.volume = 1000 + (i * 53 % 17) * 100;
        return bar;
    });
}

class PaneTest : public ChartWindowTest {
protected:
    // Brand 1301 with these bars, the panes switched on, painted once.
    void Show(const CChart& bars, const std::vector<CCandlePlugin*>& panes) {
        for (CCandlePlugin* pane : panes)
            m_chart->AddPlugin(pane);
        WritePrices("1301", bars);
        ShowBrand("1301");
        m_image = Paint();
    }

    // Paints again after a change of settings or view.
    void Repaint() {
        m_chart->Redraw();
        m_image = Paint();
    }

    int BarX(int index) const { return m_chart->DateToX((*m_chart->GetSeries())[index].date); }

    // The values of the cursor record with the mouse over bar `index`.
    std::vector<CCandleCursorInfo::Value> CursorAt(int index) {
        m_chart->OnMouseMove(wxPoint(BarX(index), 5));
        return m_chart->GetCursor().values;
    }

    static std::optional<double> Find(const std::vector<CCandleCursorInfo::Value>& values,
                                      const String& label) {
        for (const CCandleCursorInfo::Value& v : values)
            if (v.label == label) return v.value;
        return std::nullopt;
    }

    // The series index of the first bar that a line of the pane draws; -1 for none.
    int FirstDrawn(const CCandleValuePane& pane, size_t line) const {
        const CCandleValuePane::Values& values = pane.GetLines().at(line).values;
        for (size_t i = 0; i < values.size(); ++i)
            if (std::isfinite(values[i]))
                return m_chart->GetView().FirstIndex() + static_cast<int>(i);
        return -1;
    }

    static std::vector<String> LegendTexts(const CCandleValuePane& pane) {
        std::vector<String> texts;
        for (const CCandleIndicator::LegendEntry& entry : pane.GetLegend())
            texts.push_back(entry.label);
        return texts;
    }

    // The axis labels of the pane: the values of its horizontal grid lines.
    static std::vector<double> AxisValues(const CCandleIndicator& pane) {
        return GridSteps(pane.GetRoundedMin(), pane.GetRoundedMax(), pane.GetStep());
    }

    // Whether the column x of the pane, outside its legend (whose rows have
    // the lines' colours too), holds a pixel of the colour, or of the colour
    // blended with white should the line be smoothed. Meant for pure primary
    // colours, which the grey grid never blends to.
    bool ColumnHasColour(const CCandleValuePane& pane, int x, int colour) const {
        auto blended = [colour](int pixel) {
            int whiteness = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int p = pixel >> shift & 0xFF;
                if (p < (colour >> shift & 0xFF)) return false;
                whiteness += 0xFF - p;
            }
            return whiteness >= 0x40;
        };
        const CRect& rect = pane.GetPaneRect();
        for (int y = rect.top; y <= rect.bottom; ++y) {
            bool inLegend = false;
            for (const CRect& row : pane.GetLegendRects())
                inLegend |= x >= row.left && x < row.right && y >= row.top && y <= row.bottom;
            if (!inLegend && blended(PixelRef(m_image, x, y))) return true;
        }
        return false;
    }

    // The texts a user tells apart in a column strip of the picture: runs of
    // rows holding inked pixels, each as its first and last row. Smoothed
    // glyphs leave a faint row now and then, which does not part a text.
    std::vector<std::pair<int, int>> TextRows(int left, int right, int top, int bottom) const {
        std::vector<std::pair<int, int>> runs;
        right = std::min(right, m_image.GetWidth() - 1);
        for (int y = top; y <= bottom; ++y) {
            bool inked = false;
            for (int x = left; x <= right && !inked; ++x)
                inked = m_image.GetRed(x, y) + m_image.GetGreen(x, y) + m_image.GetBlue(x, y) < 600;
            if (!inked) continue;
            if (runs.empty() || y - runs.back().second > 2)
                runs.push_back({y, y});
            else
                runs.back().second = y;
        }
        return runs;
    }

    wxImage m_image;
};
