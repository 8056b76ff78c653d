// CCandleCursorWnd: the small floating window that lists the date, prices,
// change and plug-in values under the chart's mouse. It hears the chart only
// through "CandleCursorMove"; the object outlives its window, which the main
// frame creates and destroys as the user shows and hides it.
#pragma once

#include "chart/CandleCursorInfo.h"
#include "chart/ChartStyle.h"
#include "core/MessageBus.h"

#include <memory>
#include <vector>

class CWindowPlace;
class wxDC;
class wxFrame;
class wxWindow;

class CCandleCursorWnd : public CMessageListener {
public:
    struct Row {
        String label;
        String value;
        int colour = 0; // 0x00BBGGRR
    };

    CCandleCursorWnd();
    ~CCandleCursorWnd() override;

    // Creates and places the window and subscribes it; false when the window
    // cannot be made, leaving no subscription. It opens where it was saved,
    // else over the owner's chart (at 100,100 without an owner).
    bool Create(wxWindow* owner);
    // Saves the placement, unsubscribes and closes the window; the rows stay.
    void Destroy();
    bool IsCreated() const { return m_frame != nullptr; }
    // Hides the window, or shows it again without taking the keyboard from
    // where the user works (the print preview hides it meanwhile).
    void Show(bool shown);
    wxFrame* GetWindow() const;

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override;
    void AddRow(const String& label, const String& value, int colour);
    // Sizes the window to its rows and draws them.
    void DoPaint(wxDC& dc);
    // The window is going away: store its rectangle and leave the bus.
    void OnDestroy();
    // Its rectangle into "Window"/"CursorWindowRect" while it is open, at
    // the size asked for; the place it is being put at until it has reached it.
    void SavePlacement() const;

    const std::vector<Row>& GetRows() const { return m_rows; }
    // Outer height of the window for that many rows.
    int WindowHeight() const;
    // 14 pixels, or the font's height where it is taller, so that no row
    // cuts its glyphs; set by each paint.
    int RowHeight() const { return m_rowHeight; }

private:
    class Frame;

    // The window sized to its rows, and moved back onto its screen where
    // that made it cross the screen's edge.
    void FitToRows();
    // Rebuilds the rows from a record; one without a date gives the rows of no bar.
    void BuildRows(const CCandleCursorInfo& cursor);

    // 160 pixels, or as wide as the title bar needs to show the caption whole.
    int m_width = 160;
    // The outer height last asked for.
    int m_height = 0;
    const int m_margin = 5;
    static constexpr int kLeastRowHeight = 14;
    int m_rowHeight = kLeastRowHeight;
    std::vector<Row> m_rows;
    CChartStyle m_style;
    Frame* m_frame = nullptr;
    std::shared_ptr<CWindowPlace> m_place;
};
