// CSettingsDocument: turning the CSV rows into sections and tables and back.
#include "core/SettingsDocument.h"

#include "platform/text.h"

bool IsEnclosedIn(std::string_view text, char open, char close, size_t minLength) {
    if (text.size() < minLength || text.size() < 2 || text.front() != open || text.back() != close)
        return false;
    size_t i = 0;
    // i steps one character at a time and lands on size-1 only when the last byte starts a
    // character of its own. For "[ab]", i runs 0, 1, 2, 3 and matches; with a lead byte at index
    // 2, i jumps from 2 to 4 and the test fails.
    while (i + 1 < text.size())
        i += platform::text::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    return i == text.size() - 1;
}

bool IsBlockHeader(std::string_view cell) {
    return IsEnclosedIn(cell, '[', ']', 3) || IsEnclosedIn(cell, '<', '>', 3);
}

CSettingsDocument& CSettingsDocument::Assign(const CSettingsDocument& other) {
    if (this != &other) *this = other;
    return *this;
}

CSettingsDocument& CSettingsDocument::GetInstance() {
    static CSettingsDocument instance;
    return instance;
}

CVariantMap& CSettingsDocument::GetSection(std::string_view name) {
    auto it = m_sections.find(name);
    // The view is looked up first, so a String key is built only when the section has to be
    // created.
    return it != m_sections.end() ? it->second : m_sections[String(name)];
}

CCsvTable& CSettingsDocument::GetList(std::string_view name) {
    auto it = m_tables.find(name);
    return it != m_tables.end() ? it->second : m_tables[String(name)];
}

void CSettingsDocument::RemoveList(std::string_view name) {
    if (auto it = m_tables.find(name); it != m_tables.end()) m_tables.erase(it);
}

bool CSettingsDocument::Load(const std::string& path) {
    m_sections.clear();
    m_tables.clear();
    // The base class parses the file into rows; the loop below regroups them into blocks, and the
    // rows themselves stay as read.
    if (!CCsvTable::Load(path)) return false;
    // Each block is built aside and stored whole at the next header, so a
    // name that occurs twice keeps only its later block.
    enum class Kind { None, Section, Table } kind = Kind::None;
    String name;
    CVariantMap section;
    CCsvTable table;
    // Rows before the first header have kind None and are stored nowhere. Clearing after the moves
    // gives the next block an empty start, whatever the moved-from objects hold.
    auto store = [&] {
        if (kind == Kind::Section) m_sections[name] = std::move(section);
        if (kind == Kind::Table) m_tables[name] = std::move(table);
        section.clear();
        table.GetRows().clear();
    };
    for (const Row& row : GetRows()) {
        // Blank rows, such as the separators Save writes, belong to no block.
        if (row.empty()) continue;
        String first = row.front().ToString();
        if (IsBlockHeader(first)) {
            const bool isSection = first.front() == '[';
            store();
            kind = isSection ? Kind::Section : Kind::Table;
            // Drops the brackets: "[Window]" gives the name "Window".
            name = first.substr(1, first.size() - 2);
        } else if (kind == Kind::Section && row.size() == 2) {
            section.Set(first, row[1]);
        } else if (kind == Kind::Table) {
            table.GetRows().push_back(row);
        }
    }
    store();
    return true;
}

bool CSettingsDocument::Save(const char* path) {
    std::vector<Row>& rows = GetRows();
    // The rows are rebuilt from the maps, so anything loaded into or edited directly in them is
    // replaced.
    rows.clear();
    // "[]" and "<>" are no headers: a block without a name would be read
    // back into the block before it, so it is not written.
    for (const auto& [name, section] : m_sections) {
        if (name.empty()) continue;
        rows.push_back({CVariant().SetText("[" + name + "]")});
        for (const auto& [key, value] : section)
            rows.push_back({CVariant().SetText(key), value});
        // An empty row ends each block; Load skips it.
        rows.emplace_back();
    }
    for (const auto& [name, table] : m_tables) {
        if (name.empty()) continue;
        rows.push_back({CVariant().SetText("<" + name + ">")});
        rows.insert(rows.end(), table.GetRows().begin(), table.GetRows().end());
        rows.emplace_back();
    }
    return CCsvTable::Save(path);
}
