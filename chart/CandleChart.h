// CCandleChart: the child window that shows one brand's daily, weekly or
// monthly candles with the panes of the switched-on plug-ins, follows the
// mouse with a cursor cross, and takes brand, time-frame and zoom changes from
// the message bus. Geometry lives in CCandleChartView; this class holds the
// window, its controls and the events.
#pragma once

#include "chart/CandleChartView.h"
#include "chart/CandleCursorInfo.h"
#include "chart/ChartStyle.h"
#include "core/Brand.h"
#include "core/MessageBus.h"
#include "core/StockPool.h"

#include <optional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/window.h>

class CCandlePlugin;
class wxChoice;
class wxScrollBar;
class wxSlider;

// Ids of the child controls.
enum {
    kIdTimeFrameCombo = 10000,
    kIdZoomTrackbar = 10001,
    kIdBodyTrackbar = 10002,
    kIdScrollBar = 10003,
};

class CCandleChart : public wxWindow, public CMessageListener {
public:
    struct Segment {
        wxPoint from;
        wxPoint to;
    };

    CCandleChart();
    ~CCandleChart() override;

    // Creates the window and its controls, subscribes to the brand, time-frame
    // and zoom messages, and charts the brand of "InitialBrand".
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Plug-ins are not owned; the caller follows with UpdateView.
    void AddPlugin(CCandlePlugin* plugin);
    void RemovePlugin(CCandlePlugin* plugin);
    // Back to the newest bars, optionally reading the series again; the
    // cursor record follows: read again where the pointer is, or emptied
    // when the pointer is not over the chart.
    void UpdateView(bool reloadSeries);
    // Drops the hand-drawn lines and repaints everything now.
    void Redraw();
    void SetBarWidth(int value, bool relative);
    void SetBodyWidth(int value, bool relative);
    void SetBrand(const String& code);
    // "Day", "Week" or "Month"; the series is selected again after the
    // current bus delivery has returned.
    void SetTimeFrame(const String& name);
    // The screen paints into a memory bitmap; a printed page draws straight on
    // the DC, the client area stretched over the DC's size.
    void DoPaint(wxDC& dc, bool print);
    // Printing onto a DC that does not know its own size (a PDF surface).
    void PrintPage(wxDC& dc, const wxSize& pageSize);

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override;
    // The chart takes no keys, so a click leaves the keyboard where it was.
    // A window given the keyboard under the XIM input method (the default of
    // a Japanese desktop) gets an X window of its own, and GTK then stops
    // showing what is painted into it.
    bool AcceptsFocus() const override { return false; }
    // Repaints that the chart asks for itself redraw the cached picture;
    // those of a cursor move only add the cursor marks to it.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // Event handlers, public so that the print job and tests can drive them.
    void OnSize(int width, int height);
    void OnScrollBar(ScrollCode code, int thumb);
    void OnTrackbar();
    void OnMouseMove(const wxPoint& point);
    void OnLButtonDown(const wxPoint& point);
    void OnLButtonUp(const wxPoint& point);
    void SelectSeries();
    // Code, name, market and business of the charted brand, as the pool has them now.
    void ReadTitle();

    // What the plug-ins read while they draw and follow the mouse.
    int DateToX(const CDate& date) const { return m_view.DateToX(date); }
    int PriceToY(double price) const { return m_view.PriceToY(price); }
    int GetCandleHalfWidth() const { return m_view.GetCandleHalfWidth(); }
    const CChart* GetSeries() const { return m_series.get(); }
    // Unique over every chart and series taken: plug-ins keep values computed
    // for one version until it changes.
    uint64_t GetSeriesVersion() const { return m_seriesVersion; }
    const CCandleChartView& GetView() const { return m_view; }
    const CCandleCursorInfo& GetCursor() const { return m_cursor; }
    const CChartStyle& GetStyle() const { return m_style; }

    // What the main frame reads.
    const String& GetBrandCode() const { return m_brand.Code(); }
    const String& GetTitle() const { return m_title; }
    const String& GetErrorText() const { return m_errorText; }
    int GetZoom() const;
    int GetBodyPosition() const;
    int GetScrollPosition() const { return m_scrollPosition; }
    int GetScrollMaximum() const { return m_scrollMaximum; }
    bool IsScrollBarShown() const;
    const std::vector<CCandlePlugin*>& GetPlugins() const { return m_plugins; }
    const std::vector<Segment>& GetSegments() const { return m_segments; }
    bool IsDragging() const { return m_dragging; }

private:
    void Paint(wxDC& dc, bool print, const wxSize& deviceSize);
    void UpdateErrorText();
    void PrepareView(int width, int height);
    int GetMaxExtraBars() const;
    // Sorts the plug-ins by draw order and gives each own-pane one its rectangle.
    CPaneLayout LayoutPanes(int width, int height);
    void SortPlugins(bool byCursorOrder);
    // The record at the point (none: the pointer is not over the chart), the
    // cross and the plug-ins' marks moved to it, and the record sent.
    void MoveCursor(const std::optional<wxPoint>& at, bool viewChanged);
    void SendCursor(const CCandleCursorInfo& record);
    void SetScrollState(int maximum, int position);
    void DiscardHandLines();
    void RepaintNow();

    void FillBackground(wxDC& dc);
    void DrawErrorText(wxDC& dc);
    void DrawChart(wxDC& dc);
    void DrawCursorLayer(wxDC& dc);
    void DrawDateAxis(wxDC& dc, int pass);
    void DrawPriceAxis(wxDC& dc);
    void DrawPlugins(wxDC& dc);
    void DrawHandLines(wxDC& dc);
    void DrawCandles(wxDC& dc);
    void DrawTitle(wxDC& dc, bool print);
    void DrawCursorLines(wxDC& dc);
    void PrintChart(wxDC& dc, bool print);
    int Colour(const char* key, int defaultValue) const {
        return m_style.GetInt(key, defaultValue);
    }

    CBrand m_brand;
    // Shared with the stock pool, which may drop its own reference meanwhile.
    ChartPtr m_series;
    uint64_t m_seriesVersion = 0;
    CChartStyle m_style;
    std::vector<CCandlePlugin*> m_plugins;
    wxScrollBar* m_scrollBar = nullptr;
    wxChoice* m_timeFrame = nullptr;
    wxSlider* m_zoom = nullptr;
    wxSlider* m_body = nullptr;
    String m_title;
    int m_scrollPosition = 0;
    int m_scrollMaximum = 0;
    int m_visibleCount = kBarsPerZoomStep * kZoomDefault;
    CCandleChartView m_view;
    std::vector<CDateLabel> m_dateLabels; // of the last prepared view
    CCandleCursorInfo m_cursor;
    String m_errorText;
    wxPoint m_dragStart;
    bool m_dragging = false;
    std::vector<Segment> m_segments;

    // The picture without cursor marks, reused while only the mouse moves.
    wxBitmap m_base;
    wxBitmap m_frame;
    bool m_baseValid = false;
    bool m_inCursorMove = false;
};
