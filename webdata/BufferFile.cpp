// CBufferFile: each cursor is its own stdio stream over the file.
#include "webdata/BufferFile.h"

#include "platform/fs.h"

#include <cerrno>
#include <cstdio>

namespace {

struct FileCursor : CBufferCursor {
    explicit FileCursor(FILE* f) : file(f) {}
    // The cursor owns its stream, so Close, which deletes the cursor, also closes the file.
    ~FileCursor() override {
        if (file) std::fclose(file);
    }
    FILE* file;
};

FILE* FileOf(CBufferCursor* cursor) {
    // A cursor of another type gives null, so each method fails instead of misusing it.
    auto* c = dynamic_cast<FileCursor*>(cursor);
    return c ? c->file : nullptr;
}

} // namespace

CBufferFile::CBufferFile(const String& path) : m_path(path) {}

CBufferCursor* CBufferFile::OpenRead() {
    FILE* f = m_path.empty() ? nullptr : platform::fs::Open(m_path, "rb");
    return f ? new FileCursor(f) : nullptr;
}

CBufferCursor* CBufferFile::OpenWrite() {
    if (m_path.empty()) return nullptr;
    m_error = 0;
    // The first write uses CreateNew so an existing file is never overwritten; later writes
    // truncate the file this buffer made.
    FILE* f = m_created ? platform::fs::Open(m_path, "wb") : platform::fs::CreateNew(m_path);
    if (!f) {
        // Saved for GetError before any other call can change errno.
        m_error = errno;
        return nullptr;
    }
    m_created = true;
    return new FileCursor(f);
}

void CBufferFile::Close(CBufferCursor* cursor) {
    delete cursor;
}

bool CBufferFile::Write(CBufferCursor* cursor, const char* bytes, size_t count) {
    FILE* f = FileOf(cursor);
    // Flushed at once, so a full disk shows here rather than at close.
    if (f && std::fwrite(bytes, 1, count, f) == count && std::fflush(f) == 0) return true;
    // When the cursor is not a file cursor, m_error keeps its earlier value.
    if (f) m_error = errno;
    return false;
}

int CBufferFile::GetChar(CBufferCursor* cursor) {
    FILE* f = FileOf(cursor);
    return f ? std::fgetc(f) : -1;
}

bool CBufferFile::ReadLine(CBufferCursor*, String&) {
    return false;
}

bool CBufferFile::IsEnd(CBufferCursor* cursor) {
    FILE* f = FileOf(cursor);
    // feof is set only once a read has hit the end, so a fresh cursor on an empty file is not yet
    // at the end.
    return !f || std::feof(f);
}

void CBufferFile::Unget(CBufferCursor*) {}
