// Character streams read and written through cursors: the expression
// tokenizer reads formulas through them and downloads are written into them.
#pragma once

#include "core/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

// A position in a buffer, owned by whoever opened it and released with
// CBuffer::Close; each buffer kind derives its own.
class CBufferCursor {
public:
    virtual ~CBufferCursor() = default;
};

class CBuffer {
public:
    virtual ~CBuffer() = default;
    // Null when the buffer cannot give a cursor.
    virtual CBufferCursor* OpenRead() = 0;
    // Empties the buffer and gives a cursor at its start.
    virtual CBufferCursor* OpenWrite() = 0;
    virtual void Close(CBufferCursor* cursor) = 0;
    virtual bool Write(CBufferCursor* cursor, const char* bytes, size_t count) = 0;
    // The next byte as a signed char widened to int (0x81 gives -127); -1 at
    // the end, where the cursor stays.
    virtual int GetChar(CBufferCursor* cursor) = 0;
    // Up to CR or LF (consumed, not stored) or the end; false only at the end
    // with nothing taken.
    virtual bool ReadLine(CBufferCursor* cursor, String& line) = 0;
    virtual bool IsEnd(CBufferCursor* cursor) = 0;
    // Steps back over one byte that this cursor has read.
    virtual void Unget(CBufferCursor* cursor) = 0;
};

// A zero-terminated text in memory that grows by doubling, so downloads
// written a few bytes at a time cost amortised constant time per byte.
class CBufferString : public CBuffer {
public:
    static constexpr int32_t kInitialCapacity = 0x40000;

    CBufferString();
    explicit CBufferString(const char* text);
    CBufferString(const CBufferString& other);
    CBufferString& operator=(const CBufferString& other);
    ~CBufferString() override = default;

    void SetText(const char* text);
    bool SaveToFile(const String& path) const;
    // Doubles the capacity, keeping the text; false when it would pass the
    // 32-bit range.
    bool Grow();
    int32_t GetCapacity() const { return m_capacity; }
    // The whole text, for readers that walk it without a cursor per byte.
    std::string_view View() const { return std::string_view(m_data.get(), m_length); }

    CBufferCursor* OpenRead() override;
    CBufferCursor* OpenWrite() override;
    void Close(CBufferCursor* cursor) override;
    // False when the text would outgrow the 32-bit capacity; the text then
    // ends where the array does.
    bool Write(CBufferCursor* cursor, const char* bytes, size_t count) override;
    int GetChar(CBufferCursor* cursor) override;
    bool ReadLine(CBufferCursor* cursor, String& line) override;
    bool IsEnd(CBufferCursor* cursor) override;
    void Unget(CBufferCursor* cursor) override;

private:
    void Allocate(int32_t capacity);

    struct Free {
        void operator()(char* data) const { std::free(data); }
    };
    // The text and its terminating zero, from malloc: growing a large array
    // with realloc moves its pages instead of copying and faulting them anew.
    std::unique_ptr<char, Free> m_data;
    int32_t m_capacity = 0;
    // The text's length: a read cursor past it (after a shorter write) is at
    // the end rather than reading stale bytes.
    size_t m_length = 0;
};
