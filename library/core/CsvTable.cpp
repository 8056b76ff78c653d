// CCsvTable: the CSV reader (the file in memory, split line by line), the
// writer and the keyed row operations.
#include "core/CsvTable.h"

#include "core/CsvLine.h"
#include "core/TextLines.h"
#include "core/TextUtil.h"
#include "platform/fs.h"

namespace {

// The filler AddRow puts after the key: a CVariant set to the empty text rather than left default.
CVariant EmptyText() {
    return CVariant().SetText("");
}

// A row whose only cell is the empty text is written as "" (an empty line
// would read back as a row without cells and drop the row).
void AppendCell(String& out, const CVariant& cell, bool onlyCell) {
    String text = cell.ToString();
    // One pass over the text, not one search per character (exports write
    // millions of cells).
    bool lineEnd = false;
    // Set for a comma or a quote mark only. A field that merely starts or ends with blanks is
    // written bare.
    bool quoted = false;
    for (char c : text) {
        lineEnd |= c == '\r' || c == '\n';
        quoted |= c == ',' || c == '"';
    }
    // CCsvLine ends a line at any CR or LF, even inside quotes, so a cell keeping one would read
    // back split over two rows.
    if (lineEnd) text = SingleLine(text);
    if (text.empty() && onlyCell) {
        out += "\"\"";
    } else if (!quoted) {
        // An empty cell in a longer row writes nothing: {x, ""} becomes "x," and Parse reads the
        // trailing comma back as a second, empty cell.
        out += text;
    } else {
        out += '"';
        // Quote marks are doubled, so a"b is written as "a""b", and ReadQuoted turns the "" back
        // into one quote mark.
        out += ReplaceAll(text, "\"", "\"\"");
        out += '"';
    }
}

} // namespace

bool CCsvTable::Load(const std::string& path) {
    // Rows are cleared before the read, so a failed read leaves the table empty.
    m_rows.clear();
    std::string data;
    if (!platform::fs::ReadFile(path, data)) return false;
    Parse(data);
    m_path = path;
    return true;
}

bool CCsvTable::Save(const char* path) {
    if (path) m_path = path;
    return !m_path.empty() && platform::fs::WriteFileAtomic(m_path, Format());
}

bool CCsvTable::DeleteFile() {
    return !m_path.empty() && platform::fs::Remove(m_path);
}

void CCsvTable::Parse(std::string_view data) {
    m_rows.clear();
    const char* p = data.data();
    const char* end = p + data.size();
    CCsvLine line;
    // An empty line still adds a row, one without cells. Text ending in CR LF adds no extra row,
    // since the loop stops at end.
    while (p != end) {
        p = line.Parse(p, end);
        Row& row = m_rows.emplace_back(line.size());
        for (size_t i = 0; i < line.size(); ++i)
            row[i].SetText(line[i]);
    }
}

String CCsvTable::Format() const {
    String out;
    for (const Row& row : m_rows)
        AppendRow(out, row);
    return out;
}

void CCsvTable::AppendRow(String& out, const Row& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out += ',';
        AppendCell(out, row[i], row.size() == 1);
    }
    // A row without cells writes a bare CR LF, which reads back as a row without cells.
    out += "\r\n";
}

void CCsvTable::AddHeader(const CVariant& value) {
    // Without rows, the first value creates the header row.
    if (m_rows.empty()) m_rows.emplace_back();
    m_rows.front().push_back(value);
}

bool CCsvTable::AddRow(const CVariant& key, int count) {
    Row row(1, key);
    for (int i = 1; i < count; ++i)
        row.push_back(EmptyText());
    m_rows.push_back(std::move(row));
    return true;
}

int CCsvTable::FindRow(const CVariant& key, int column) const {
    if (column < 0) return -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // The size test also makes front() valid, as column is at least 0 here.
        if (row.size() > static_cast<size_t>(column) && row.front().Equal(key).IsTrue())
            return static_cast<int>(i);
    }
    return -1;
}

bool CCsvTable::CopyRow(const CVariant& newKey, const CVariant& key) {
    int index = FindRow(key, 0);
    if (index < 0) return false;
    // Only the first matching row is copied, and the copy goes to the end of the table.
    Row copy = m_rows[index];
    copy.front() = newKey;
    m_rows.push_back(std::move(copy));
    return true;
}

void CCsvTable::DeleteRows(const CVariant& key) {
    // Removes every matching row, not just the first. row.empty() is tested first so that front()
    // is never called on an empty row.
    std::erase_if(
        m_rows, [&](const Row& row) { return row.empty() || !row.front().NotEqual(key).IsTrue(); });
}

CVariant CCsvTable::GetCell(const CVariant& key, int column) const {
    int index = FindRow(key, column);
    // A miss returns a default CVariant, which looks the same as a matching cell that holds one.
    return index < 0 ? CVariant() : m_rows[index][column];
}

bool CCsvTable::SetCell(const CVariant& key, int column, const CVariant& value) {
    int index = FindRow(key, column);
    // Only sets cells of existing rows; it never adds a row or widens one.
    if (index < 0) return false;
    m_rows[index][column] = value;
    return true;
}

bool CCsvTable::HasRow(const CVariant& key) const {
    return FindRow(key, 0) >= 0;
}

int CCsvTable::FindColumn(const CVariant& value) const {
    if (m_rows.empty()) return -1;
    const Row& header = m_rows.front();
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i].Equal(value).IsTrue()) return static_cast<int>(i);
    return -1;
}

int CCsvTable::GetColumnCount() const {
    if (m_rows.empty()) return 0;
    size_t width = m_rows.front().size();
    // Rows of 3, 3 and 2 cells give -1.
    for (const Row& row : m_rows)
        if (row.size() != width) return -1;
    return static_cast<int>(width);
}
