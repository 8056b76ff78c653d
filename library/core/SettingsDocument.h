// CSettingsDocument: a CSV file of "[name]" key/value sections and "<name>"
// tables; the per-user settings, screening files and column specs are such files.
#pragma once

#include "core/CsvTable.h"
#include "core/VariantMap.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class CSettingsDocument : public CCsvTable {
public:
    CSettingsDocument() = default;
    CSettingsDocument(const CSettingsDocument& other) = default;
    CSettingsDocument& operator=(const CSettingsDocument& other) = default;
    // Copies rows, stored path, sections and tables.
    CSettingsDocument& Assign(const CSettingsDocument& other);

    static CSettingsDocument& GetInstance();

    // Created empty when absent. References stay valid until the next Load.
    CVariantMap& GetSection(std::string_view name);
    CCsvTable& GetList(std::string_view name);
    // The table goes, and is not written; its references with it.
    void RemoveList(std::string_view name);

    // Replaces the whole document by the file; false, leaving an empty
    // document with the stored path unchanged, when it cannot be read.
    bool Load(const std::string& path);
    // Writes sections (in name order) then tables; null means the stored path.
    bool Save(const char* path = nullptr);

    const std::map<String, CVariantMap, std::less<>>& GetSections() const { return m_sections; }
    const std::map<String, CCsvTable, std::less<>>& GetLists() const { return m_tables; }

private:
    std::map<String, CVariantMap, std::less<>> m_sections;
    std::map<String, CCsvTable, std::less<>> m_tables;
};

// True when the text is at least minLength bytes, starts with open and ends
// with close, that last byte being a character of its own and not the second
// byte of a double-byte character.
bool IsEnclosedIn(std::string_view text, char open, char close, size_t minLength);
// True when a row's first cell opens a "[section]" or "<table>" block.
bool IsBlockHeader(std::string_view cell);
