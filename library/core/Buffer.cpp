// The in-memory character buffer; cursors are byte positions, so they stay
// valid when the array is reallocated.
#include "core/Buffer.h"

#include "platform/fs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
struct StringCursor : CBufferCursor {
    size_t pos = 0;
};

size_t& Pos(CBufferCursor* cursor) {
    return static_cast<StringCursor*>(cursor)->pos;
}
} // namespace

CBufferString::CBufferString() {
    Allocate(kInitialCapacity);
}

CBufferString::CBufferString(const char* text) {
    Allocate(kInitialCapacity);
    SetText(text);
}

CBufferString::CBufferString(const CBufferString& other) : CBuffer() {
    Allocate(other.m_capacity);
    std::memcpy(m_data.get(), other.m_data.get(), other.m_length + 1);
    m_length = other.m_length;
}

CBufferString& CBufferString::operator=(const CBufferString& other) {
    if (this != &other) {
        Allocate(other.m_capacity);
        std::memcpy(m_data.get(), other.m_data.get(), other.m_length + 1);
        m_length = other.m_length;
    }
    return *this;
}

// Left uninitialised past the zero: nothing reads beyond the text's length.
void CBufferString::Allocate(int32_t capacity) {
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (!data) throw std::bad_alloc();
    m_data.reset(data);
    m_capacity = capacity;
    m_data.get()[0] = 0;
    m_length = 0;
}

void CBufferString::SetText(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    while (length + 1 > static_cast<size_t>(m_capacity)) {
        if (!Grow()) return;
    }
    std::memcpy(m_data.get(), text ? text : "", length + 1);
    m_length = length;
}

bool CBufferString::SaveToFile(const String& path) const {
    return platform::fs::WriteFileAtomic(path, std::string_view(m_data.get(), m_length));
}

bool CBufferString::Grow() {
    if (m_capacity > INT32_MAX / 2) return false;
    // realloc keeps the whole array: a write in progress has bytes beyond the text's length.
    char* data =
        static_cast<char*>(std::realloc(m_data.get(), static_cast<size_t>(m_capacity) * 2));
    if (!data) return false;
    (void)m_data.release();
    m_data.reset(data);
    m_capacity *= 2;
    return true;
}

CBufferCursor* CBufferString::OpenRead() {
    return new StringCursor;
}

CBufferCursor* CBufferString::OpenWrite() {
    m_data.get()[0] = 0;
    m_length = 0;
    return new StringCursor;
}

void CBufferString::Close(CBufferCursor* cursor) {
    delete cursor;
}

bool CBufferString::Write(CBufferCursor* cursor, const char* bytes, size_t count) {
    size_t& pos = Pos(cursor);
    // A write cursor left past a text that another writer shortened
    // continues at the end, so the text never holds unwritten bytes.
    if (pos > m_length) pos = m_length;
    // Room for the bytes and the terminating zero, grown once up front.
    while (static_cast<size_t>(m_capacity) - 1 - pos < count && Grow()) {
    }
    const size_t n = std::min(count, static_cast<size_t>(m_capacity) - 1 - pos);
    char* at = m_data.get() + pos;
    if (n) std::memcpy(at, bytes, n);
    // Zero bytes are stored as '.', so the text stays one zero-terminated string.
    for (char* zero = at; (zero = static_cast<char*>(std::memchr(zero, 0, n - (zero - at))));)
        *zero++ = '.';
    // The written bytes end the text; the cursor stays on the zero after them.
    pos += n;
    m_data.get()[pos] = 0;
    m_length = pos;
    return n == count;
}

int CBufferString::GetChar(CBufferCursor* cursor) {
    size_t& pos = Pos(cursor);
    if (pos >= m_length) return -1;
    return static_cast<signed char>(m_data.get()[pos++]);
}

bool CBufferString::ReadLine(CBufferCursor* cursor, String& line) {
    line.clear();
    size_t& pos = Pos(cursor);
    if (pos >= m_length) return false;
    size_t start = pos;
    const char* data = m_data.get();
    while (pos < m_length && data[pos] != '\r' && data[pos] != '\n')
        ++pos;
    line.assign(m_data.get() + start, pos - start);
    if (pos < m_length) ++pos; // the line end is consumed, not stored
    return true;
}

bool CBufferString::IsEnd(CBufferCursor* cursor) {
    return Pos(cursor) >= m_length;
}

void CBufferString::Unget(CBufferCursor* cursor) {
    size_t& pos = Pos(cursor);
    if (pos > 0) --pos;
}
