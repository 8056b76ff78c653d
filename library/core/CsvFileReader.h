// CCsvFileReader: a CSV file read line by line through one bounded buffer, so
// a file of any length needs the memory of its longest lines only.
#pragma once

#include "core/CsvLine.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CCsvFileReader {
public:
    CCsvFileReader() = default;
    CCsvFileReader(const CCsvFileReader&) = delete;
    CCsvFileReader& operator=(const CCsvFileReader&) = delete;
    ~CCsvFileReader();

    bool Open(const std::string& path);
    // Reads from the line that starts at offset up to the line that starts
    // at end or later (-1: the end of the file).
    void Rewind(int64_t offset = 0, int64_t end = -1);
    // The next line; false at the end of the range, or when a read failed.
    bool Next(CCsvLine& line);
    // Where the line last read starts, and where the next one starts.
    int64_t LineOffset() const { return m_lineOffset; }
    int64_t NextOffset() const { return m_start + static_cast<int64_t>(m_pos); }
    bool Failed() const { return m_failed; }
    bool IsOpen() const { return m_file != nullptr; }

private:
    // Moves the unread bytes to the front and reads more; false when no
    // complete line is left.
    bool Fill();

    static constexpr size_t kChunk = 1 << 20;

    FILE* m_file = nullptr;
    std::string m_buffer;
    int64_t m_start = 0;  // file offset of m_buffer[0]
    size_t m_pos = 0;     // next line in m_buffer
    size_t m_lines = 0;   // end of the complete lines in m_buffer
    int64_t m_end = -1;   // no line from here on
    bool m_atEof = false; // m_buffer reaches the end of the file
    bool m_failed = false;
    int64_t m_lineOffset = 0;
};
