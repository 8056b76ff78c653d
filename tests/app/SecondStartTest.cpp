// A second start of the chart program on a per-user folder that a running
// one holds: it says so and ends with code 0, having removed, read into its
// session or written nothing there, and the running program's changes made
// before and after it are what the folder keeps; once that program has
// ended, the next start runs. Two real Tessaro processes under openbox,
// their files read back.
#include "WindowManager.h"

#include "core/UserFolders.h"
#include "navigation/BrandTreeView.h"

#include <csignal>
#include <map>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kNewBookmark[] = "新規お気に入り";

// Every file under a folder, its bytes and its stamp: what a start that
// writes nothing there leaves as it was.
void AddFiles(const std::string& folder, const std::string& prefix,
              std::map<std::string, std::string>& files) {
    for (const std::string& name : platform::fs::ListDirectory(folder)) {
        const std::string path = folder + "/" + name;
        if (platform::fs::IsDirectory(path)) {
            AddFiles(path, prefix + name + "/", files);
            continue;
        }
        std::string bytes;
        platform::fs::FileStamp stamp;
        platform::fs::ReadFile(path, bytes);
        platform::fs::GetFileStamp(path, stamp);
        files[prefix + name] = bytes + " (" + std::to_string(stamp.size) + " bytes, " +
                               std::to_string(stamp.modified) + ")";
    }
}

std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    AddFiles(folder, "", files);
    return files;
}

class SecondStartTest : public ManagedStartupFixture {
protected:
    CSettingsDocument Written() const {
        CSettingsDocument written;
        written.Load(userFolder + "/Tessaro.ini");
        return written;
    }
};

TEST_F(SecondStartTest, ASecondStartOnAFolderInUseSaysSoAndLeavesItAsTheFirstKeepsIt) {
    // A bookmark of two brands, as a session left it.
    settings.GetList("Bookmark").AddRow(CVariant("rd"), 2);
    settings.GetList("Bookmark").SetCell(CVariant("rd"), 1, CVariant(0));
    ASSERT_TRUE(InstallDefaultProfile(GetDefaultProfileFolder(), GetProfileFolder()));
    const std::string rd = userFolder + "/profile/rd.qf3";
    ASSERT_TRUE(platform::fs::WriteFileAtomic(rd, "1380\r\n1395\r\n"));
    SaveSettings();

    ChildProgram first({TESSARO_PROGRAM});
    ASSERT_TRUE(first.Started());
    const std::string frame =
        ProgramFrame(first.Pid(), [&] { return platform::fs::Exists(LogPath("Quillet")); });
    ASSERT_FALSE(frame.empty()) << "the first start shows no frame";
    // What a save killed before the first start left: a start removes it,
    // but not one that finds the folder in use.
    const std::string leftover = userFolder + "/Tessaro.ini.tmpAb12Cd";
    ASSERT_TRUE(platform::fs::WriteNewFile(leftover, "[Config]\r\n"));
    const std::map<std::string, std::string> before = FilesUnder(userFolder);

    ChildProgram second({TESSARO_PROGRAM}, {}, m_scratch.Path() + "/second-stderr.txt");
    ASSERT_TRUE(second.Started());
    std::optional<int> status;
    ASSERT_TRUE(WaitFor(
        [&] {
            return !WindowsOf(second.Pid(), "DIALOG").empty() ||
                   !WindowsOf(second.Pid(), "NORMAL").empty() || (status = second.Ended(0));
        },
        30000))
        << "the second start shows nothing";
    ASSERT_FALSE(status) << "the second start ended without a word: " << *status;
    ASSERT_TRUE(WindowsOf(second.Pid(), "NORMAL").empty()) << "the second start shows a frame";
    const std::vector<std::string> boxes = WindowsOf(second.Pid(), "DIALOG");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Ostrala\n", CommandOutput("xdotool getwindowname " + boxes.front()));
    EXPECT_EQ(before, FilesUnder(userFolder)) << "while the second start's box is open";

    // The user answers the box: the second start ends, the first runs on.
    CommandOutput("timeout 10 xdotool windowactivate --sync " + boxes.front() + " key Return");
    status = second.Ended(20000);
    ASSERT_TRUE(status) << "the second start still runs";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "exit status " << *status;
    EXPECT_EQ(before, FilesUnder(userFolder)) << "after the second start ended";

    // 編集 → お気に入りの新規作成 in the first: its file and row are written
    // at once, and its end writes the settings as it holds them.
    CommandOutput("timeout 10 xdotool windowactivate --sync " + frame + " key alt+e b");
    EXPECT_TRUE(WaitFor(
        [&] { return Written().GetList("Bookmark").HasRow(CVariant(kNewBookmark)); }, 20000))
        << "the first start's new bookmark is not in the settings file";
    first.Signal(SIGTERM);
    status = first.Ended(30000);
    ASSERT_TRUE(status) << "the first start still runs";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    CSettingsDocument written = Written();
    EXPECT_TRUE(written.GetList("Bookmark").HasRow(CVariant("rd")));
    EXPECT_TRUE(written.GetList("Bookmark").HasRow(CVariant(kNewBookmark)));
    EXPECT_TRUE(platform::fs::IsRegularFile(userFolder + "/profile/" + kNewBookmark + ".qf3"));
    std::string rdBrands;
    EXPECT_TRUE(platform::fs::ReadFile(rd, rdBrands));
    EXPECT_EQ("1380\r\n1395\r\n", rdBrands);

    // The folder is free once the first has ended: the next start runs and
    // shows both bookmarks.
    writeSettings = false;
    ASSERT_EQ(::unlink(LogPath("Quillet").c_str()), 0);
    EXPECT_EQ(Run([&](CMainFrame& frame) {
                  const CBrandTreeModel& tree = frame.GetTreeView()->GetModel();
                  EXPECT_NE(tree.FindBookmarkItem("rd"), nullptr);
                  EXPECT_NE(tree.FindBookmarkItem(kNewBookmark), nullptr);
              }),
              1);
    EXPECT_FALSE(HasBox("Tessaroは既に起動しています"));
}

} // namespace
