// The wx side of the platform layer: CP932 texts, colour values, font faces and the
// message box that tests answer through the hook.
#include "core/FontSetting.h"
#include "platform/ui.h"

#include "../common/ModalDriver.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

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

// The box itself as a user meets it: Japanese buttons whatever the locale
// (the tests run under C), and wide enough for the window manager to show
// the whole caption beside its buttons.
TEST(PlatformUi, MessageBoxNamesItsButtonsInJapaneseAndShowsItsWholeCaption) {
    using namespace platform::ui;
    const struct {
        int buttons;
        std::vector<std::pair<int, std::string>> labels;
        int press;
        int answer;
    } cases[] = {
        {kButtonsYesNo, {{wxID_YES, "はい"}, {wxID_NO, "いいえ"}}, wxID_NO, kAnswerNo},
        {kButtonsYesNo, {{wxID_YES, "はい"}, {wxID_NO, "いいえ"}}, wxID_YES, kAnswerYes},
        {kButtonsOkCancel,
         {{wxID_OK, "OK"}, {wxID_CANCEL, "キャンセル"}},
         wxID_CANCEL,
         kAnswerCancel},
        {kButtonsOk, {{wxID_OK, "OK"}}, wxID_OK, kAnswerOk},
    };
    const std::string caption = "信用残データの削除の確認";
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> seen;
        int width = 0;
        int least = 0;
        wxTheApp->CallAfter([&] {
            wxDialog* box = ShownModal();
            ASSERT_NE(box, nullptr);
            for (const auto& [id, label] : c.labels)
                if (auto* button = dynamic_cast<wxButton*>(box->FindWindow(id)))
                    seen.emplace_back(id, FromWx(button->GetLabel()));
            int text = 0;
            int height = 0;
            const wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
            box->GetTextExtent(box->GetTitle(), &text, &height, nullptr, nullptr, &bold);
            // The caption, an icon and three title-bar buttons.
            least = text + box->FromDIP(4 * 24);
            width = box->GetSize().x;
            Click(box, c.press);
        });
        EXPECT_EQ(c.answer, MessageBox(nullptr, "完了", caption, c.buttons));
        EXPECT_EQ(c.labels, seen);
        EXPECT_GE(width, least);
    }
}

// A program on a desktop in another language: GTK's texts follow the
// desktop's locale (German here, the one the test machine is sure to have),
// and numbers keep the C form. Everything is put back afterwards.
TEST(PlatformUi, TheDesktopLanguageReachesTheToolkitButNotTheNumbers) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* previous = std::getenv("LC_ALL");
    const std::string saved = previous ? previous : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    platform::ui::UseDesktopLanguage();
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
    const std::string time = std::setlocale(LC_TIME, nullptr);
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    const double parsed = std::strtod("2.5", nullptr);
    if (previous)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    std::setlocale(LC_ALL, before.c_str());
    wxTranslations::Set(nullptr);

    EXPECT_EQ("de_DE.UTF-8", messages);
    EXPECT_EQ("de_DE.UTF-8", time);
    EXPECT_STREQ("1.5", number);
    EXPECT_EQ(2.5, parsed);
}

} // namespace
