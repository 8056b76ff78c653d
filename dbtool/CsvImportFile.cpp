// CCsvImportFile: the import's checks in the order the whole-file reading
// gave them (a line of another length, then a missing header, then the first
// row without a date), made in one pass that keeps one line at a time.
#include "CsvImportFile.h"

#include <algorithm>

bool CCsvImportFile::Open(bool datedRows) {
    // Cleared first, so a cancel or failure never leaves the codes of an earlier file.
    m_codes.clear();
    m_path = m_host.ChooseCsvToOpen();
    if (m_path.empty()) return false;
    // Reset so that a stamp which cannot be taken never keeps an earlier file's value.
    m_stamp = platform::fs::FileStamp();
    platform::fs::GetFileStamp(m_path, m_stamp);
    CCsvFileReader reader;
    CCsvLine line;
    if (!reader.Open(m_path) || !reader.Next(line)) {
        // A file that opens but yields no first line counts as broken; one that cannot be opened
        // or fails while reading counts as unreadable.
        Say(reader.IsOpen() && !reader.Failed() ? "ファイル形式が壊れています"
                                                : "ファイルを読み込めませんでした");
        return false;
    }
    // The header line fixes the width every row must have, and the data rows begin at m_firstRow.
    m_width = line.size();
    m_firstRow = reader.NextOffset();
    m_columns.clear();
    for (const char* header : m_headers) {
        int column = -1;
        // Takes the leftmost match for each header; -1 means the header is missing.
        for (size_t i = 0; i < m_width && column < 0; ++i)
            if (line[i] == header) column = static_cast<int>(i);
        m_columns.push_back(column);
    }
    const bool allColumns = std::ranges::find(m_columns, -1) == m_columns.end();

    // A header line with no cells skips the loop and is reported as broken.
    bool sameWidth = m_width > 0;
    bool datesRead = true;
    String undated;
    const Cells cells(line, m_columns);
    auto last = m_codes.end();
    while (sameWidth && reader.Next(line)) {
        sameWidth = line.size() == m_width;
        // Reading goes on after a missing column or an undated row, so a line of another width
        // found later still takes precedence in the messages.
        if (!sameWidth || !allColumns || !datedRows || !datesRead) continue;
        const std::string_view code = cells.View(0);
        CDate date;
        // Only the first undated row's code is kept for the message.
        if (!cells.Date(1, date)) {
            datesRead = false;
            undated = String(code);
            continue;
        }
        // Consecutive rows of one code skip the map lookup. For rows A,A,B,A, code A gets first at
        // row 1, alone false at row 4, rows 3, and end after row 4.
        if (last == m_codes.end() || last->first != code) {
            last = m_codes.find(code);
            if (last == m_codes.end()) {
                last = m_codes.emplace(String(code), CodeRows()).first;
                last->second.first = reader.LineOffset();
            } else {
                last->second.alone = false;
            }
        }
        last->second.end = reader.NextOffset();
        ++last->second.rows;
    }
    // A file written while it was checked is not the one checked.
    if (reader.Failed() || !Unchanged()) {
        SayUnreadable();
    } else if (!sameWidth) {
        Say("ファイル形式が壊れています");
    } else if (!allColumns) {
        Say("ファイルに必要な列項目がありません");
    } else if (!datesRead) {
        Say(NotWritten(undated));
    } else {
        return true;
    }
    // Any failure leaves no codes behind.
    m_codes.clear();
    return false;
}

bool CCsvImportFile::ReadRows(int64_t first, int64_t end,
                              const std::function<bool(const Cells&)>& row) const {
    CCsvFileReader reader;
    CCsvLine line;
    if (!Unchanged() || !reader.Open(m_path)) return false;
    // Starting at m_firstRow or later, so first 0 never reads the header as a row.
    reader.Rewind(std::max(first, m_firstRow), end);
    const Cells cells(line, m_columns);
    // A line of another length: the file changed since it was checked.
    while (reader.Next(line)) {
        if (line.size() != m_width) return false;
        // When `row` returns false, reading stops and the call still succeeds.
        if (!row(cells)) return true;
    }
    // A read error, or a stamp that changed during the read, makes the whole call fail.
    return !reader.Failed() && Unchanged();
}

bool CCsvImportFile::Unchanged() const {
    platform::fs::FileStamp now;
    // A stamp that can no longer be read counts as changed.
    return platform::fs::GetFileStamp(m_path, now) && now == m_stamp;
}

void CCsvImportFile::SayUnreadable() {
    Say("ファイルを読み込めませんでした");
}

String CCsvImportFile::NotWritten(std::string_view code) {
    return FormatText("銘柄コード%sのデータをDBへ書き込みできませんでした", String(code).c_str());
}

void CCsvImportFile::Say(const String& text) {
    m_host.Message(text, m_caption, platform::ui::kButtonsOk, false);
}
