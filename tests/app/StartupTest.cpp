// Start-up and shutdown end to end: the checks, their messages and exit
// codes, the set-up and update tools' command lines, and the settings file.
#include "StartupFixture.h"

#include "app/Splitter.h"
#include "chart/CandleChart.h"
#include "core/UserFolders.h"
#include "navigation/BrandListView.h"
#include "navigation/BrandTreeView.h"

#include <wx/uiaction.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct StartCase {
    const char* name;
    std::function<void(StartupFixture&)> prepare;
    int exitCode;
    std::vector<CapturedBox> boxes;
    // Extra checks after the run.
    std::function<void(StartupFixture&)> verify = {};
    // When set, the frame closes as soon as this holds (instead of after the
    // automatic price check).
    std::function<bool(StartupFixture&, CMainFrame&)> closeWhen = {};
};

const CapturedBox kSettingsUnreadable{"設定ファイルを開けません", "Ostrala"};
const CapturedBox kSettingsNotSaved{"設定ファイルを保存できませんでした", "Ostrala"};
const CapturedBox kQuilletFailed{"Quilletの起動に失敗しました", "Tessaro"};

// A profile folder of the user's own, so the default one is not copied in.
void MakeProfile(StartupFixture& f, std::initializer_list<const char*> files) {
    const std::string profile = f.userFolder + "/profile";
    platform::fs::MakeDirectories(profile);
    for (const char* name : files) {
        std::string data;
        ASSERT_TRUE(platform::fs::ReadFile(GetDefaultProfileFolder() + "/" + name, data));
        platform::fs::WriteFileAtomic(profile + "/" + name, data);
    }
}

const StartCase kStartCases[] = {
    {"NormalClose",
     [](StartupFixture& f) {
         f.MakeData();
         f.WriteTool("Quillet", 0);
     },
     1,
     {},
     [](StartupFixture& f) {
         // The automatic price check: data folder and mode 13 only.
         EXPECT_EQ(f.ToolRuns("Quillet"),
                   (std::vector<std::vector<std::string>>{{f.dataFolder, "13"}}));
         EXPECT_FALSE(platform::fs::Exists(f.LogPath("Orvalle")));
         EXPECT_EQ(f.WrittenSection("Window").Get("Layout").ToInt(), 32781);
     }},
    {"FirstStartWithoutSettingsFile",
     [](StartupFixture& f) {
         f.writeSettings = false;
         f.MakeData(f.userFolder + "/data2");
     },
     1,
     // The tools default to the program folder, which has no update tool.
     {kSettingsUnreadable, kQuilletFailed},
     [](StartupFixture& f) {
         EXPECT_TRUE(platform::fs::IsRegularFile(f.userFolder + "/Tessaro.ini"));
         EXPECT_TRUE(platform::fs::Exists(f.userFolder + "/profile/0.qf5"));
     }},
    {"UnreadableSettingsFileIsKept",
     [](StartupFixture& f) {
         f.writeSettings = false;
         platform::fs::MakeDirectories(f.userFolder + "/Tessaro.ini");
         f.MakeData(f.userFolder + "/data2");
     },
     1,
     {kSettingsUnreadable, kQuilletFailed, kSettingsNotSaved},
     [](StartupFixture& f) {
         EXPECT_TRUE(platform::fs::IsDirectory(f.userFolder + "/Tessaro.ini"));
     }},
    {"UserStyleNameLeavingProfileFolder",
     [](StartupFixture& f) {
         f.MakeData();
         f.WriteTool("Quillet", 0);
         f.Config().Set("UserStyle", "../../../../etc/passwd");
     },
     1,
     {kSettingsUnreadable}},
    {"SetupToolMissing", [](StartupFixture&) {}, 0, {{"Orvalleの起動に失敗しました", "Ostrala"}}},
    {"SetupToolLeavesNoData",
     [](StartupFixture& f) { f.WriteTool("Orvalle", 0); },
     -1,
     {},
     [](StartupFixture& f) {
         EXPECT_EQ(f.ToolRuns("Orvalle"), (std::vector<std::vector<std::string>>{{f.dataFolder}}));
     }},
    {"SetupToolMakesData",
     [](StartupFixture& f) {
         const std::string sample = f.m_scratch.Path() + "/sample";
         f.MakeData(sample);
         f.WriteTool("Orvalle", 0, "mkdir -p \"$1\" && cp -R '" + sample + "'/. \"$1\"/");
         f.WriteTool("Quillet", 0);
     },
     1,
     {}},
    {"DatabaseCannotOpen",
     [](StartupFixture& f) {
         // The connection refuses a file name that could rewrite its text.
         f.MakeData();
         const std::string folder = f.m_scratch.Path() + "/da;ta";
         ASSERT_TRUE(platform::fs::Rename(f.dataFolder, folder));
         f.Config().Set("DBFolder", CVariant(folder));
     },
     0,
     {{"データベースを開けません", "Ostrala"}}},
    {"QuickFileBroken",
     [](StartupFixture& f) {
         f.MakeData();
         platform::fs::WriteFileAtomic(f.dataFolder + "/daily/quick2.dat", "QDB2 broken");
     },
     0,
     {{"クイックDBを開けません", "Ostrala"}}},
    {"NoColumnSpec",
     [](StartupFixture& f) {
         f.MakeData();
         MakeProfile(f, {"お気に入り.qf3", "0.qf1"});
     },
     0,
     {{"列仕様ファイルを開けません", "Ostrala"}}},
    {"NoUserFilter",
     [](StartupFixture& f) {
         f.MakeData();
         MakeProfile(f, {"0.qf5", "0.qf1"});
     },
     0,
     {{"スクリーニングファイルを開けません", "Ostrala"}}},
    {"QuickFileLostDuringUpdate",
     [](StartupFixture& f) {
         f.MakeData();
         f.WriteTool("Quillet", 0, "rm \"$1/daily/quick2.dat\"");
     },
     1,
     {{"クイックDBを開けません", "Tessaro"}}},
    {"ClosedWhileUpdateToolRuns",
     [](StartupFixture& f) {
         f.MakeData();
         f.WriteTool("Quillet", 0, "sleep 2");
     },
     0,
     {},
     {},
     [](StartupFixture& f, CMainFrame& frame) {
         return frame.IsWaitingForTool() && platform::fs::Exists(f.LogPath("Quillet"));
     }},
};

// Cases print as their names (ctest lists each one).
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class StartupExitTest : public StartupFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartupExitTest, EndsWithItsCodeAndMessages) {
    const StartCase& c = GetParam();
    c.prepare(*this);
    std::function<bool(CMainFrame&)> settled;
    if (c.closeWhen) settled = [&](CMainFrame& frame) { return c.closeWhen(*this, frame); };
    std::string before;
    if (writeSettings) {
        SaveSettings();
        platform::fs::ReadFile(userFolder + "/Tessaro.ini", before);
    }

    EXPECT_EQ(Run({}, settled), c.exitCode);
    EXPECT_EQ(boxes, c.boxes);
    const bool stoppedBeforeLoop = c.exitCode != 1 && !c.closeWhen;
    if (stoppedBeforeLoop && writeSettings) {
        // A start that stops writes nothing.
        std::string after;
        platform::fs::ReadFile(userFolder + "/Tessaro.ini", after);
        EXPECT_EQ(after, before);
    }
    if (c.verify) c.verify(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupExitTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// Counts the brand changes sent once the frame has begun to close.
class BrandChangesAfterClose : public CMessageListener {
public:
    BrandChangesAfterClose() { CMessageBus::GetInstance().Subscribe(this, "CandleChangeBrand"); }
    ~BrandChangesAfterClose() override { CMessageBus::GetInstance().Unsubscribe(this); }
    void OnMessage(const String&, const void*, const CVariantMap&) override { count += closing; }
    bool closing = false;
    int count = 0;
};

using ShutdownTest = StartupFixture;

// Quitting with a row of the list selected (clicked through the X server):
// the list's tear-down sends nothing, the program ends with 1, and the
// settings are on disk before the first window goes.
TEST_F(ShutdownTest, QuittingWithASelectedRowEndsWithOneAndTheSettingsWrittenFirst) {
    MakeData();
    WriteTool("Quillet", 0);
    wxUIActionSimulator input;
    BrandChangesAfterClose changes;
    String clicked;
    std::string onDiskAtFirstDestroy;
    const auto keepWhatIsOnDisk = [&](wxWindowDestroyEvent& event) {
        if (onDiskAtFirstDestroy.empty())
            platform::fs::ReadFile(userFolder + "/Tessaro.ini", onDiskAtFirstDestroy);
        event.Skip();
    };
    const int code = Run({
        {[this](CMainFrame& frame) { return AutoCheckDone(frame) && frame.IsShownOnScreen(); },
         [&](CMainFrame& frame) {
             CBrandListView* list = frame.GetListView();
             wxRect row;
             ASSERT_TRUE(list->GetItemRect(1, row));
             clicked = list->GetModel().GetBrandCode(1);
             input.MouseMove(list->ClientToScreen(row.GetPosition() + wxPoint(30, row.height / 2)));
             input.MouseClick();
         }},
        {[&](CMainFrame& frame) { return GetChartBrandCode(*frame.GetChart()) == clicked; },
         [&](CMainFrame& frame) {
             EXPECT_EQ(std::vector<int>{1}, frame.GetListView()->GetSelectedPositions());
             frame.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
                 changes.closing = true;
                 event.Skip();
             });
             wxWindow* windows[] = {frame.GetChart(), frame.GetListView(), frame.GetTreeView(),
                                    frame.GetVerticalSplitter(),
                                    frame.GetCursorWindow().GetWindow()};
             for (wxWindow* window : windows)
                 window->Bind(wxEVT_DESTROY, keepWhatIsOnDisk);
         }},
    });
    EXPECT_FALSE(clicked.empty());
    EXPECT_EQ(1, code);
    EXPECT_EQ(0, changes.count);
    EXPECT_NE(std::string::npos, onDiskAtFirstDestroy.find("MainWindowRect"));
    EXPECT_NE(std::string::npos, onDiskAtFirstDestroy.find("CursorWindowRect"));
}

} // namespace

namespace {

using StartupLeftoversTest = StartupFixture;

// A start removes what saves that a kill cut short left beside the settings
// and the profile's files (a file of the save's form, of a name the program
// saves there, that nobody holds), and nothing else: a save that still runs
// keeps its file, and the user's own files whose names merely look like a
// save's stay as they were.
TEST_F(StartupLeftoversTest, OnlyTheTemporaryFilesOfTheProgramsOwnSavesGo) {
    MakeData();
    WriteTool("Quillet", 0);
    SaveSettings();
    writeSettings = false;
    const std::string profile = GetProfileFolder();
    ASSERT_TRUE(InstallDefaultProfile(GetDefaultProfileFolder(), profile));
    const std::vector<std::string> own = {
        userFolder + "/memo.txt.tmp2024ab", userFolder + "/notes.tmpABCDEF",
        userFolder + "/readme.tmpABCDEF",   profile + "/memo.txt.tmp2024ab",
        profile + "/notes.tmpABCDEF",       profile + "/readme.qf3.txt.tmpAb12Cd"};
    const std::vector<std::string> killed = {
        userFolder + "/Tessaro.ini.tmpAb12Cd", profile + "/0.qf1.tmpAb12Cd",
        profile + "/お気に入り.qf3.tmpAb12Cd", profile + "/ゴールデンクロス.qf4.tmp000000",
        profile + "/0.qf5.tmpzzzzzz",          profile + "/市場ビュー.qf6.tmpAb12Cd",
        profile + "/標準.qf7.tmpAb12Cd",       profile + "/消えた.qf3.tmpAb12Cd"};
    const std::string held = profile + "/held.qf3.tmpLive01";
    for (const std::string& path : own)
        ASSERT_TRUE(platform::fs::WriteNewFile(path, "mine"));
    for (const std::string& path : killed)
        ASSERT_TRUE(platform::fs::WriteNewFile(path, "cut short"));
    ASSERT_TRUE(platform::fs::WriteNewFile(held, "running"));
    const int lock = ::open(platform::fs::NativePath(held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    EXPECT_EQ(Run(), 1);
    ::close(lock);

    for (const std::string& path : own) {
        std::string data;
        EXPECT_TRUE(platform::fs::ReadFile(path, data) && data == "mine") << path;
    }
    for (const std::string& path : killed)
        EXPECT_FALSE(platform::fs::Exists(path)) << path;
    EXPECT_TRUE(platform::fs::Exists(held));
    // Nothing else of a save's form is left in either folder.
    std::vector<std::string> left;
    for (const std::string& folder : {userFolder, profile})
        for (const std::string& name : platform::fs::ListDirectory(folder))
            if (name.find(".tmp") != std::string::npos) left.push_back(folder + "/" + name);
    std::vector<std::string> expected = own;
    expected.push_back(held);
    std::sort(expected.begin(), expected.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
}

} // namespace
