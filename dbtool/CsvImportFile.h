// CCsvImportFile: an import file of the CSV family, checked in one streaming
// pass before anything is written and then read again, so the memory an
// import needs does not grow with the file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>

#include "EditorHost.h"
#include "core/CsvFileReader.h"
#include "core/CsvLine.h"
#include "core/String.h"
#include "platform/fs.h"

class CCsvImportFile {
public:
    using Headers = std::span<const char* const>;

    // One row's cells, addressed by the index of their header.
    class Cells {
    public:
        Cells(const CCsvLine& line, const std::vector<int>& columns)
            : m_line(line), m_columns(columns) {}
        std::string_view View(int header) const { return m_line[Column(header)]; }
        String Text(int header) const { return String(View(header)); }
        double Number(int header) const { return m_line.Number(Column(header)); }
        int Int(int header) const { return m_line.Int(Column(header)); }
        bool Date(int header, CDate& date) const { return m_line.Date(Column(header), date); }

    private:
        size_t Column(int header) const { return static_cast<size_t>(m_columns[header]); }
        const CCsvLine& m_line;
        const std::vector<int>& m_columns;
    };

    // Where one code's rows lie: from the line of its first row to the end
    // of the line of its last.
    struct CodeRows {
        int64_t first = 0;
        int64_t end = 0;
        size_t rows = 0;
        bool alone = true; // no other code's row lies between them
    };

    // Header 0 is the code's column and, for dated rows, header 1 the date's.
    CCsvImportFile(IEditorHost& host, const String& caption, Headers headers)
        : m_host(host), m_caption(caption), m_headers(headers) {}

    // Chooses the file and checks every line; false after saying why
    // (silently when the user cancels). With dated rows every row's date
    // must read, and the rows of each code are noted.
    bool Open(bool datedRows);

    // The codes of dated rows in code-text order.
    const std::map<String, CodeRows, std::less<>>& Codes() const { return m_codes; }

    // The rows whose lines start in [first, end) (end -1: to the end of the
    // file), in file order, until `row` returns false. False when the file
    // can no longer be read as it was checked: its size or modification time
    // changed, or a line has another number of cells. Each call reads through
    // its own buffer, so calls may run side by side.
    bool ReadRows(int64_t first, int64_t end, const std::function<bool(const Cells&)>& row) const;
    // Says that ReadRows failed.
    void SayUnreadable();

    // The text of a row or file that could not be written.
    static String NotWritten(std::string_view code);

private:
    void Say(const String& text);
    // The file's size and modification time are still those of the check.
    bool Unchanged() const;

    IEditorHost& m_host;
    String m_caption;
    Headers m_headers;
    String m_path;
    platform::fs::FileStamp m_stamp;
    std::vector<int> m_columns;
    size_t m_width = 0;
    int64_t m_firstRow = 0;
    std::map<String, CodeRows, std::less<>> m_codes;
};
