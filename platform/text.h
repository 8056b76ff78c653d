// Encoding conversions at the edges of the system: CP932 inside, UTF-8 and
// UTF-16 outside. Nothing else in the tree calls iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// Strict conversions: std::nullopt when the input holds a byte sequence that
// has no form in the target encoding.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932);
std::optional<std::string> Utf16ToCp932(std::u16string_view utf16);

// Lenient conversions for outside text (web pages): a character without a
// CP932 form, or a malformed sequence, becomes the code page's default '?'.
std::string Utf8ToCp932Lossy(std::string_view utf8);
std::string Utf16ToCp932Lossy(std::u16string_view utf16);

// For display: invalid CP932 bytes become U+FFFD rather than losing the text.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// True for a byte that opens a two-byte CP932 character.
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace platform::text
