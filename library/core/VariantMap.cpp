// CVariantMap and its key=value file format (the user and standard style files).
#include "core/VariantMap.h"

#include "core/TextLines.h"
#include "platform/fs.h"

CVariantMap::CVariantMap(const char* key, CVariant value) {
    // A null key is stored under the empty key, so this constructor always makes a map of exactly
    // one entry.
    Set(key ? key : "", value);
}

CVariant CVariantMap::Get(std::string_view key, const CVariant& defaultValue) const {
    // The transparent std::less<> lets find take the string_view as it is, without building a
    // String for each lookup.
    auto it = find(key);
    return it == end() ? defaultValue : it->second;
}

void CVariantMap::Set(std::string_view key, const CVariant& value) {
    auto it = find(key);
    // operator[] would need a String key, so a String is built only when the key is new.
    if (it == end())
        emplace(String(key), value);
    else
        it->second = value;
}

bool CVariantMap::LoadFile(const std::string& path, bool merge) {
    std::string data;
    if (!platform::fs::ReadFile(path, data)) return false;
    // The map is cleared only after the read has succeeded, so a failed read leaves it as it was.
    if (!merge) clear();
    String key, value;
    // Lines that SplitKeyValue rejects are skipped, and a key that appears twice keeps the value
    // of its last line. With merge, keys that are not in the file keep their old values.
    ForEachLinePiece(data, [&](const String& line) {
        // Values read back are texts (or null), never numbers.
        if (SplitKeyValue(line, key, value)) (*this)[key].SetText(value);
    });
    return true;
}

bool CVariantMap::SaveFile(const std::string& path) const {
    String out;
    for (const auto& [key, value] : *this)
        AppendKeyValueLine(out, key, value.ToString());
    return platform::fs::WriteFileAtomic(path, out);
}
