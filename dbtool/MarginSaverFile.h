// The writer of a brand's margin file ("mg<code>.dat" in the margin folder),
// the database tool's store of record for weekly margin balances.
#pragma once

#include "core/ChartLoader.h"
#include "core/String.h"

namespace platform::fs {
class AtomicWriter;
}

// Writes the entries as 20-byte records, one per date in date order (of
// entries of one date the last), replacing the file through a temporary file
// in the same folder.
class CMarginSaverFile : public CMarginSaver {
public:
    // An empty code makes the folder the whole path.
    CMarginSaverFile(const String& folder, const String& code);

    // 0 written; -1 the code is unsafe in a file name, the path is too long
    // or the file cannot be written (the old file is then unchanged).
    int Save(const CMargin& margin) override;
    // Leaves the written file flushed in the writer, for the caller to commit:
    // savers of several files can then work side by side.
    void HoldIn(platform::fs::AtomicWriter& writer) { m_held = &writer; }

private:
    String m_folder;
    String m_code;
    platform::fs::AtomicWriter* m_held = nullptr;
};
