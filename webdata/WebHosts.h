// The hosts of the outside sites: optional keys of "Ranzel.conf" in the
// database tool's per-user folder, each falling back to its default when
// absent; a key set to nothing leaves its site out.
#pragma once

#include "core/String.h"
#include "core/VariantMap.h"

class CWebHosts {
public:
    // Keys of Ranzel.conf read here.
    static constexpr const char* kArchiveHost = "ArchiveHost";
    static constexpr const char* kCAFile = "CAFile";
    static constexpr const char* kDefaultArchiveHost = "archive.nuvolo.jp";

    // "Ranzel.conf" in the database tool's folder.
    static String ConfigPath();
    // Reads the file; a missing or unreadable file leaves every key at its default.
    explicit CWebHosts(const String& path = ConfigPath());

    // The host (with an optional ":port") under the key; empty when the key
    // is there with nothing after its "=" (the site left out); the default
    // when the key is absent or its value is not a plain host: a value
    // carrying a user name, a password, a path or a scheme is not taken.
    String Get(const char* key, const char* defaultHost) const;
    String GetArchiveHost() const { return Get(kArchiveHost, kDefaultArchiveHost); }
    // Certificates to trust for https in place of the system's; empty when unset.
    String GetCAFile() const;

    static bool IsPlainHost(const String& text);

private:
    CVariantMap m_values;
};
