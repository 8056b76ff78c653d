// A CBuffer stored in a temporary file: downloads too large for memory, or
// meant for the unpacker, are written here and deleted with the buffer.
#pragma once

#include "core/Buffer.h"
#include "webdata/TempFile.h"

class CBufferFile : public CBuffer {
public:
    // An empty path takes a fresh temporary name; nothing is opened yet.
    explicit CBufferFile(const String& path = String());
    ~CBufferFile() override = default;

    const String& GetPath() const { return m_path; }
    // Why the last write cursor could not make or write the file (an errno
    // value); 0 when nothing failed.
    int GetError() const { return m_error; }

    CBufferCursor* OpenRead() override;
    // The first write cursor creates the file and never overwrites one that
    // is there already; later ones empty the file this buffer made.
    CBufferCursor* OpenWrite() override;
    void Close(CBufferCursor* cursor) override;
    bool Write(CBufferCursor* cursor, const char* bytes, size_t count) override;
    int GetChar(CBufferCursor* cursor) override;                 // 0 to 255, -1 at the end
    bool ReadLine(CBufferCursor* cursor, String& line) override; // not offered: false
    bool IsEnd(CBufferCursor* cursor) override;                  // once a read met the end
    void Unget(CBufferCursor* cursor) override;                  // does nothing

private:
    CTempFile m_path;
    bool m_created = false;
    int m_error = 0;
};
