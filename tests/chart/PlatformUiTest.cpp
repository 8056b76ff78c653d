// The wx side of the platform layer: CP932 texts, colour values, font faces and the
// message box that tests answer through the hook.
#include "core/FontSetting.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformUi, TextsAndColoursConvertBothWays) {
    const std::string text = "ソ表 株価 12%";
    const wxString wide = platform::ui::ToWx(text);
    EXPECT_EQ(9u, wide.length());
    EXPECT_EQ(text, platform::ui::FromWx(wide));
    EXPECT_EQ("?", platform::ui::FromWx(wxString::FromUTF8("\xF0\x9F\x98\x80")));
    EXPECT_EQ(wxString::FromUTF8("a\xEF\xBF\xBD"), platform::ui::ToWx("a\x81"));

    const wxColour red = platform::ui::ColourFromRef(255);
    EXPECT_EQ(wxColour(255, 0, 0), red);
    EXPECT_EQ(wxColour(0x56, 0x34, 0x12), platform::ui::ColourFromRef(0x123456));
    EXPECT_EQ(0x123456, platform::ui::ColourToRef(wxColour(0x56, 0x34, 0x12)));
}

TEST(PlatformUi, MessageBoxesGoToTheHook) {
    std::string seenText, seenCaption;
    int seenButtons = -1;
    platform::ui::SetMessageBoxHook(
        [&](const std::string& text, const std::string& caption, int buttons) {
            seenText = text;
            seenCaption = caption;
            seenButtons = buttons;
            return int(platform::ui::kAnswerNo);
        });
    EXPECT_EQ(platform::ui::kAnswerNo,
              platform::ui::MessageBox(nullptr, "保存しますか", "設定の変更",
                                       platform::ui::kButtonsYesNo));
    EXPECT_EQ("保存しますか", seenText);
    EXPECT_EQ("設定の変更", seenCaption);
    EXPECT_EQ(platform::ui::kButtonsYesNo, seenButtons);
    platform::ui::SetMessageBoxHook({});
}

TEST(PlatformUi, StoredFontFacesMapToAnInstalledGothicWhenMissing) {
    // The stored face stays as written; only the drawing side maps it.
    const CFontSetting font("ＭＳ　Ｐゴシック,100,0,0,0");
    const String installed = platform::ui::ResolveFace(font.face);
    EXPECT_FALSE(installed.empty());
    EXPECT_EQ("ＭＳ　Ｐゴシック", font.face);
    const wxFont made = platform::ui::MakeFont(font.face, font.size);
    EXPECT_TRUE(made.IsOk());
    EXPECT_EQ(platform::ui::ToWx(installed), made.GetFaceName());
    // A face that is installed is kept.
    EXPECT_EQ(installed, platform::ui::ResolveFace(installed));
    // 40 single-byte characters are cut to 31 before the look-up.
    EXPECT_EQ(platform::ui::ResolveFace(std::string(31, 'x')),
              platform::ui::ResolveFace(std::string(40, 'x')));
}

} // namespace
