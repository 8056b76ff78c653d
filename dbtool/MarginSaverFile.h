// The writer of a brand's margin file ("mg<code>.dat" in the margin folder),
// the database tool's store of record for weekly margin balances.
#pragma once

#include "core/ChartLoader.h"
#include "core/String.h"

// Writes every entry in series order as a 20-byte record, replacing the file
// through a temporary file in the same folder.
class CMarginSaverFile : public CMarginSaver {
public:
    // An empty code makes the folder the whole path.
    CMarginSaverFile(const String& folder, const String& code);

    // 0 written; -1 the code is unsafe in a file name, the path is too long
    // or the file cannot be written (the old file is then unchanged).
    int Save(const CMargin& margin) override;

private:
    String m_folder;
    String m_code;
};
