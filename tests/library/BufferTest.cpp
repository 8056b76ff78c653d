// The in-memory character buffer: reading through cursors, line splitting,
// growth by doubling and writing while other cursors are open.
#include "core/Buffer.h"

#include "platform/fs.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
// Closes the cursor through its buffer when the test leaves the scope.
struct Cursor {
    // The guard holds a reference to the buffer, so the buffer must outlive it; every test
    // declares its buffer before its cursors for that reason.
    CBuffer& buffer;
    CBufferCursor* handle;
    Cursor(CBuffer& b, CBufferCursor* h) : buffer(b), handle(h) {}
    // The handle goes back through the buffer's Close and is not deleted here. That lets a write
    // cursor close before the reads that follow it in the same test.
    ~Cursor() { buffer.Close(handle); }
    // The implicit conversion lets a guard be passed straight to GetChar, ReadLine, Write and
    // IsEnd.
    operator CBufferCursor*() const { return handle; }
};

// ReadAll reads until GetChar returns -1. A 0xFF byte also returns -1, so this reads a whole text
// only when the text holds no such byte.
std::string ReadAll(CBuffer& buffer) {
    Cursor c(buffer, buffer.OpenRead());
    std::string out;
    // Each value goes back through char, so -127 becomes the byte 0x81 again.
    for (int ch; (ch = buffer.GetChar(c)) != -1;)
        out += static_cast<char>(ch);
    return out;
}
} // namespace

TEST(BufferString, ReadLinesSplitAtEitherLineEnd) {
    CBufferString buffer("a\r\nb\n\nc");
    Cursor c(buffer, buffer.OpenRead());
    // The line starts as "old" to show that ReadLine overwrites it. After the failed read it is
    // left empty.
    String line = "old";
    // Each of \r and \n ends a line on its own, so the \r\n pair gives an extra empty line: a|\r,
    // |\n, b|\n, |\n, c.
    const char* expected[] = {"a", "", "b", "", "c"};
    for (const char* e : expected) {
        ASSERT_TRUE(buffer.ReadLine(c, line));
        EXPECT_EQ(line, e);
    }
    EXPECT_FALSE(buffer.ReadLine(c, line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(buffer.IsEnd(c));

    // A final newline does not produce a trailing empty line: one read succeeds and the next
    // fails.
    CBufferString trailing("x\n");
    Cursor t(trailing, trailing.OpenRead());
    EXPECT_TRUE(trailing.ReadLine(t, line));
    EXPECT_FALSE(trailing.ReadLine(t, line));
}

TEST(BufferString, GetCharSignsHighBytesAndStopsAtTheEnd) {
    // The literal is split so that the hex escape \xFF cannot take the following 'a' as another
    // hex digit.
    CBufferString buffer("\x81\xFF"
                         "a");
    Cursor c(buffer, buffer.OpenRead());
    // Bytes come back as signed chars, so 0x81 gives -127.
    EXPECT_EQ(buffer.GetChar(c), -127);
    EXPECT_EQ(buffer.GetChar(c), -1); // the byte 0xFF, which is consumed
    EXPECT_FALSE(buffer.IsEnd(c));
    EXPECT_EQ(buffer.GetChar(c), 'a');
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buffer.GetChar(c), -1);
    EXPECT_TRUE(buffer.IsEnd(c));
    // After three extra reads at the end, one Unget gives back 'a'. So reads past the end did not
    // move the cursor.
    buffer.Unget(c);
    EXPECT_EQ(buffer.GetChar(c), 'a');
}

TEST(BufferString, WritingGrowsByDoublingAndKeepsReadCursors) {
    CBufferString buffer("abc");
    // A short text starts at 262144 bytes.
    EXPECT_EQ(buffer.GetCapacity(), 262144);
    Cursor early(buffer, buffer.OpenRead());
    EXPECT_EQ(buffer.GetChar(early), 'a');

    std::string bytes(300000, 'x');
    bytes[0] = 'a';
    bytes[1] = 'b';
    bytes[1000] = '\0';
    bytes[299999] = '\0';
    {
        Cursor w(buffer, buffer.OpenWrite());
        // Emptied at once: a new reader is at the end.
        Cursor fresh(buffer, buffer.OpenRead());
        EXPECT_TRUE(buffer.IsEnd(fresh));
        // Written in pieces, as downloads arrive.
        ASSERT_TRUE(buffer.Write(w, bytes.data(), 100000));
        ASSERT_TRUE(buffer.Write(w, bytes.data() + 100000, 200000));
        EXPECT_TRUE(buffer.IsEnd(w));
    }
    // 300000 characters plus a zero exceed 262144 but fit in 524288, so the capacity doubled
    // exactly once.
    EXPECT_EQ(buffer.GetCapacity(), 524288);
    // The early cursor keeps its position across the reallocation.
    EXPECT_EQ(buffer.GetChar(early), 'b');

    // Zero bytes written into the buffer read back as '.'.
    std::string expected = bytes;
    expected[1000] = '.';
    expected[299999] = '.';
    EXPECT_TRUE(ReadAll(buffer) == expected);
}

TEST(BufferString, WriteToTheExactCapacityAndCopies) {
    CBufferString buffer;
    std::string bytes(262144, 'q');
    {
        Cursor w(buffer, buffer.OpenWrite());
        ASSERT_TRUE(buffer.Write(w, bytes.data(), bytes.size() - 1));
    }
    EXPECT_EQ(buffer.GetCapacity(), 262144); // the text and its zero just fit
    {
        Cursor w(buffer, buffer.OpenWrite());
        ASSERT_TRUE(buffer.Write(w, bytes.data(), bytes.size()));
    }
    EXPECT_EQ(buffer.GetCapacity(), 524288); // the zero needed room of its own

    CBufferString copy;
    // Assignment carries the capacity over along with the text.
    copy = buffer;
    EXPECT_EQ(copy.GetCapacity(), 524288);
    EXPECT_TRUE(ReadAll(copy) == bytes);
    // Construction from a 300000-character text takes the doubled capacity at once.
    CBufferString big(std::string(300000, 'y').c_str());
    EXPECT_EQ(big.GetCapacity(), 524288);
    // SetText keeps the 524288 capacity, because Grow then doubles it to 1048576 and keeps the
    // text.
    big.SetText("short");
    EXPECT_EQ(ReadAll(big), "short");
    EXPECT_TRUE(big.Grow());
    EXPECT_EQ(big.GetCapacity(), 1048576);
    EXPECT_EQ(ReadAll(big), "short");
}

TEST(BufferString, ReaderPastAShortenedTextIsAtTheEnd) {
    CBufferString buffer("abcdef");
    Cursor r(buffer, buffer.OpenRead());
    for (int i = 0; i < 4; ++i)
        buffer.GetChar(r);
    {
        Cursor w(buffer, buffer.OpenWrite());
        // The text shrinks to two characters, leaving the reader at position 4 past its end.
        buffer.Write(w, "xy", 2);
    }
    EXPECT_TRUE(buffer.IsEnd(r));
    EXPECT_EQ(buffer.GetChar(r), -1);
    String line;
    EXPECT_FALSE(buffer.ReadLine(r, line));
}

TEST(BufferString, SaveToFileWritesTheTextOnly) {
    // The process id keeps the paths of parallel runs apart.
    std::string path = "/tmp/buffer_test_" + std::to_string(getpid()) + ".txt";
    CBufferString buffer("line1\r\nline2");
    ASSERT_TRUE(buffer.SaveToFile(path));
    std::string content;
    ASSERT_TRUE(platform::fs::ReadFile(path, content));
    EXPECT_EQ(content, "line1\r\nline2");
    platform::fs::Remove(path);
    // A path whose folder cannot be opened makes SaveToFile return false.
    EXPECT_FALSE(buffer.SaveToFile("/nonexistent-folder/x.txt"));
}
