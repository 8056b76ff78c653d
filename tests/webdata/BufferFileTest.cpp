// File buffers and temporary files: byte-exact storage, end detection, and
// deletion only of the files that belong to them.
#include "../library/ScratchFolder.h"
#include "LocalServer.h"
#include "platform/folders.h"
#include "webdata/BufferFile.h"
#include "webdata/HttpClient.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = platform::fs;

std::string ReadAll(CBufferFile& buffer) {
    std::string bytes;
    CBufferCursor* c = buffer.OpenRead();
    if (!c) return "(no cursor)";
    for (int ch; (ch = buffer.GetChar(c)) != -1;)
        bytes += static_cast<char>(ch);
    buffer.Close(c);
    return bytes;
}

TEST(TempFile, FreshNamesLiveInAPrivateFolder) {
    const std::string folder = platform::folders::PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    CTempFile a, b;
    EXPECT_NE(a, b);
    EXPECT_TRUE(CTempFile::IsPrivatePath(a));
    EXPECT_FALSE(fs::Exists(a)); // a name only
    EXPECT_FALSE(CTempFile::IsPrivatePath(folder + "../x"));
    EXPECT_FALSE(CTempFile::IsPrivatePath(folder + "sub/x"));
    EXPECT_FALSE(CTempFile::IsPrivatePath("/tmp/x"));
}

TEST(TempFile, SetPathAndDestructionDeleteOnlyPrivateFiles) {
    const String first = CTempFile::FreshName(), second = CTempFile::FreshName();
    ASSERT_TRUE(fs::WriteFileAtomic(first, "1"));
    ASSERT_TRUE(fs::WriteFileAtomic(second, "2"));
    {
        CTempFile temp(first);
        temp.SetPath(second);
        EXPECT_FALSE(fs::Exists(first));
        EXPECT_TRUE(fs::Exists(second));
        temp.SetPath(second); // the same path: its file goes, the name stays
        EXPECT_FALSE(fs::Exists(second));
        EXPECT_EQ(temp, second);
        ASSERT_TRUE(fs::WriteFileAtomic(second, "again"));
        temp.NewName(); // takes a name, deletes nothing
        EXPECT_TRUE(fs::Exists(second));
        temp.SetPath(second);
    }
    EXPECT_FALSE(fs::Exists(second));

    // A file outside the private folder is never deleted.
    ScratchFolder scratch;
    scratch.Write("keep.txt", "mine");
    { CTempFile outside(scratch.File("keep.txt")); }
    EXPECT_EQ(scratch.Read("keep.txt"), "mine");
}

TEST(BufferFile, StoresBytesExactlyAndDeletesItsFile) {
    String path;
    {
        CBufferFile buffer;
        path = buffer.GetPath();
        EXPECT_EQ(buffer.OpenRead(), nullptr); // nothing made yet
        CBufferCursor* w = buffer.OpenWrite();
        ASSERT_NE(w, nullptr);
        const char bytes[] = {'a', 0, '\xff', '\x81', 'z'};
        EXPECT_TRUE(buffer.Write(w, bytes, sizeof bytes));
        buffer.Close(w);

        CBufferCursor* r = buffer.OpenRead();
        ASSERT_NE(r, nullptr);
        String line;
        EXPECT_FALSE(buffer.ReadLine(r, line));
        const int expected[] = {'a', 0, 255, 0x81, 'z'};
        for (int e : expected) {
            EXPECT_FALSE(buffer.IsEnd(r));
            EXPECT_EQ(buffer.GetChar(r), e);
        }
        // The end shows only once a read has met it.
        EXPECT_FALSE(buffer.IsEnd(r));
        EXPECT_EQ(buffer.GetChar(r), -1);
        EXPECT_TRUE(buffer.IsEnd(r));
        buffer.Close(r);

        // A second write cursor empties the buffer's own file.
        w = buffer.OpenWrite();
        ASSERT_NE(w, nullptr);
        buffer.Close(w);
        EXPECT_EQ(ReadAll(buffer), "");
        EXPECT_TRUE(fs::Exists(path));
    }
    EXPECT_FALSE(fs::Exists(path));
    { CBufferFile neverWritten; } // deletes nothing, reports nothing
}

TEST(BufferFile, NeverOverwritesAnExistingFile) {
    const String path = CTempFile::FreshName();
    ASSERT_TRUE(fs::WriteFileAtomic(path, "someone else's"));
    CBufferFile buffer(path);
    EXPECT_EQ(buffer.OpenWrite(), nullptr);
    std::string data;
    fs::ReadFile(path, data);
    EXPECT_EQ(data, "someone else's");
}

TEST(BufferFile, DownloadGoesToDiskByteForByte) {
    LocalServer server;
    std::string body;
    for (int i = 0; i < 300000; ++i)
        body += static_cast<char>(i * 7);
    server.Serve("/archive.bin.gz", body);
    CHttpClient client;
    CBufferFile buffer;
    ASSERT_EQ(client.Get(server.HttpUrl("/archive.bin.gz"), buffer), 0);
    EXPECT_TRUE(ReadAll(buffer) == body);

    // A file that cannot be made gives no write cursor.
    CBufferFile nowhere("/nonexistent-folder/file");
    EXPECT_EQ(client.Get(server.HttpUrl("/archive.bin.gz"), nowhere), CHttpClient::kNoWriteCursor);
}

} // namespace
