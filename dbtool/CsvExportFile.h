// CCsvExportFile: the rows of a CSV export, built before the user chooses the
// file: held in memory up to a limit, the rest in an unnamed temporary file,
// so an export of any size asks for its file only once every row is read.
#pragma once

#include <cstddef>
#include <cstdio>

#include "core/CsvTable.h"
#include "core/String.h"

class CCsvExportFile {
public:
    static constexpr size_t kHeldText = 64 << 20;

    explicit CCsvExportFile(size_t heldText = kHeldText) : m_heldText(heldText) {}
    ~CCsvExportFile();
    CCsvExportFile(const CCsvExportFile&) = delete;
    CCsvExportFile& operator=(const CCsvExportFile&) = delete;

    void Add(const CCsvTable::Row& row);
    // Writes every row added to the file at path, replacing it atomically;
    // false, with any old file unchanged, when that fails.
    bool Write(const String& path);

private:
    size_t m_heldText;
    String m_text;
    FILE* m_spilled = nullptr;
    bool m_ok = true;
};
