// Child processes: arguments reach the child as given, exit codes come back,
// and nothing but an absolute path of an executable file is started.
#include "../library/ScratchFolder.h"
#include "platform/process.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ProcessTest : public ::testing::Test {
protected:
    std::string Script(const char* name, const std::string& body) {
        const std::string path = m_folder.File(name);
        m_folder.Write(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    ScratchFolder m_folder;
};

TEST_F(ProcessTest, ArgumentsArriveUnsplitAndUnchanged) {
    const std::string out = m_folder.File("out");
    const std::string tool = Script("tool", "printf '%s|' \"$#\" \"$@\" > '" + out + "'");
    // "日本 株" in CP932, a blank, an empty argument and shell characters.
    const std::string japanese = "\x93\xfa\x96\x7b \x8a\x94";
    const int pid = platform::process::Start({tool, japanese, "", "$HOME;*", "a b"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::process::Wait(pid), 0);
    // The child sees the system's UTF-8.
    EXPECT_EQ(m_folder.Read("out"),
              "4|" + platform::text::Cp932ToUtf8(japanese).value() + "||$HOME;*|a b|");
}

TEST_F(ProcessTest, PollReportsTheExitCodeOnceEnded) {
    const int pid = platform::process::Start({Script("slow", "sleep 0.3; exit 7")});
    ASSERT_GT(pid, 0);
    int code = -5;
    EXPECT_FALSE(platform::process::Poll(pid, code));
    EXPECT_EQ(code, -5);
    while (!platform::process::Poll(pid, code))
        ::usleep(20000);
    EXPECT_EQ(code, 7);
    const int killed = platform::process::Start({Script("killed", "kill -9 $$")});
    EXPECT_EQ(platform::process::Wait(killed), 128 + 9);
}

TEST_F(ProcessTest, OnlyAbsolutePathsOfExecutableFilesStart) {
    m_folder.Write("plain", "#!/bin/sh\n");
    platform::fs::MakeDirectory(m_folder.File("folder"));
    for (const std::string& path :
         {std::string("true"), std::string("bin/true"), m_folder.File("plain"),
          m_folder.File("folder"), m_folder.File("missing"), std::string()})
        EXPECT_EQ(platform::process::Start({path}), -1) << path;
    EXPECT_EQ(platform::process::Start({}), -1);
}

} // namespace
