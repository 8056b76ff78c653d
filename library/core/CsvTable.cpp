// CCsvTable: the CSV reader (one pass over the file in memory), the writer and
// the keyed row operations.
#include "core/CsvTable.h"

#include "core/TextLines.h"
#include "core/TextUtil.h"
#include "platform/fs.h"

#include <array>

namespace {

// Characters that end a run of field text: a plain field stops at the comma
// and the line ends, a quoted one at the quote mark and the line ends.
using StopTable = std::array<bool, 256>;

constexpr StopTable MakeStops(std::string_view stops) {
    StopTable table{};
    for (char c : stops)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr StopTable kPlainStops = MakeStops(",\r\n");
constexpr StopTable kQuotedStops = MakeStops("\"\r\n");
constexpr StopTable kAfterQuoteStops = MakeStops("\",\r\n");

const char* Skip(const char* p, const char* end, const StopTable& stops) {
    while (p != end && !stops[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

CVariant EmptyText() {
    return CVariant().SetText("");
}

// Reads a quoted field whose opening quote p stands on. A line end inside
// ends the field and is left for the row; text after the closing quote is
// dropped up to the next quote mark, which reopens the field.
const char* ReadQuoted(const char* p, const char* end, String& field) {
    field.clear();
    ++p;
    for (;;) {
        const char* q = Skip(p, end, kQuotedStops);
        field.append(p, q);
        p = q;
        if (p == end || *p != '"') return p;
        p = Skip(p + 1, end, kAfterQuoteStops);
        if (p == end || *p != '"') return p;
        field += '"';
        ++p;
    }
}

// A row whose only cell is the empty text is written as "" (an empty line
// would read back as a row without cells and drop the row).
void AppendCell(String& out, const CVariant& cell, bool onlyCell) {
    String text = SingleLine(cell.ToString());
    if (text.empty() && onlyCell) {
        out += "\"\"";
    } else if (text.find_first_of(",\"") == String::npos) {
        out += text;
    } else {
        out += '"';
        out += ReplaceAll(text, "\"", "\"\"");
        out += '"';
    }
}

} // namespace

bool CCsvTable::Load(const std::string& path) {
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
    enum class State { RowStart, AfterField, AfterComma } state = State::RowStart;
    Row row;
    String field;
    for (;;) {
        if (p == end) {
            if (state == State::AfterComma) row.push_back(EmptyText());
            if (!row.empty()) m_rows.push_back(std::move(row));
            return;
        }
        char c = *p;
        if (c == '\r' || c == '\n') {
            ++p;
            if (c == '\r' && p != end && *p == '\n') ++p;
            if (state == State::AfterComma) row.push_back(EmptyText());
            size_t width = row.size();
            m_rows.push_back(std::move(row));
            row.clear();
            row.reserve(width);
            state = State::RowStart;
        } else if (c == ',') {
            ++p;
            if (state != State::AfterField) row.push_back(EmptyText());
            state = State::AfterComma;
        } else {
            // After a field only a comma, a line end or the end of the data can follow.
            row.emplace_back();
            if (c == '"') {
                p = ReadQuoted(p, end, field);
                row.back().SetText(field);
            } else {
                const char* q = Skip(p, end, kPlainStops);
                row.back().SetText(std::string_view(p, static_cast<size_t>(q - p)));
                p = q;
            }
            state = State::AfterField;
        }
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
    out += "\r\n";
}

void CCsvTable::AddHeader(const CVariant& value) {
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
        if (row.size() > static_cast<size_t>(column) && row.front().Equal(key).IsTrue())
            return static_cast<int>(i);
    }
    return -1;
}

bool CCsvTable::CopyRow(const CVariant& newKey, const CVariant& key) {
    int index = FindRow(key, 0);
    if (index < 0) return false;
    Row copy = m_rows[index];
    copy.front() = newKey;
    m_rows.push_back(std::move(copy));
    return true;
}

void CCsvTable::DeleteRows(const CVariant& key) {
    std::erase_if(
        m_rows, [&](const Row& row) { return row.empty() || !row.front().NotEqual(key).IsTrue(); });
}

CVariant CCsvTable::GetCell(const CVariant& key, int column) const {
    int index = FindRow(key, column);
    return index < 0 ? CVariant() : m_rows[index][column];
}

bool CCsvTable::SetCell(const CVariant& key, int column, const CVariant& value) {
    int index = FindRow(key, column);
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
    for (const Row& row : m_rows)
        if (row.size() != width) return -1;
    return static_cast<int>(width);
}
