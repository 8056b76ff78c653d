// The hosts of the outside sites: optional keys of "Ranzel.conf" in the
// database tool's per-user folder, each falling back to its default when
// absent; a key set to nothing leaves its site out, and one set to what is
// no host is refused by name, never passed over for the default.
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

    // The value under the key as written: a host with an optional ":port",
    // and a user name and password before an "@" as in a URL; empty when
    // the key is there with nothing after its "=" (the site left out); the
    // default when the key is absent. A value that is no host (a scheme, a
    // path) comes back as it is, for its site to refuse (IsHost).
    String Get(const char* key, const char* defaultHost) const;
    String GetArchiveHost() const { return Get(kArchiveHost, kDefaultArchiveHost); }
    // Certificates to trust for https in place of the system's; empty when unset.
    String GetCAFile() const;

    // "[user[:password]@]host[:port]", the user name and password in a
    // URL's characters (percent-escaped where they hold others).
    static bool IsHost(const String& text);

private:
    CVariantMap m_values;
};
