// CCsvFileReader: reads a chunk at a time and hands out only lines whose line
// end has been read, so a line never straddles two chunks.
#include "core/CsvFileReader.h"

#include "platform/fs.h"

#include <algorithm>

CCsvFileReader::~CCsvFileReader() {
    if (m_file) std::fclose(m_file);
}

bool CCsvFileReader::Open(const std::string& path) {
    if (m_file) std::fclose(m_file);
    m_file = platform::fs::Open(path, "rb");
    Rewind();
    return m_file != nullptr;
}

void CCsvFileReader::Rewind(int64_t offset, int64_t end) {
    m_buffer.clear();
    m_start = offset;
    m_pos = m_lines = 0;
    m_end = end;
    m_atEof = false;
    m_failed = false;
}

bool CCsvFileReader::Fill() {
    m_buffer.erase(0, m_pos);
    m_start += static_cast<int64_t>(m_pos);
    m_pos = m_lines = 0;
    while (!m_atEof && !m_failed) {
        const size_t have = m_buffer.size();
        const int64_t at = m_start + static_cast<int64_t>(have);
        // A line longer than the buffer makes it grow; a range is read no
        // further than its end, where its last line ends.
        size_t want = std::max(kChunk, have);
        if (m_end >= 0) want = static_cast<size_t>(std::clamp<int64_t>(m_end - at, 0, want));
        m_buffer.resize(have + want);
        const int64_t read =
            want == 0 ? 0 : platform::fs::ReadAt(m_file, at, m_buffer.data() + have, want);
        m_failed = read < 0;
        m_buffer.resize(have + static_cast<size_t>(std::max<int64_t>(read, 0)));
        m_atEof = read == 0;
        // The lines end at the last line end; a CR at the very end may have
        // its LF still unread, so it waits for the next read.
        size_t last = m_buffer.size();
        if (!m_atEof && last > 0 && m_buffer[last - 1] == '\r') --last;
        while (last > have && m_buffer[last - 1] != '\n' && m_buffer[last - 1] != '\r')
            --last;
        if (last > have || (m_atEof && !m_buffer.empty())) {
            m_lines = m_atEof ? m_buffer.size() : last;
            return m_lines > 0;
        }
    }
    return false;
}

bool CCsvFileReader::Next(CCsvLine& line) {
    if (!m_file || m_failed) return false;
    if (m_pos == m_lines && !Fill()) return false;
    m_lineOffset = m_start + static_cast<int64_t>(m_pos);
    if (m_end >= 0 && m_lineOffset >= m_end) return false;
    const char* begin = m_buffer.data();
    m_pos = static_cast<size_t>(line.Parse(begin + m_pos, begin + m_lines) - begin);
    return true;
}
