// What the database tool's start removes: the private folders and the
// temporary files of saves of price, margin and quick files that tools ended
// by SIGKILL left, never what a running tool holds, a folder of the user's
// own in the temporary folder, nor a file of the user's own in the data
// folders whose name looks like a save's.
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
    // Files of the user's own whose names only look like a save's.
    const std::vector<std::string> own = {"memo.txt.tmp2024ab",      "readme.tmpABCDEF",
                                          "stock.mdb.bak.tmpAb12Cd", "daily/prices.csv.tmp2024ab",
                                          "daily/notes.tmpABCDEF",   "margin/memo.txt.tmp2024ab",
                                          "margin/readme.tmpABCDEF"};
    for (const std::string& file : own)
        data.Write(file, "mine");
    // A folder of the user's own of the private form, with a subfolder.
    ASSERT_TRUE(platform::fs::MakeDirectory(temp.File("ranzel-Mine01")));
    ASSERT_TRUE(platform::fs::MakeDirectory(temp.File("ranzel-Mine01/sub")));
    temp.Write("ranzel-Mine01/notes.txt", "mine");
    temp.Write("ranzel-Mine01/sub/more.txt", "more");

    ScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    // Tools killed in saves of the price, margin and quick files, and in
    // the save of a file the tools never write (the user's list, here by a
    // stand-in): that one's temporary file is not the tool's to judge.
    std::vector<std::string> killedFolders;
    for (const char* file : {"daily/1332.dat", "daily/1333.dat", "daily/quick2.dat",
                             "margin/mg1332.dat", "margin/quickmg2.dat", "list.txt"}) {
        SavingTool killed(data.File(file), "cut short");
        ASSERT_FALSE(killed.Folder().empty()) << file;
        killed.Kill();
        killedFolders.push_back(killed.Folder());
    }
    auto listing = [&] {
        std::vector<std::string> names;
        for (const char* folder : {"", "daily", "margin"})
            for (const std::string& name : platform::fs::ListDirectory(data.File(folder)))
                if (name != "daily" && name != "margin")
                    names.push_back(*folder ? folder + ("/" + name) : name);
        return names;
    };
    ASSERT_EQ(listing().size(), 4u + own.size() + 6u) << "each killed save leaves its file";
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
    for (const std::string& file : own)
        EXPECT_EQ(data.Read(file), "mine") << file;
    std::vector<std::string> names = listing();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = own;
    expected.insert(expected.end(),
                    {"daily/1301.dat", "daily/1332.dat", "list.txt", "margin/mg1332.dat"});
    std::sort(expected.begin(), expected.end());
    // What is left besides: the running save's file and the killed save of the list.
    ASSERT_EQ(names.size(), expected.size() + 2) << testing::PrintToString(names);
    std::vector<std::string> saves;
    std::erase_if(names, [&](const std::string& name) {
        const bool save =
            name.starts_with("daily/1301.dat.tmp") || name.starts_with("list.txt.tmp");
        if (save) saves.push_back(name);
        return save;
    });
    EXPECT_EQ(names, expected);
    ASSERT_EQ(saves.size(), 2u) << testing::PrintToString(saves);
    EXPECT_TRUE(saves[0].starts_with("daily/1301.dat.tmp")) << "the running save's file";
    EXPECT_TRUE(saves[1].starts_with("list.txt.tmp")) << "a file the tool never saves";

    // The running tool's save ends as it would have.
    EXPECT_EQ(running.Finish(), 0);
    EXPECT_EQ(data.Read("daily/1301.dat"), "new");
    EXPECT_FALSE(platform::fs::Exists(running.Folder()));
    for (const char* file : {"daily/1332.dat", "margin/mg1332.dat", "list.txt"})
        EXPECT_EQ(data.Read(file), "old") << file;
}

} // namespace
#endif
