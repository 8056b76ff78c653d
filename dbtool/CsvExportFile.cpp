// CCsvExportFile: rows beyond the held text go to a temporary file, copied
// behind the target's own temporary file when the file is written.
#include "CsvExportFile.h"

#include "platform/fs.h"

CCsvExportFile::~CCsvExportFile() {
    if (m_spilled) std::fclose(m_spilled);
}

void CCsvExportFile::Add(const CCsvTable::Row& row) {
    CCsvTable::AppendRow(m_text, row);
    if (m_text.size() < m_heldText) return;
    if (!m_spilled) m_spilled = std::tmpfile();
    m_ok = m_ok && m_spilled &&
           std::fwrite(m_text.data(), 1, m_text.size(), m_spilled) == m_text.size();
    m_text.clear();
}

bool CCsvExportFile::Write(const String& path) {
    if (!m_ok) return false;
    if (!m_spilled) return platform::fs::WriteFileAtomic(path, m_text);
    platform::fs::AtomicWriter out;
    if (!out.Open(path) || std::fflush(m_spilled) != 0 || std::fseek(m_spilled, 0, SEEK_SET) != 0)
        return false;
    std::string chunk(1 << 20, '\0');
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), m_spilled)) > 0;)
        if (!out.Write(std::string_view(chunk.data(), n))) return false;
    return !std::ferror(m_spilled) && out.Write(m_text) && out.Commit();
}
