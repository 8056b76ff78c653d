// The font setting's text form: reading with any separator, writing with
// semicolons, display text, and texts that are short, shifted or not numbers.
#include "core/FontSetting.h"

#include <gtest/gtest.h>

namespace {

// Size is stored in tenths; the display text shows it divided by ten and rounded down, so 95 shows
// as (9). A size of 0 gives the fixed no-font display text. Parts that are not numbers read as 0,
// any non-zero flag reads as true ("2" and "-1" both set a flag), and parts past the fifth are
// ignored.
TEST(FontSetting, ReadsTheTextForm) {
    struct Case {
        const char* text;
        const char* face;
        int size;
        bool bold, italic;
        int colour;
        const char* display;
    } cases[] = {
        {"Arial;120;1;0;255", "Arial", 120, true, false, 255, "Arial(12)"},
        {"Arial,120,1,0,255", "Arial", 120, true, false, 255, "Arial(12)"},
        {"Arial:120:1:0:255", "Arial", 120, true, false, 255, "Arial(12)"},
        {"ＭＳ　Ｐゴシック,100,0,0,0", "ＭＳ　Ｐゴシック", 100, false, false, 0,
         "ＭＳ　Ｐゴシック(10)"},
        {"0", "0", 0, false, false, 0, "なし"},
        {"", "", 0, false, false, 0, "なし"},
        // A leading separator shifts every part one place forward.
        {";Arial;120;1;0;255", "Arial", 120, true, false, 255, "Arial(12)"},
        {",,Arial,,95", "Arial", 95, false, false, 0, "Arial(9)"},
        {"Arial;big;2;-1", "Arial", 0, true, true, 0, "なし"},
        {"Arial;120;0;0;16711680;extra", "Arial", 120, false, false, 16711680, "Arial(12)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CFontSetting font(c.text);
        EXPECT_EQ(c.face, font.face);
        EXPECT_EQ(c.size, font.size);
        EXPECT_EQ(c.bold, font.bold);
        EXPECT_EQ(c.italic, font.italic);
        EXPECT_EQ(c.colour, font.colour);
        EXPECT_EQ(c.display, font.GetDisplayText());
    }
}

// ToString always joins with semicolons, whatever separator was read. A face containing a plain
// space survives the round trip through the text form.
TEST(FontSetting, WritesSemicolonsWhateverItRead) {
    EXPECT_EQ("Arial;120;1;0;255", CFontSetting("Arial:120:1:0:255").ToString());
    EXPECT_EQ("Arial;120;1;0;255", CFontSetting("Arial", 120, true, false, 255).ToString());
    CFontSetting font;
    font.Set("ＭＳ ゴシック", 90, false, true, 65280);
    EXPECT_EQ("ＭＳ ゴシック;90;0;1;65280", font.ToString());
    EXPECT_EQ("ＭＳ ゴシック", CFontSetting(font.ToString()).face);
}

} // namespace
