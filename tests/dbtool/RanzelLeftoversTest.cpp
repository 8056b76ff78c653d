// What the database tool's start removes: the private folders and the
// temporary files of saves that tools ended by SIGKILL left, never what a
// running tool holds nor a folder of the user's own in the temporary folder.
#ifdef RANZEL_PROGRAM
#include "platform/fs.h"
#include "platform/process.h"

#include "../library/ScratchFolder.h"
#include "SavingTool.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(RanzelStartLeftovers, GoesWhereKilledToolsLeftThemAndNowhereElse) {
    ScratchFolder temp;
    ScratchFolder data;
    for (const char* folder : {"daily", "margin"})
        ASSERT_TRUE(platform::fs::MakeDirectory(data.File(folder)));
    for (const char* file : {"daily/1301.dat", "daily/1332.dat", "margin/mg1332.dat", "list.txt"})
        data.Write(file, "old");
    // A folder of the user's own of the private form, with a subfolder.
    ASSERT_TRUE(platform::fs::MakeDirectory(temp.File("ranzel-Mine01")));
    ASSERT_TRUE(platform::fs::MakeDirectory(temp.File("ranzel-Mine01/sub")));
    temp.Write("ranzel-Mine01/notes.txt", "mine");
    temp.Write("ranzel-Mine01/sub/more.txt", "more");

    ScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    // Tools killed in saves of the price, margin and quick files, and in
    // the save of a file of the data folder's own.
    std::vector<std::string> killedFolders;
    for (const char* file : {"daily/1332.dat", "daily/1333.dat", "margin/mg1332.dat", "list.txt"}) {
        SavingTool killed(data.File(file), "cut short");
        ASSERT_FALSE(killed.Folder().empty()) << file;
        killed.Kill();
        killedFolders.push_back(killed.Folder());
    }
    auto listing = [&] {
        std::vector<std::string> names;
        for (const char* folder : {"", "daily", "margin"})
            for (const std::string& name : platform::fs::ListDirectory(data.File(folder)))
                if (name != "daily" && name != "margin") names.push_back(name);
        return names;
    };
    ASSERT_EQ(listing().size(), 8u) << "each killed save leaves its file";
    // A second tool on the same data folder, still in its save.
    SavingTool running(data.File("daily/1301.dat"), "new");
    ASSERT_FALSE(running.Folder().empty());

    {
        ScopedEnv display("DISPLAY", nullptr);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        const int pid = platform::process::Start({RANZEL_PROGRAM, data.Path()});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(platform::process::Wait(pid), 0);
    }

    for (const std::string& folder : killedFolders)
        EXPECT_FALSE(platform::fs::Exists(folder)) << folder;
    EXPECT_TRUE(platform::fs::IsRegularFile(running.Folder() + "tmpprice.bin"));
    EXPECT_EQ(temp.Read("ranzel-Mine01/notes.txt"), "mine");
    EXPECT_EQ(temp.Read("ranzel-Mine01/sub/more.txt"), "more");
    std::vector<std::string> names = listing();
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "1301.dat");
    EXPECT_TRUE(names[1].starts_with("1301.dat.tmp")) << names[1] << ": the running save's file";
    EXPECT_EQ((std::vector<std::string>(names.begin() + 2, names.end())),
              (std::vector<std::string>{"1332.dat", "list.txt", "mg1332.dat"}));

    // The running tool's save ends as it would have.
    EXPECT_EQ(running.Finish(), 0);
    EXPECT_EQ(data.Read("daily/1301.dat"), "new");
    EXPECT_FALSE(platform::fs::Exists(running.Folder()));
    for (const char* file : {"daily/1332.dat", "margin/mg1332.dat", "list.txt"})
        EXPECT_EQ(data.Read(file), "old") << file;
}

} // namespace
#endif
