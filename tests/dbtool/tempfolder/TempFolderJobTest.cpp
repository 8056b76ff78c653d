// A download job whose temporary folder cannot be used (missing, read-only,
// out of files or of room): the pages answer, and the box that closes the job
// names the folder and why, so that the user can point TMPDIR elsewhere; no
// folder is left that no later start would remove. Each job runs in a child
// of this program, which never makes its own private folder: the child makes
// its folder afresh under the TMPDIR it is given.
#include "dbtool/PriceEditor.h"

#include "../../common/ScopedEnv.h"
#include "../../common/SmallDisk.h"
#include "../../webdata/ArchiveFixture.h"
#include "../../webdata/SiteFixture.h"
#include "../EditorDataFolder.h"
#include "platform/folders.h"

#include <cstdlib>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kToday = 20261215; // a Tuesday, after the sample's last day
constexpr int kFrom = 20261201;
const std::string kFile = "priceyear-20261215.bin";

class TempFolderJobTest : public EditorDataFolder {
protected:
    void SetUp() override {
        EditorDataFolder::SetUp();
        for (const std::string& code : {codes[0], codes[1]})
            ServeUtf8(server, "/quote/" + code + "/history",
                      u8"<table><tr><th>調整後終値*</th></tr></table>");
    }

    // The closing box of a price download run by a child with TMPDIR set to
    // `temp`; the child then ends with no exit path, as a kill ends it.
    std::string ClosingWith(const std::string& temp) {
        int said[2];
        if (::pipe(said) != 0) return "no pipe";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(said[0]);
            ::setenv("TMPDIR", temp.c_str(), 1);
            CPriceEditor prices(host, ArchiveMarket(server, kToday));
            prices.SetDataFolder(Data());
            prices.Download(Period(kFrom, kToday - 1), Codes({codes[0], codes[1]}));
            const std::string closing = host.jobs.empty() ? "no job" : host.jobs.back().closing;
            const bool written =
                ::write(said[1], closing.data(), closing.size()) == ssize_t(closing.size());
            ::_exit(written ? 0 : 2);
        }
        ::close(said[1]);
        std::string closing;
        char buffer[512];
        for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
            closing.append(buffer, size_t(n));
        ::close(said[0]);
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return closing;
    }

    // The next start's sweep, then the private folders that are left.
    static std::vector<std::string> LeftAfterNextStart(const std::string& temp) {
        {
            ScopedEnv tmpdir("TMPDIR", temp.c_str());
            platform::folders::RemoveEndedPrivateFolders();
        }
        std::vector<std::string> left;
        for (const std::string& name : platform::fs::ListDirectory(temp))
            if (name.starts_with("ranzel-")) left.push_back(name);
        return left;
    }

    static std::string Expected(const std::string& temp, const char* why) {
        return "ダウンロードまたは処理を完了しました\n\n"
               "次のアーカイブファイルを取得できなかったので、Webページを使用しました。\n" +
               kFile + ": 環境変数TMPDIRの一時フォルダ" + temp + "を使用できません(" + why + ")。";
    }

    LocalServer server;
};

TEST_F(TempFolderJobTest, AMissingTemporaryFolderIsNamedInTheClosingBox) {
    const std::string temp = scratch.File("none");
    EXPECT_EQ(ClosingWith(temp), Expected(temp, "フォルダがありません"));
}

struct DiskCase {
    const char* name;
    const char* options; // mount options beside the size
    unsigned long flags;
    int64_t freeBytes;  // -1: as mounted
    uint64_t freeFiles; // how many files it can still take; -1: as mounted
    std::string served; // the archive file
    const char* why;
};

void PrintTo(const DiskCase& c, std::ostream* out) {
    *out << c.name;
}

class TempFolderDiskTest : public TempFolderJobTest,
                           public ::testing::WithParamInterface<DiskCase> {};

TEST_P(TempFolderDiskTest, TheClosingBoxNamesTheFolderAndWhyAndNoFolderIsLeft) {
    const DiskCase& c = GetParam();
    const std::string temp = scratch.File("disk");
    const SmallDisk disk(temp, 1 << 20, c.options, c.flags);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    if (c.freeBytes >= 0) {
        ASSERT_TRUE(disk.LeaveFree(c.freeBytes));
    }
    if (c.freeFiles != uint64_t(-1)) {
        ASSERT_TRUE(disk.LeaveFiles(c.freeFiles));
    }
    server.Serve("/market/archive/v2/" + kFile, c.served);

    EXPECT_EQ(ClosingWith(temp), Expected(temp, c.why));
    EXPECT_EQ(LeftAfterNextStart(temp), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TempFolderDiskTest,
    ::testing::Values(
        DiskCase{"ReadOnly", "", MS_RDONLY, -1, uint64_t(-1), Gzip("x"),
                 "書き込みが許可されていません"},
        DiskCase{"NoFileLeft", "nr_inodes=16", 0, -1, 0, Gzip("x"), "空き領域がありません"},
        // Room for the folder but not for its mark.
        DiskCase{"OneFileLeft", "nr_inodes=16", 0, -1, 1, Gzip("x"), "空き領域がありません"},
        DiskCase{"NoRoomForTheDownload", "", 0, 0, uint64_t(-1), GzipZeros(1 << 20),
                 "空き領域がありません"},
        // The download fits; what it unpacks to does not.
        DiskCase{"NoRoomForWhatItUnpacksTo", "", 0, 256 << 10, uint64_t(-1), GzipZeros(4 << 20),
                 "空き領域がありません"}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

} // namespace
