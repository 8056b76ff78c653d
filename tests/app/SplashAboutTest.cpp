// The splash window's size and place, and the about box's version line.
#include "../library/ScratchFolder.h"
#include "app/AboutDlg.h"
#include "app/Splash.h"
#include "core/FilePath.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

// One splash case: the picture is a blank BMP of width by height, and a width of 0 writes no file
// at all.
struct SplashCase {
    const char* name;
    int width; // 0: no picture file
    int height;
};

// Cases print as their names (ctest lists each one).
void PrintTo(const SplashCase& c, std::ostream* out) {
    *out << c.name;
}

class SplashTest : public ::testing::TestWithParam<SplashCase> {};

TEST_P(SplashTest, IsThePicturesSizeCentredOnTheWorkArea) {
    ScratchFolder folder;
    const std::string path = folder.File("splash.bmp");
    const SplashCase& c = GetParam();
    if (c.width) {
        ASSERT_TRUE(wxImage(c.width, c.height).SaveFile(path, wxBITMAP_TYPE_BMP));
    }
    CSplash splash(path, 0x808080);
    wxFrame* window = splash.Show();
    ASSERT_NE(window, nullptr);
    // Worked example: with a 1920x1080 area at 0,0, the 120x60 picture sits at (900,510); the
    // 1500-wide one on a 1024-wide area gives (1024-1500)/2 = -238.
    const wxRect area = wxGetClientDisplayRect();
    // Signed halves: a picture larger than the area lies partly off it.
    const wxPoint centred(area.x + (area.width - c.width) / 2,
                          area.y + (area.height - c.height) / 2);
    // With no picture the splash still returns a window but keeps it hidden.
    if (c.width) {
        EXPECT_TRUE(window->IsShown());
        EXPECT_EQ(window->GetRect(), wxRect(centred, wxSize(c.width, c.height)));
    } else {
        EXPECT_FALSE(window->IsShown());
    }
    // A second show replaces the window; a close leaves none.
    EXPECT_NE(splash.Show(), nullptr);
    // Close reports whether a window was open: true for the one the second Show made, false once
    // it is gone.
    EXPECT_TRUE(splash.Close());
    EXPECT_FALSE(splash.Close());
}

INSTANTIATE_TEST_SUITE_P(Cases, SplashTest,
                         ::testing::Values(SplashCase{"Small", 120, 60},
                                           SplashCase{"LargerThanTheScreen", 1500, 1200},
                                           SplashCase{"MissingPicture", 0, 0}),
                         [](const ::testing::TestParamInfo<SplashCase>& info) {
                             return std::string(info.param.name);
                         });

// The picture shipped in the program folder must load as 320x160 and show on screen.
TEST(SplashTest, ShippedPictureShows) {
    CSplash splash(GetModuleFolder() + "/Tessaro.bmp", 0x808080);
    ASSERT_TRUE(splash.GetBitmap().IsOk());
    EXPECT_EQ(splash.GetBitmap().GetSize(), wxSize(320, 160));
    wxFrame* window = splash.Show();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShownOnScreen());
}

TEST(AboutTest, VersionLineIsTheFirstLineOfTheFile) {
    ScratchFolder folder;
    struct Case {
        const char* file; // null: no file
        std::string expected;
    };
    const std::string longLine(300, '9');
    for (const Case& c : std::initializer_list<Case>{
             {"2.1.0\r\nsecond line\r\n", "Tessaro Version 2.1.0"},
             {"3.0", "Tessaro Version 3.0"},
             {"", "Tessaro Version ???"},
             {"\nlater", "Tessaro Version ???"},
             {longLine.c_str(), "Tessaro Version " + longLine.substr(0, 254)},
             {nullptr, "Tessaro Version ???"},
         }) {
        // The file is removed before each case so the null case finds no file left over from the
        // case before it.
        const std::string path = folder.File("version.txt");
        platform::fs::Remove(path);
        if (c.file) folder.Write("version.txt", c.file);
        EXPECT_EQ(ReadVersionLine(path), c.expected) << (c.file ? c.file : "(none)");
    }
}

// The about box reads the same file from the program folder, and the shipped file must give a real
// version line.
TEST(AboutTest, BoxShowsTheProgramFoldersVersion) {
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.GetVersionText(), ReadVersionLine(GetModuleFolder() + "/version.txt"));
    EXPECT_NE(about.GetVersionText(), "Tessaro Version ???");
}

} // namespace
