// The chart's scroll bar under the real mouse: trough clicks page by ten
// bars, the arrows step by one, a thumb drag sets the position, and after
// every update (a time frame, a brand, the zoom) the thumb is drawn at the
// newest bars again; a thumb dropped between two positions snaps to the
// nearer one. The thumb is found in the pixels the X server shows.
#include "ChartFixture.h"
#include "ScreenReader.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <wx/scrolbar.h>
#include <wx/uiaction.h>

namespace {

constexpr int kBars = 1000; // about four years of daily bars

// Where the thumb is drawn along the bar: the longest run of pixels on the
// bar's middle row clearly darker than the trough (the arrows' glyphs are
// short runs).
struct Thumb {
    int left = -1;
    int right = -1;
    int Centre() const { return (left + right) / 2; }
};

class ScrollBarInputTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        WritePrices("1301", RisingBars(20190104, kBars));
        ShowBrand("1301");
        m_frame->Show();
        m_frame->Raise();
        Settle(600);
        m_bar = static_cast<wxScrollBar*>(m_chart->FindWindow(kIdScrollBar));
        ASSERT_TRUE(m_bar && m_bar->IsShown());
        // The newest bars, with the pointer away from the bar.
        ASSERT_EQ(m_chart->GetScrollPosition(), kBars - 100);
        MoveTo(wxPoint(300, 200));
    }

    static int Brightness(const wxImage& image, int x, int y) {
        return (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3;
    }

    Thumb DrawnThumb() const {
        const wxImage image = ScreenImage(wxRect(m_bar->GetScreenPosition(), m_bar->GetSize()));
        const int y = image.GetHeight() / 2;
        // The trough's colour is the lightest on the row.
        int trough = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
            trough = std::max(trough, Brightness(image, x, y));
        Thumb best, run;
        for (int x = 0; x <= image.GetWidth(); ++x) {
            if (x < image.GetWidth() && Brightness(image, x, y) < trough - 40) {
                if (run.left < 0) run.left = x;
                run.right = x;
            } else if (run.left >= 0) {
                if (run.right - run.left > best.right - best.left) best = run;
                run = Thumb();
            }
        }
        return best;
    }

    // The first bar of the view the last paint showed.
    int ShownFirstIndex() const { return m_chart->GetView().FirstIndex(); }

    // A point on the bar's middle row, x pixels from its left end.
    wxPoint OnBar(int x) const {
        return m_bar->GetScreenPosition() + wxPoint(x, m_bar->GetSize().y / 2);
    }

    void MoveTo(const wxPoint& chartPoint) {
        m_input.MouseMove(m_chart->ClientToScreen(chartPoint));
        Settle(60);
    }

    void ClickOnBar(int x) {
        m_input.MouseMove(OnBar(x));
        Settle(60);
        m_input.MouseClick();
        Settle(200);
        MoveTo(wxPoint(300, 200));
    }

    void DragThumb(int by) {
        const int from = DrawnThumb().Centre();
        m_input.MouseMove(OnBar(from));
        Settle(60);
        m_input.MouseDown();
        Settle(60);
        for (int step = 1; step <= 5; ++step) {
            m_input.MouseMove(OnBar(from + by * step / 5));
            Settle(40);
        }
        m_input.MouseUp();
        Settle(200);
        MoveTo(wxPoint(300, 200));
    }

    wxScrollBar* m_bar = nullptr;
    wxUIActionSimulator m_input;
};

// Clicks left and right of the thumb page by ten bars, the arrows at both
// ends step by one, and a drag of the thumb moves the view with it.
TEST_F(ScrollBarInputTest, TroughClicksPageArrowsStepAndTheThumbDrags) {
    const int width = m_bar->GetSize().x;
    struct Step {
        const char* what;
        std::function<int(const Thumb&)> x; // where on the bar, from the thumb as drawn
        int moves;                          // bars the view moves
    } const steps[] = {
        {"the trough a third along", [&](const Thumb&) { return width / 3; }, -10},
        {"the trough left of the thumb", [](const Thumb& t) { return t.left - 10; }, -10},
        {"the trough right of the thumb", [](const Thumb& t) { return t.right + 5; }, +10},
        {"the left arrow", [](const Thumb&) { return 4; }, -1},
        {"the left arrow again", [](const Thumb&) { return 4; }, -1},
        {"the right arrow", [&](const Thumb&) { return width - 5; }, +1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = ShownFirstIndex();
        ClickOnBar(step.x(DrawnThumb()));
        EXPECT_EQ(ShownFirstIndex(), before + step.moves);
        EXPECT_EQ(m_chart->GetScrollPosition(), ShownFirstIndex());
        EXPECT_EQ(m_bar->GetThumbPosition(), ShownFirstIndex());
    }

    // 120 pixels left: the view follows the thumb, about 900 bars over the
    // bar's length less the thumb and the arrows.
    const Thumb before = DrawnThumb();
    const int first = ShownFirstIndex();
    DragThumb(-120);
    const Thumb after = DrawnThumb();
    EXPECT_NEAR(after.left, before.left - 120, 2);
    const int moved = first - ShownFirstIndex();
    EXPECT_GE(moved, 120 * (kBars - 100) / width);
    EXPECT_LE(moved, 120 * (kBars - 100) / (width - 100));
    EXPECT_EQ(m_chart->GetScrollPosition(), ShownFirstIndex());
}

// Whatever scrolled the view back (a trough click, a thumb drag, the arrow),
// the next update shows the newest bars with the thumb drawn at the bar's
// right end, by the update's own paint and after it, and a small drag of the
// thumb moves the view by a few bars only. Some updates go through a hidden
// bar (all monthly bars fit, a code without prices), others keep it shown.
TEST_F(ScrollBarInputTest, TheThumbComesBackToTheNewestBarsAfterEveryUpdate) {
    WritePrices("1302", RisingBars(20190104, kBars));
    const Thumb newest = DrawnThumb();
    ASSERT_GT(newest.right, m_bar->GetSize().x - 40);
    enum Scroll { kTrough, kDrag, kArrow };
    struct Update {
        const char* message;
        const char* key;
        CVariant value;
    };
    const Update monthly{"CandleChangeTimeFrame", "TimeFrame", "Month"},
        weekly{"CandleChangeTimeFrame", "TimeFrame", "Week"},
        daily{"CandleChangeTimeFrame", "TimeFrame", "Day"},
        noPrices{"CandleChangeBrand", "Brand", "9999"}, brand{"CandleChangeBrand", "Brand", "1301"},
        otherBrand{"CandleChangeBrand", "Brand", "1302"},
        narrower{"CandleChangeBarWidth", "Increment", 1};
    struct Case {
        const char* what;
        Scroll scroll;
        std::vector<Update> updates; // the bar is hidden between two
    } const cases[] = {
        {"a trough click, monthly bars", kTrough, {monthly, daily}},
        {"a trough click, a code without prices", kTrough, {noPrices, brand}},
        {"a drag, monthly bars", kDrag, {monthly, daily}},
        {"a trough click, another brand", kTrough, {otherBrand}},
        {"a drag, narrower candles", kDrag, {narrower}},
        {"the left arrow, weekly bars", kArrow, {weekly}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowBrand("1301");
        Send("CandleChangeTimeFrame", "TimeFrame", "Day");
        Send("CandleChangeBarWidth", "Increment", kZoomDefault - m_chart->GetZoom());
        Settle(200);
        switch (c.scroll) {
        case kTrough:
            ClickOnBar(m_bar->GetSize().x / 3);
            break;
        case kDrag:
            DragThumb(-m_bar->GetSize().x / 2);
            break;
        case kArrow: // a few steps, so that the thumb moves by whole pixels
            for (int i = 0; i < 3; ++i)
                ClickOnBar(4);
            break;
        }
        ASSERT_LT(ShownFirstIndex(), kBars - 100);
        ASSERT_NE(DrawnThumb().left, newest.left);
        for (size_t i = 0; i < c.updates.size(); ++i) {
            if (i > 0) {
                Settle(200);
                EXPECT_FALSE(m_bar->IsShown());
            }
            Send(c.updates[i].message, c.updates[i].key, c.updates[i].value);
            // A time frame is chosen once the bus has returned.
            wxTheApp->ProcessPendingEvents();
        }
        // What the update's own paint drew, before the loop runs again.
        EXPECT_EQ(DrawnThumb().left, newest.left) << "at once";
        Settle(200);
        EXPECT_EQ(ShownFirstIndex(), m_chart->GetScrollPosition());
        EXPECT_EQ(m_bar->GetThumbPosition(), m_chart->GetScrollPosition());
        EXPECT_EQ(m_bar->GetRange(), m_chart->GetScrollPosition() + 1);
        const Thumb drawn = DrawnThumb();
        EXPECT_EQ(drawn.left, newest.left);
        EXPECT_EQ(drawn.right, newest.right);
        // Ten pixels of the trough hold about ten bars here (more with
        // narrower candles, one with weekly bars); a stale thumb jumps years.
        const int newestFirst = ShownFirstIndex();
        DragThumb(-10);
        const int moved = newestFirst - ShownFirstIndex();
        EXPECT_GE(moved, 1);
        EXPECT_LE(moved, 20);
    }
}

// A thumb dropped between two positions shows the position the view shows:
// it snaps to the nearer one, drawn where the arrows draw it. With 112 bars
// and 100 in view there are 13 positions, each some 50 pixels of the trough.
TEST_F(ScrollBarInputTest, ADroppedThumbSnapsToThePositionTheViewShows) {
    WritePrices("1303", RisingBars(20190104, 112));
    ShowBrand("1303");
    Settle(200);
    ASSERT_EQ(ShownFirstIndex(), 12);
    const Thumb newest = DrawnThumb();
    ClickOnBar(4); // the left arrow
    ASSERT_EQ(ShownFirstIndex(), 11);
    const Thumb previous = DrawnThumb();
    const int step = newest.left - previous.left;
    ASSERT_GT(step, 30);
    ClickOnBar(m_bar->GetSize().x - 5); // the right arrow
    ASSERT_EQ(ShownFirstIndex(), 12);
    ASSERT_EQ(DrawnThumb().left, newest.left);

    struct Case {
        const char* what;
        double positions; // how far the thumb is dragged
        int first;        // the view's first bar after the drop
        Thumb drawn;
    } const cases[] = {
        {"four tenths of a position back", -0.4, 12, newest},
        {"seven tenths back", -0.7, 11, previous},
        {"three tenths on", 0.3, 11, previous},
        {"six tenths on", 0.6, 12, newest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragThumb(static_cast<int>(std::lround(c.positions * step)));
        EXPECT_EQ(ShownFirstIndex(), c.first);
        EXPECT_EQ(m_chart->GetScrollPosition(), c.first);
        EXPECT_EQ(m_bar->GetThumbPosition(), c.first);
        const Thumb drawn = DrawnThumb();
        EXPECT_NEAR(drawn.left, c.drawn.left, 1);
        EXPECT_NEAR(drawn.right, c.drawn.right, 1);
    }
}

} // namespace
