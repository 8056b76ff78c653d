// The writer of a brand's price file ("<code>.dat" in the daily folder), the
// database tool's store of record for daily prices.
#pragma once

#include "core/ChartLoader.h"
#include "core/String.h"

namespace platform::fs {
class AtomicWriter;
}

// Writes the series as unadjusted 24-byte records, one per date in date order
// (of bars of one date the last), leading bars without all four prices left
// out. The file is replaced through a temporary file in the same folder, so
// a failed save leaves the old file as it was.
class CChartSaverFile : public CChartSaver {
public:
    // An empty code makes the folder the whole path. In append mode only the
    // bars dated after the file's last record are added.
    CChartSaverFile(const String& folder, const String& code, bool append);

    // 0 written, or nothing to append; -1 the code is unsafe in a file name,
    // the path is too long or the file cannot be written; -3 (append mode)
    // the file cannot be read or does not hold whole records, so the last
    // stored date is unknown.
    int Save(const CChart& chart) override;
    // Leaves the written file flushed in the writer, for the caller to commit:
    // savers of several files can then work side by side.
    void HoldIn(platform::fs::AtomicWriter& writer) { m_held = &writer; }

private:
    String m_folder;
    String m_code;
    platform::fs::AtomicWriter* m_held = nullptr;
    bool m_append;
};
