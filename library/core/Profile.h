// CProfile: an ini-style file of "[name]" sections of key=value lines, kept
// beside the settings document for files in that older form.
#pragma once

#include "core/VariantMap.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class CProfile {
public:
    virtual ~CProfile() = default;

    static CProfile& GetInstance();

    // Created empty when absent.
    CVariantMap& GetSection(std::string_view name);

    // Reads the file into the sections (emptied first when clear is set); a
    // section read replaces a stored one of its name. False when unreadable.
    bool Load(const std::string& path, bool clear);
    // Writes to the path, or to the stored path when null; a given path is not stored.
    bool Save(const char* path = nullptr) const;

    const std::map<String, CVariantMap, std::less<>>& GetSections() const { return m_sections; }
    const String& GetPath() const { return m_path; }

private:
    std::map<String, CVariantMap, std::less<>> m_sections;
    String m_path;
};
