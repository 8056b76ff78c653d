// A browser pane's addresses: the brand code put into the configured
// pattern, the schemes that may load, and the pending navigation of a
// hidden pane.
#include "app/BrowserNavigation.h"

#include "core/TextUtil.h"
#include "platform/text.h"

namespace {

// Not std::isalnum: gtk sets the user's locale, where more bytes may count.
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

String PercentEncode(std::string_view cp932) {
    static const char kHex[] = "0123456789ABCDEF";
    String out;
    // Bytes, not characters: every byte outside the unreserved set is
    // escaped, so the split of a multi-byte character does not matter.
    for (unsigned char c : platform::text::Cp932ToUtf8Lossy(cp932)) {
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(text[i]) != prefix[i]) return false;
    return true;
}

} // namespace

String BuildBrowserAddress(std::string_view pattern, std::string_view code) {
    return ReplaceAll(pattern, "%d", PercentEncode(code));
}

bool IsLoadableAddress(std::string_view address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
           StartsWithNoCase(address, "about:");
}

std::optional<String> CBrowserNavigation::ChangeBrand(const String& code, bool visible,
                                                      const CVariantMap& section) {
    if (code == m_brand) return std::nullopt;
    if (visible) return Navigate(code, section);
    m_brand = code;
    m_pending = true;
    return std::nullopt;
}

std::optional<String> CBrowserNavigation::Show(const CVariantMap& section) {
    if (!m_pending) return std::nullopt;
    return Navigate(m_brand, section);
}

std::optional<String> CBrowserNavigation::Navigate(const String& code, const CVariantMap& section) {
    const String pattern = section.Get(FormatText("SITE_URL%d", m_tab), "about:blank").ToString();
    String address = BuildBrowserAddress(pattern, code);
    if (address == m_lastAddress) return std::nullopt;
    m_brand = code;
    m_pending = false;
    m_lastAddress = address;
    if (!IsLoadableAddress(address)) return String("about:blank");
    return address;
}
