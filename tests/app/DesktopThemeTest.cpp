// The program on a light and then on a dark desktop, as the user's own GTK
// settings choose it, read from the X server: the toolbar's one-character
// pictures show the same glyph on both, and the tree's expander triangles
// stand out from the tree's background.
#include "../chart/ScreenReader.h"
#include "StartupFixture.h"

#include "navigation/BrandTreeView.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include <gtk/gtk.h>
#include <wx/toolbar.h>

namespace {

// WCAG's relative luminance and contrast ratio (1 to 21).
double Luminance(const wxColour& c) {
    const auto channel = [](unsigned char v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
}
double Contrast(const wxColour& a, const wxColour& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of an area that stand out from its commonest colour, what it
// is drawn on, by at least `ratio`.
struct Reading {
    wxColour background;
    std::set<std::pair<int, int>> ink;
    double best = 1;

    std::string Describe() const {
        std::ostringstream out;
        out << ink.size() << " pixels stand out on " << background.GetAsString(wxC2S_HTML_SYNTAX)
            << ", the best at " << best << ":1";
        return out.str();
    }
};

Reading Read(const wxRect& area, double ratio) {
    const wxImage image = ScreenImage(area);
    const auto at = [&image](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    std::map<uint32_t, int> counts;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ++counts[at(x, y).GetRGB()];
    const auto commonest =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    Reading reading;
    reading.background.SetRGB(commonest->first);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const double contrast = Contrast(at(x, y), reading.background);
            reading.best = std::max(reading.best, contrast);
            if (contrast >= ratio) reading.ink.insert({x, y});
        }
    return reading;
}

// How much two sets of pixels are one shape: what they share of what either has.
double Overlap(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
    std::set<std::pair<int, int>> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                          std::inserter(both, both.begin()));
    const size_t either = a.size() + b.size() - both.size();
    return either ? static_cast<double>(both.size()) / static_cast<double>(either) : 0;
}

// The picture of a tool on the screen: GTK's image in the tool's button.
std::optional<wxRect> PictureOf(wxToolBar* bar, int id) {
    GtkWidget* widget = bar->GetHandle();
    if (GTK_IS_EVENT_BOX(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    const int position = bar->GetToolPos(id);
    if (!GTK_IS_TOOLBAR(widget) || position == wxNOT_FOUND) return std::nullopt;
    GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(widget), position);
    if (!GTK_IS_TOOL_BUTTON(item) || !gtk_widget_get_child_visible(GTK_WIDGET(item)))
        return std::nullopt;
    GtkWidget* image = gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(item));
    if (!image || !gtk_widget_get_mapped(image)) return std::nullopt;
    return ScreenRectOf(image);
}

// The buttons whose picture is one character.
constexpr int kGlyphTools[] = {kCmdDailyChart, kCmdWeeklyChart, kCmdMonthlyChart, kCmdShowChart};

class DesktopThemeTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        MakeData();
        WriteTool("Quillet", 0);
        // Wide enough for the chart button's picture to stay out of the
        // toolbar's overflow menu.
        Window().Set("MainWindowRect", "0,0,1280,800");
        // GTK_THEME would override the settings.
        if (const char* theme = std::getenv("GTK_THEME")) m_theme = theme;
        ::unsetenv("GTK_THEME");
    }
    void TearDown() override {
        PreferDark(false);
        if (m_theme) ::setenv("GTK_THEME", m_theme->c_str(), 1);
        StartupFixture::TearDown();
    }

    // As "gtk-application-prefer-dark-theme" in the user's settings.ini.
    static void PreferDark(bool dark) {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark,
                     nullptr);
    }

    // One start: the glyph pictures as the screen shows them, each checked
    // to be on the theme's toolbar, and the expanders of the top-level groups.
    std::map<int, Reading> ReadStart(bool dark) {
        PreferDark(dark);
        // The start settles once its own price check has run.
        ::unlink(LogPath("Quillet").c_str());
        std::map<int, Reading> glyphs;
        const char* theme = dark ? "dark" : "light";
        const auto read = [&](CMainFrame& frame) {
            Settle(300);
            wxToolBar* bar = frame.GetToolBar();
            for (int command : kGlyphTools) {
                const std::optional<wxRect> area = PictureOf(bar, ToWxId(command));
                ASSERT_TRUE(area) << command << " shows no picture";
                // A mark on a control must stand out by 3:1.
                glyphs[command] = Read(*area, 3);
            }
            const Reading& first = glyphs[kCmdDailyChart];
            EXPECT_EQ(Luminance(first.background) < 0.2, dark)
                << "not a " << theme << " toolbar: " << first.Describe();

            // Left of each group's folder picture, on the tree's background.
            CBrandTreeView* tree = frame.GetTreeView();
            wxTreeItemIdValue cookie;
            int groups = 0;
            for (wxTreeItemId node = tree->GetFirstChild(tree->GetRootItem(), cookie); node.IsOk();
                 node = tree->GetNextChild(tree->GetRootItem(), cookie)) {
                wxRect label;
                if (!tree->ItemHasChildren(node) || !tree->GetBoundingRect(node, label, true))
                    continue;
                ++groups;
                const wxPoint corner = tree->ClientToScreen(wxPoint(0, label.y));
                // The tree's dotted lines stay below 4.5:1.
                const Reading strip =
                    Read(wxRect(corner.x, corner.y, label.x - 20, label.height), 4.5);
                EXPECT_GE(strip.ink.size(), 6u)
                    << theme << " " << tree->GetItemText(node).utf8_string() << ": "
                    << strip.Describe();
            }
            EXPECT_GE(groups, 5) << theme;
        };
        // Once the toolbar shows its pictures.
        const auto drawn = [this](CMainFrame& f) {
            if (!AutoCheckDone(f) || !f.GetToolBar() || !f.GetToolBar()->IsShown()) return false;
            for (int command : kGlyphTools) {
                const std::optional<wxRect> area = PictureOf(f.GetToolBar(), ToWxId(command));
                if (!area || Read(*area, 1.2).ink.empty()) return false;
            }
            return true;
        };
        EXPECT_EQ(Run(read, drawn), 1) << theme;
        return glyphs;
    }

    std::optional<std::string> m_theme;
};

// The dark toolbar shows each glyph as the light one does: the same pixels
// stand out, not a rim around a stroke as dark as the toolbar.
TEST_F(DesktopThemeTest, TheToolbarGlyphsAndTheTreesExpandersReadOnADarkDesktopAsOnALightOne) {
    const std::map<int, Reading> light = ReadStart(false);
    const std::map<int, Reading> dark = ReadStart(true);
    for (int command : kGlyphTools) {
        if (!light.count(command) || !dark.count(command)) continue;
        const Reading& l = light.at(command);
        const Reading& d = dark.at(command);
        EXPECT_GE(l.ink.size(), 15u) << command << " on the light theme: " << l.Describe();
        EXPECT_GE(Overlap(l.ink, d.ink), 0.5)
            << command << ": light " << l.Describe() << "; dark " << d.Describe();
    }
}

} // namespace
