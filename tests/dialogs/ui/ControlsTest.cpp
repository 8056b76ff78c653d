// The settings dialog's self-drawn controls, checked on the pixels they
// paint: the colour button's face when pressed and not, and the rows of the
// settings list with their colour swatches.
#include "dialogs/ColorButton.h"
#include "dialogs/ConfigListView.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

// Colours print as their RGB text.
void PrintTo(const wxColour& colour, std::ostream* out) {
    *out << colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_str();
}

namespace {

// Paints into a bitmap of the size and gives the picture.
template <typename Paint> wxImage Picture(const wxSize& size, Paint paint) {
    // The white clear makes every pixel the painter leaves alone read as white. The inner block
    // ends the memory DC so the bitmap is released before it is converted.
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        paint(dc, wxRect(size));
    }
    return bitmap.ConvertToImage();
}

wxColour Pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Bounding box of the dark pixels inside the rectangle.
wxRect DarkBox(const wxImage& image, const wxRect& inside) {
    // A pixel is dark when R+G+B is under 200 out of 765. When none is found, right stays -1 and
    // an empty rectangle comes back. The two-point wxRect is inclusive, so a single dark pixel
    // gives a 1×1 box.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y)
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 200) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// Sum of the three channels, 0 for black up to 765 for white.
int Brightness(const wxColour& colour) {
    return colour.Red() + colour.Green() + colour.Blue();
}

// A new frame is made for each test and shown in SetUp. The controls are created as its children,
// so destroying the frame in TearDown also removes them.
class ControlsTest : public ::testing::Test {
protected:
    void TearDown() override { frame->Destroy(); }
    void SetUp() override { frame->Show(); }
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "controls");
};

TEST_F(ControlsTest, PressedButtonSinksItsEdgeAndMovesItsTextRightAndDown) {
    auto* button = new CColorButton(frame, wxID_ANY, wxPoint(0, 0), wxSize(80, 24));
    button->text = "X";
    button->textColour = 0;
    button->fillColour = 0xFFFFFF;
    // A bold text in the font makes the dark box of the text easy to find on the white fill.
    button->font = platform::ui::MakeFont("ＭＳ Ｐゴシック", 110, true);
    const wxSize size(80, 24);
    auto face = [&](bool pressed) {
        return Picture(size, [&](wxDC& dc, const wxRect& rect) {
            button->DrawFace(dc, rect, pressed, false);
        });
    };
    const wxImage up = face(false), down = face(true);
    // The 3-pixel deflate keeps the edge shading out of the dark box, so only the text is
    // measured.
    const wxRect inside = wxRect(size).Deflate(3);
    const wxRect upText = DarkBox(up, inside), downText = DarkBox(down, inside);
    ASSERT_FALSE(upText.IsEmpty());
    EXPECT_EQ(downText.GetPosition(), upText.GetPosition() + wxPoint(1, 1));
    EXPECT_EQ(downText.GetSize(), upText.GetSize());
    // Raised: light top-left, dark bottom-right; sunken the other way round.
    EXPECT_GT(Brightness(Pixel(up, 1, 1)), Brightness(Pixel(up, 78, 22)));
    EXPECT_LT(Brightness(Pixel(down, 1, 1)), Brightness(Pixel(down, 78, 22)));
}

TEST_F(ControlsTest, ButtonWithoutTextShowsOnlyItsFillAndEdge) {
    auto* button = new CColorButton(frame, wxID_ANY, wxPoint(0, 0), wxSize(60, 20));
    button->fillColour = 0x0000FF; // red
    const wxImage image = Picture(wxSize(60, 20), [&](wxDC& dc, const wxRect& rect) {
        button->DrawFace(dc, rect, false, false);
    });
    // Only the pixels 2 or more inside each side are checked, leaving the edge out; everything
    // there must be the fill, so no text or mark is drawn.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 58; ++x)
            ASSERT_EQ(Pixel(image, x, y), *wxRED) << x << "," << y;
}

TEST_F(ControlsTest, ButtonClickSendsItsCommand) {
    // The command carries the control's id, 1031, and the frame's handler counts only that id, so
    // the count proves the event rose from the button to its parent.
    auto* button = new CColorButton(frame, 1031, wxPoint(0, 0), wxSize(60, 20));
    int clicks = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks += event.GetId() == 1031; });
    // Down and up at the same point inside the 60×20 button make exactly one click and leave the
    // button unpressed.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(10, 10));
        button->ProcessWindowEvent(event);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsPressed());
    // Released outside: no click.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    // The press comes at the default position (0,0), inside the button; the release at (100,100)
    // falls outside its 60×20 area.
    button->ProcessWindowEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(100, 100));
    button->ProcessWindowEvent(up);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ListRowsShowColourValuesAsSwatches) {
    auto* list = new CConfigListViewCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(320, 200));
    // Columns of 200 and 100 pixels put the value cell at x 200 to 299.
    list->AddColumn(200);
    list->AddColumn(100);
    const int height = list->RowHeight();
    ASSERT_GT(height, 8);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    struct Case {
        const char* value;
        bool selected;
        std::optional<wxColour> swatch; // none: drawn as text
    } cases[] = {
        {"[COLOR]255", false, *wxRED},        {"[COLOR]16777215", false, *wxWHITE},
        {"[COLOR]", false, *wxBLACK},         {"[COLOR]255", true, *wxRED},
        {"x[COLOR]255", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const int row = list->AppendRow("label");
        list->SetCellText(row, 1, c.value);
        const wxImage image = Picture(wxSize(320, height), [&](wxDC& dc, const wxRect& rect) {
            list->DrawRow(dc, rect, row, c.selected);
        });
        const wxColour back = c.selected ? highlight : window;
        // Both the label cell and the value cell start on the row's background, which is the
        // highlight colour when the row is selected.
        EXPECT_EQ(Pixel(image, 0, 0), back);
        EXPECT_EQ(Pixel(image, 200, 0), back);
        if (c.swatch) {
            EXPECT_EQ(Pixel(image, 250, height / 2), *c.swatch);
            // A frame in the text colour 2 pixels inside the cell.
            const wxColour frameColour =
                c.selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : text;
            // The frame sits 2 pixels inside the cell: x 202 on the left and y 2 at the top, while
            // x 201 still shows the background.
            EXPECT_EQ(Pixel(image, 202, height / 2), frameColour);
            EXPECT_EQ(Pixel(image, 250, 2), frameColour);
            EXPECT_EQ(Pixel(image, 201, height / 2), back);
        } else {
            bool red = false;
            for (int x = 200; x < 300; ++x)
                red |= Pixel(image, x, height / 2) == *wxRED;
            EXPECT_FALSE(red);
            // Drawn as text: no red anywhere in the value cell, but some dark ink in it.
            EXPECT_FALSE(DarkBox(image, wxRect(200, 0, 100, height)).IsEmpty());
        }
    }

    // A value wider than its column reads whole in the rest of the row.
    const wxString font = platform::ui::ToWx("ＭＳ　Ｐゴシック(10)");
    const int row = list->AppendRow("FO_Chart");
    list->SetCellText(row, 1, platform::ui::FromWx(font));
    const int width = list->GetTextExtent(font).x;
    // The font text is wider than the 100-pixel column, so this case tests overflow.
    ASSERT_GT(width, 100);
    const wxImage image = Picture(wxSize(400, height), [&](wxDC& dc, const wxRect& rect) {
        list->DrawRow(dc, rect, row, false);
    });
    const wxRect ink = DarkBox(image, wxRect(200, 0, 200, height));
    // The ink reaches nearly the full text width past x 200, with 8 pixels of slack, so the value
    // runs on past the column's end at 300.
    EXPECT_GE(ink.GetRight(), 200 + width - 8);
}

} // namespace
