// CProfile: reading and writing the ini-style settings file.
#include "core/Profile.h"

#include "core/SettingsDocument.h"
#include "core/TextLines.h"
#include "platform/fs.h"

CProfile& CProfile::GetInstance() {
    static CProfile instance;
    return instance;
}

CVariantMap& CProfile::GetSection(std::string_view name) {
    auto it = m_sections.find(name);
    return it != m_sections.end() ? it->second : m_sections[String(name)];
}

bool CProfile::Load(const std::string& path, bool clear) {
    std::string data;
    if (!platform::fs::ReadFile(path, data)) return false;
    if (clear) m_sections.clear();
    String name, key, value;
    CVariantMap section;
    // Entries before the first header, or under "[]", have no section to go to.
    auto store = [&] {
        if (!name.empty()) m_sections[name] = std::move(section);
        section.clear();
    };
    ForEachLinePiece(data, [&](const String& line) {
        if (IsEnclosedIn(line, '[', ']', 2)) {
            store();
            name = line.substr(1, line.size() - 2);
        }
        // A header line that holds '=' is also an entry of its own section.
        if (SplitKeyValue(line, key, value)) section[key].SetText(value);
    });
    store();
    m_path = path;
    return true;
}

bool CProfile::Save(const char* path) const {
    String out;
    for (const auto& [name, section] : m_sections) {
        out += "\r\n[" + SingleLine(name) + "]\r\n";
        for (const auto& [key, value] : section)
            AppendKeyValueLine(out, key, value.ToString());
    }
    return platform::fs::WriteFileAtomic(path ? String(path) : m_path, out);
}
