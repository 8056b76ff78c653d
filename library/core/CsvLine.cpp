// CCsvLine: the CSV field rules (plain and quoted fields, line ends) and the
// field conversions that match a CVariant holding the field's text.
#include "core/CsvLine.h"

#include "core/CharSet.h"

namespace {

// Characters that end a run of field text: a plain field stops at the comma
// and the line ends, a quoted one at the quote mark and the line ends.
constexpr CharSet kPlainStops = MakeCharSet(",\r\n");
constexpr CharSet kQuotedStops = MakeCharSet("\"\r\n");
constexpr CharSet kAfterQuoteStops = MakeCharSet("\",\r\n");

constexpr std::string_view kNull = "(null)";

const char* Skip(const char* p, const char* end, const CharSet& stops) {
    while (p != end && !InCharSet(stops, *p))
        ++p;
    return p;
}

// Reads a quoted field whose opening quote p stands on, appending its text.
// A line end inside ends the field and is left for the line; text after the
// closing quote is dropped up to the next quote mark, which reopens the field.
const char* ReadQuoted(const char* p, const char* end, String& field) {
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

} // namespace

void CCsvLine::Add(const char* data, size_t size, size_t offset) {
    if (m_count == m_cells.size()) m_cells.resize(m_count * 2 + 8);
    m_cells[m_count++] = {data, size, offset};
}

const char* CCsvLine::Parse(const char* p, const char* end) {
    m_count = 0;
    m_quoted.clear();
    enum class State { LineStart, AfterField, AfterComma } state = State::LineStart;
    for (;;) {
        if (p == end) {
            if (state == State::AfterComma) Add("", 0, 0);
            return p;
        }
        const char c = *p;
        if (c == '\r' || c == '\n') {
            ++p;
            if (c == '\r' && p != end && *p == '\n') ++p;
            if (state == State::AfterComma) Add("", 0, 0);
            return p;
        }
        if (c == ',') {
            ++p;
            if (state != State::AfterField) Add("", 0, 0);
            state = State::AfterComma;
            continue;
        }
        // After a field only a comma, a line end or the end of the data can follow.
        if (c == '"') {
            const size_t offset = m_quoted.size();
            p = ReadQuoted(p, end, m_quoted);
            Add(nullptr, m_quoted.size() - offset, offset);
        } else {
            const char* q = Skip(p, end, kPlainStops);
            Add(p, static_cast<size_t>(q - p), 0);
            p = q;
        }
        state = State::AfterField;
    }
}

std::string_view CCsvLine::operator[](size_t i) const {
    const Cell& cell = m_cells[i];
    if (cell.data) return {cell.data, cell.size};
    return std::string_view(m_quoted).substr(cell.offset, cell.size);
}

double CCsvLine::Number(size_t i) const {
    const std::string_view text = (*this)[i];
    return text == kNull ? 0 : LeadingDouble(text);
}

int CCsvLine::Int(size_t i) const {
    const std::string_view text = (*this)[i];
    return text == kNull ? 0 : LeadingInt(text);
}

bool CCsvLine::Date(size_t i, CDate& date) const {
    date.Clear();
    const std::string_view text = (*this)[i];
    // Parsed as a C text, so up to a zero byte, as a stored text would be.
    if (text != kNull) date.Parse(String(text).c_str());
    return !date.IsEmpty();
}
