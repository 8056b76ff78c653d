// CCsvTable: a table of CVariant cells read from and written to a CSV file.
// Its keyed operations take the first cell of a row as the row's key.
#pragma once

#include "core/Variant.h"

#include <string>
#include <string_view>
#include <vector>

class CCsvTable {
public:
    using Row = std::vector<CVariant>;

    // Replaces the rows by the file's; false, with no rows and the stored
    // path unchanged, when the file cannot be read.
    bool Load(const std::string& path);
    // A given path becomes the stored path, also when the write then fails;
    // null writes to the stored path. A failed write keeps the old file.
    bool Save(const char* path = nullptr);
    // Deletes the file at the stored path; the path stays stored.
    bool DeleteFile();

    // Parses CSV text: the reading half of Load.
    void Parse(std::string_view data);
    // The CSV text of the rows, CR LF after each: the writing half of Save.
    String Format() const;
    // One row's line as Format writes it, for writers that stream rows.
    static void AppendRow(String& out, const Row& row);

    // Keys match by CVariant::Equal, so a null key or null first cell never does.
    void AddHeader(const CVariant& value);
    bool AddRow(const CVariant& key, int count);
    bool CopyRow(const CVariant& newKey, const CVariant& key);
    // Also drops the rows without cells and those whose first cell is null.
    void DeleteRows(const CVariant& key);
    // Rows too short for the column are passed over, even when their key matches.
    CVariant GetCell(const CVariant& key, int column) const;
    bool SetCell(const CVariant& key, int column, const CVariant& value);
    bool HasRow(const CVariant& key) const;
    // The index of the value in the first row (a header lookup), or -1.
    int FindColumn(const CVariant& value) const;
    // 0 without rows, the common row length, or -1 when lengths differ.
    int GetColumnCount() const;

    std::vector<Row>& GetRows() { return m_rows; }
    const std::vector<Row>& GetRows() const { return m_rows; }
    const String& GetPath() const { return m_path; }

private:
    // The index of the first row with more than column cells whose first cell
    // matches the key, or -1.
    int FindRow(const CVariant& key, int column) const;

    std::vector<Row> m_rows;
    String m_path;
};
