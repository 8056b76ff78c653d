// CWebHosts: Ranzel.conf read once per reader, and what a host value may be.
#include "webdata/WebHosts.h"

#include "core/UserFolders.h"

String CWebHosts::ConfigPath() {
    return GetDatabaseToolFolder() + "/Ranzel.conf";
}

CWebHosts::CWebHosts(const String& path) {
    // The result of the load is not checked, so a file that does not load simply means every Get
    // falls back to its default.
    m_values.LoadFile(path, false);
}

namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A URL's user name or password: unreserved characters, sub-delimiters and
// percent escapes; the password may hold ":" as well.
bool IsUserInfo(std::string_view text, bool password) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A '%' needs two hex digits after it, which the loop then skips; so "%4G" or a
            // trailing "%4" fails.
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!IsAsciiAlnum(c) &&
                   std::string_view("-._~!$&'()*+,;=").find(c) == std::string_view::npos &&
                   !(password && c == ':')) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CWebHosts::IsHost(const String& text) {
    std::string_view host(text);
    // The part before the first '@' splits at its first ':'; the name must not be empty, and later
    // colons belong to the password, e.g. "me:a:b@h" gives name "me" and password "a:b".
    if (const size_t at = host.find('@'); at != std::string_view::npos) {
        const std::string_view user = host.substr(0, at);
        const size_t colon = user.find(':');
        if (user.substr(0, colon).empty() || !IsUserInfo(user.substr(0, colon), false) ||
            (colon != std::string_view::npos && !IsUserInfo(user.substr(colon + 1), true)))
            return false;
        host.remove_prefix(at + 1);
    }
    std::string_view port;
    // A bracketed literal may hold only hex digits, ':' and '.', e.g. "[::1]:8080"; "[]" fails,
    // and only a ':' may follow the closing bracket.
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        if (host.substr(1, close - 1).find_first_not_of("0123456789abcdefABCDEF:.") !=
            std::string_view::npos)
            return false;
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty())
            port = rest.substr(1);
        else if (rest.empty())
            return true;
    } else {
        // An unbracketed host splits at its first ':', so a second colon lands in the port and
        // fails the digit check; "host:" with nothing after fails at once.
        const size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            if (port.empty()) return false;
            host = host.substr(0, colon);
        }
        if (host.empty() || host.front() == '.' || host.front() == '-') return false;
        for (char c : host)
            if (!IsAsciiAlnum(c) && c != '-' && c != '.') return false;
        if (port.empty()) return true;
    }
    // At most five digits, then 1 to 65535: "0" and "70000" both fail.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int number = LeadingInt(port);
    return number >= 1 && number <= 65535;
}

String CWebHosts::Get(const char* key, const char* defaultHost) const {
    const CVariant value = m_values.Get(key);
    return value.IsNull() ? String(defaultHost) : value.ToString();
}

String CWebHosts::GetCAFile() const {
    const CVariant value = m_values.Get(kCAFile);
    return value.IsNull() ? String() : value.ToString();
}
