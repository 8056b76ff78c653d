// Rewrite of a brand's margin file.
#include "dbtool/MarginSaverFile.h"

#include "core/Margin.h"
#include "platform/fs.h"

CMarginSaverFile::CMarginSaverFile(const String& folder, const String& code)
    : m_folder(folder), m_code(code) {}

int CMarginSaverFile::Save(const CMargin& margin) {
    String path;
    if (!MarginFilePath(m_folder, m_code, path)) return -1;
    std::string content;
    content.reserve(margin.size() * kMarginRecordSize);
    for (const CMarginRecord& entry : margin)
        AppendMarginRecord(content, entry);
    return platform::fs::WriteFileAtomic(path, content, m_held) ? 0 : -1;
}
