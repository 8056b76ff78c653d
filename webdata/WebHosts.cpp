// CWebHosts: Ranzel.conf read once per reader, values checked before use.
#include "webdata/WebHosts.h"

#include "core/UserFolders.h"

String CWebHosts::ConfigPath() {
    return GetDatabaseToolFolder() + "/Ranzel.conf";
}

CWebHosts::CWebHosts(const String& path) {
    m_values.LoadFile(path, false);
}

bool CWebHosts::IsPlainHost(const String& text) {
    std::string_view host(text);
    std::string_view port;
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
        const size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            if (port.empty()) return false;
            host = host.substr(0, colon);
        }
        if (host.empty() || host.front() == '.' || host.front() == '-') return false;
        for (char c : host)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '.'))
                return false;
        if (port.empty()) return true;
    }
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int number = LeadingInt(port);
    return number >= 1 && number <= 65535;
}

String CWebHosts::Get(const char* key, const char* defaultHost) const {
    const CVariant value = m_values.Get(key);
    if (value.IsNull()) return defaultHost;
    String text = value.ToString();
    return text.empty() || IsPlainHost(text) ? text : String(defaultHost);
}

String CWebHosts::GetCAFile() const {
    const CVariant value = m_values.Get(kCAFile);
    return value.IsNull() ? String() : value.ToString();
}
