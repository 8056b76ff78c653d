// CP932 conversions: round trips, strictness and the lossy forms.
#include "platform/text.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(PlatformText, RoundTripsJapaneseThroughUtf8AndUtf16) {
    std::string cp932 = "ソ表 株価";
    ASSERT_EQ(cp932.substr(0, 4), std::string("\x83\x5C\x95\x5C"));
    auto utf8 = Cp932ToUtf8(cp932);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, std::string("\xE3\x82\xBD\xE8\xA1\xA8 \xE6\xA0\xAA\xE4\xBE\xA1"));
    EXPECT_EQ(Utf8ToCp932(*utf8).value_or(""), cp932);
    auto wide = Cp932ToUtf16(cp932);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), 5u);
    EXPECT_EQ(Utf16ToCp932(*wide).value_or(""), cp932);
}

TEST(PlatformText, StrictConversionsRefuseWhatHasNoForm) {
    EXPECT_FALSE(Cp932ToUtf8(std::string("\x81", 1))); // lead byte cut off
    EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80"));     // emoji: no CP932 form
    EXPECT_FALSE(Utf8ToCp932("\xC3"));                 // broken UTF-8
    EXPECT_EQ(Utf8ToCp932("").value_or("x"), "");
    // Converters are kept for reuse: a failure leaves nothing behind.
    EXPECT_EQ(Cp932ToUtf8("\x95\x5C").value_or(""), "\xE8\xA1\xA8");
    EXPECT_EQ(Utf8ToCp932("\xE8\xA1\xA8").value_or(""), "\x95\x5C");
}

TEST(PlatformText, LossyFormsReplaceOnlyTheBadCharacter) {
    EXPECT_EQ(Utf8ToCp932Lossy("a\xF0\x9F\x98\x80"
                               "b"),
              "a?b");
    EXPECT_EQ(Utf8ToCp932Lossy("a\xFF"
                               "b"),
              "a?b");
    EXPECT_EQ(Utf16ToCp932Lossy(u"x\U0001F600y"), "x?y");
    EXPECT_EQ(Cp932ToUtf8Lossy(std::string("a\x81", 2)), "a\xEF\xBF\xBD");
}

TEST(PlatformText, LeadBytes) {
    EXPECT_TRUE(IsLeadByte(0x83));
    EXPECT_TRUE(IsLeadByte(0xE0));
    EXPECT_FALSE(IsLeadByte(0x5C));
    EXPECT_FALSE(IsLeadByte(0xA0)); // half-width katakana stand alone
}
