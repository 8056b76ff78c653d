// Line breaks of a text, on a measure where ASCII takes 1 and any other
// character 2: a line breaks between English words and Japanese phrases,
// between Japanese characters only inside a phrase wider than a line, and
// never inside a number or a word, before a closing mark or a comma, or
// after an opening bracket.
#include "platform/text_wrap.h"

#include <gtest/gtest.h>

namespace {

using platform::text::WrapText;

int Measure(const std::wstring& line) {
    int width = 0;
    for (const wchar_t c : line)
        width += c < 0x80 ? 1 : 2;
    return width;
}

// The text's breaks as "|" and its wide characters as "#", for a message.
std::string Shown(const std::wstring& text) {
    std::string shown;
    for (const wchar_t c : text)
        shown += c == L'\n' ? std::string("|") : c < 0x80 ? std::string(1, char(c)) : "#";
    return shown;
}

TEST(TextWrapTest, BreaksWhereALineMay) {
    const struct {
        const wchar_t* text;
        int width;
        const wchar_t* wrapped;
    } cases[] = {
        {L"abc", 10, L"abc"},
        {L"中(149,760/2,330,868バイト)", 20, L"中(149,760/2,330,868\nバイト)"},
        {L"中(149,760/2,330,868バイト)", 19, L"中\n(149,760/2,330,868\nバイト)"},
        {L"ダウンロード中(3/100,000バイト)", 16, L"ダウンロード中\n(3/100,000バイ\nト)"},
        {L"ダウンロード中(2,330,868/2,330,868バイト)", 30,
         L"ダウンロード中\n(2,330,868/2,330,868バイト)"},
        {L"銘柄コード9999の2026/12/28までの", 20, L"銘柄コード9999の\n2026/12/28までの"},
        {L"ファイルpriceyear-20261228.binを", 25, L"ファイル\npriceyear-20261228.binを"},
        {L"あいう、えお", 6, L"あい\nう、\nえお"},
        {L"銘柄コード7203の2026/6/28までの株価データをダウンロードしました", 60,
         L"銘柄コード7203の2026/6/28までの株価データを\nダウンロードしました"},
        {L"銘柄コード7203の2026/6/28までの株価データをダウンロードしました", 40,
         L"銘柄コード7203の2026/6/28までの\n株価データをダウンロードしました"},
        {L"99999個めの銘柄の分割データをDBに書き込みました", 36,
         L"99999個めの銘柄の分割データをDBに\n書き込みました"},
        {L"ダウンロードに失敗したので処理を中断します", 30,
         L"ダウンロードに失敗したので\n処理を中断します"},
        {L"銘柄コード 285A のデータをロードしました", 24,
         L"銘柄コード 285A\nのデータをロードしました"},
        {L"アーカイブファイルpriceyear-20261228.binをダウンロード中(9/9バイト)", 50,
         L"アーカイブファイルpriceyear-20261228.binを\nダウンロード中(9/9バイト)"},
        {L"あいう「えお」", 8, L"あいう\n「えお」"},
        {L"a, b, c", 4, L"a,\nb, c"},
        {L"the quick brown fox", 10, L"the quick\nbrown fox"},
        {L"ab cd", 2, L"ab\ncd"},
        {L"abcdefghij", 4, L"abcd\nefgh\nij"},
        {L"あいうえ\nお", 4, L"あい\nうえ\nお"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.text) + " at " + std::to_string(c.width));
        const std::wstring wrapped = WrapText(c.text, c.width, Measure);
        EXPECT_EQ(wrapped, std::wstring(c.wrapped)) << Shown(wrapped);
    }
}

// The archive's count at every number of digits, at every width from the
// narrowest that holds the count to one that holds the whole text: the
// count is never cut and no line is wider than the width.
TEST(TextWrapTest, AGrowingByteCountStaysWhole) {
    for (const wchar_t* count : {L"3", L"149,760", L"2,330,868"}) {
        const std::wstring number = std::wstring(count) + L"/2,330,868";
        const std::wstring text =
            L"アーカイブファイルpriceyear-20261228.binをダウンロード中(" + number + L"バイト)";
        for (int width = Measure(L"(" + number); width <= Measure(text); ++width) {
            SCOPED_TRACE(Shown(number) + " at " + std::to_string(width));
            const std::wstring wrapped = WrapText(text, width, Measure);
            EXPECT_NE(wrapped.find(L"(" + number), std::wstring::npos) << Shown(wrapped);
            size_t start = 0;
            for (size_t end; (end = wrapped.find(L'\n', start)) != std::wstring::npos;
                 start = end + 1)
                EXPECT_LE(Measure(wrapped.substr(start, end - start)), width);
            EXPECT_LE(Measure(wrapped.substr(start)), width);
        }
    }
}

} // namespace
