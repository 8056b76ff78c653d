// CVariantMap: key texts to CVariant values, in byte order of the keys. It is
// a settings section, the parameters of a bus message and a style file.
#pragma once

#include "core/Variant.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class CVariantMap : public std::map<String, CVariant, std::less<>> {
public:
    CVariantMap() = default;
    // The one-parameter maps of bus messages.
    CVariantMap(const char* key, CVariant value);

    // A copy of the value under the key, or of the default when it is absent.
    CVariant Get(std::string_view key, const CVariant& defaultValue = CVariant()) const;
    void Set(std::string_view key, const CVariant& value);

    // Reads a key=value file; without merge the file replaces the map. False,
    // with the map untouched, when the file cannot be read.
    bool LoadFile(const std::string& path, bool merge);
    // Writes one key=value line per entry; a failed write keeps the old file.
    bool SaveFile(const std::string& path) const;
};
