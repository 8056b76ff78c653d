// Rewrite of a brand's margin file.
#include "dbtool/MarginSaverFile.h"

#include "dbtool/DatedSeries.h"
#include "core/Margin.h"
#include "platform/fs.h"

CMarginSaverFile::CMarginSaverFile(const String& folder, const String& code)
    : m_folder(folder), m_code(code) {}

int CMarginSaverFile::Save(const CMargin& margin) {
    String path;
    // A path that cannot be formed returns -1 before any file is touched.
    if (!MarginFilePath(m_folder, m_code, path)) return -1;
    const CMargin* entries = &margin;
    CMargin ordered;
    // Only a series with repeated dates is copied and reduced. A series with one entry per date is
    // written straight from the caller's object.
    if (!HoldsOnePerDate(margin)) {
        ordered = margin;
        KeepLastOfEachDate(ordered);
        entries = &ordered;
    }
    std::string content;
    content.reserve(entries->size() * kMarginRecordSize);
    for (const CMarginRecord& entry : *entries)
        AppendMarginRecord(content, entry);
    // m_held is handed over as HoldIn set it, null unless HoldIn was called.
    return platform::fs::WriteFileAtomic(path, content, m_held) ? 0 : -1;
}
