// CCsvLine: one CSV line split into fields, the one splitter behind
// CCsvTable::Parse and the readers that stream a file line by line.
#pragma once

#include "core/Date.h"
#include "core/String.h"

#include <string_view>
#include <vector>

class CCsvLine {
public:
    // Splits the line that starts at p (before end) and returns the position
    // after its line end (CR, LF or CR LF), or end. A line end always ends the
    // line, also inside quotes, so the lines of a text are its rows.
    const char* Parse(const char* p, const char* end);

    size_t size() const { return m_count; }
    // A field's text, unquoted: valid until the next Parse.
    std::string_view operator[](size_t i) const;

    // A field as the CVariant of its text reads it: the text "(null)" is
    // null, which reads as 0 or as no date.
    double Number(size_t i) const;
    int Int(size_t i) const;
    // False when the field holds no date.
    bool Date(size_t i, CDate& date) const;

private:
    void Add(const char* data, size_t size, size_t offset);

    // A quoted field's text is kept unquoted in m_quoted, from offset.
    struct Cell {
        const char* data; // null for a quoted field
        size_t size;
        size_t offset;
    };
    // Kept between lines, so a line's cells are stored without growing it.
    std::vector<Cell> m_cells;
    size_t m_count = 0;
    String m_quoted;
};
