// Start-up and shutdown of the chart program: settings, style, data folder
// and set-up tool, splash, database and quick files, column specs and user
// filters, the main frame and its loop, and the settings written at the end.
#include "app/Application.h"

#include "core/UserFolders.h"
#include "app/MainFrame.h"
#include "app/MessageLoop.h"
#include "app/ProgramFiles.h"
#include "app/Splash.h"
#include "app/ToolCommands.h"
#include "core/FilePath.h"
#include "core/Ranzel3.h"
#include "core/SettingsDocument.h"
#include "core/StockPool.h"
#include "dialogs/ScreeningDlg.h"
#include "navigation/BTIEditDlg.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/quit_signals.h"
#include "platform/ui.h"

namespace {

void ShowStartupMessage(const char* text) {
    platform::ui::MessageBox(nullptr, text, "Ostrala");
}

bool HasData(const String& dataFolder, const CStockPool& pool) {
    return platform::fs::Exists(dataFolder + "/stock.mdb") && pool.HasQuickFile();
}

// The user style named by "UserStyle" into section "CurrentStyle". Only a
// plain file name is taken: the name must not lead out of the profile folder.
bool LoadUserStyle(CSettingsDocument& settings, const CVariantMap& config) {
    const String name = config.Get("UserStyle", 0).ToString();
    if (!IsValidFileName(name)) return false;
    return settings.GetSection("CurrentStyle")
        .LoadFile(CFilePath(GetProfileFolder(), name, "qf1").GetFullPath(), false);
}

// Opens the data the windows read; the failure's message, or null.
const char* OpenData(const String& dataFolder, const CVariantMap& config) {
    CStockPool& pool = CStockPool::GetInstance();
    if (!CRanzel3::GetInstance().OpenDatabase(dataFolder + "/stock.mdb"))
        return "データベースを開けません";
    if (!pool.LoadQuickFile()) return "クイックDBを開けません";
    pool.LoadQuickMarginFile();
    pool.SetCutOffDate(CDate(config.Get("MaxDate", 99991231).ToString().c_str()));
    const String profile = GetProfileFolder();
    if (!CColumnSpecManager::Instance().LoadAll(profile)) return "列仕様ファイルを開けません";
    if (!CUserFilterManager::Instance().LoadAll(profile))
        return "スクリーニングファイルを開けません";
    return nullptr;
}

} // namespace

int RunApplication() {
    // One chart program per per-user folder: a second would read the
    // settings and bookmarks that the first is changing, and each would
    // write its own over the other's. Taken before anything there is read
    // or written, and held until the program ends.
    platform::fs::MakeDirectories(GetUserFolder());
    const platform::fs::FileLock userFolderLock(GetUserFolder() + "/Tessaro.lock");
    if (userFolderLock.GetState() == platform::fs::FileLock::State::kInUse) {
        ShowStartupMessage("Tessaroは既に起動しています");
        return 0;
    }
    // The temporary files of saves that a kill cut short: of the settings,
    // and of the profile's styles, bookmarks, screenings and column specs.
    // A save in progress keeps its file, and the user's own files of the
    // same form stay.
    platform::fs::RemoveEndedSaves(GetUserFolder(), {"Tessaro.ini"});
    platform::fs::RemoveEndedSaves(GetProfileFolder(),
                                   {".qf1", ".qf3", ".qf4", ".qf5", ".qf6", ".qf7"});
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    const String settingsPath = GetSettingsFilePath();
    // A file that exists but cannot be read is never replaced by defaults.
    bool mayWriteSettings = true;
    if (!settings.Load(settingsPath)) {
        mayWriteSettings = !platform::fs::Exists(settingsPath);
        ShowStartupMessage("設定ファイルを開けません");
    }
    InstallDefaultProfile(GetDefaultProfileFolder(), GetProfileFolder());
    const CVariantMap& config = settings.GetSection("Config");
    if (!LoadUserStyle(settings, config)) ShowStartupMessage("設定ファイルを開けません");

    const CToolCommands tools(config, GetModuleFolder(), GetDefaultDataFolder());
    const String dataFolder = tools.GetDataFolder();
    CStockPool& pool = CStockPool::GetInstance();
    pool.priceFolder = dataFolder + "/daily";
    pool.marginFolder = dataFolder + "/margin";
    if (!HasData(dataFolder, pool)) {
        const int pid = StartProcess(tools.SetupToolLine());
        if (pid < 0) {
            ShowStartupMessage("Orvalleの起動に失敗しました");
            return 0;
        }
        // No window exists yet: the wait may block.
        platform::process::Wait(pid);
        if (!HasData(dataFolder, pool)) return -1;
    }

    {
        CSplash splash(GetModuleFolder() + "/Tessaro.bmp", kTransparentGrey);
        splash.Show();
        if (const char* failure = OpenData(dataFolder, config)) {
            splash.Close();
            ShowStartupMessage(failure);
            return 0;
        }
    }

    // A quit signal while the data loaded: no session has begun, and the
    // settings file stays as it was read.
    if (platform::ui::QuitSignalCame()) return 0;

    // The tree items' property command runs the property dialog, whose
    // filter button runs the screening editor.
    InstallBTIEditDlg();
    InstallScreeningDlg();
    const auto writeSettings = [&] {
        return mayWriteSettings && platform::fs::MakeDirectories(GetUserFolder()) &&
               settings.Save(settingsPath.c_str());
    };
    // The bookmark table also as bookmarks are made, renamed and deleted (a
    // program that is killed writes nothing at its end), and the notes of
    // what a kill left once the tree's start has removed it.
    SetSettingsWriter(writeSettings);
    CMainFrame* frame = CMainFrame::GetInstance();
    if (!frame->CreateFrame()) {
        SetSettingsWriter({});
        return 0;
    }
    // What the session holds, written without the display; once the frame
    // has closed its state is in the settings already.
    platform::ui::SetDisplayLostSave([&] {
        frame->WriteHeldState();
        writeSettings();
    });
    // Written as the frame closes too, before its windows are destroyed, so
    // that a fault in their tear-down loses nothing of the session.
    frame->SetOnClose([&] {
        platform::ui::SetDisplayLostSave([&] { writeSettings(); });
        writeSettings();
    });
    // A desktop's logout closes the frame as 終了 does; a lost X server
    // leaves no frame to close, and the settings are written as they stand.
    platform::ui::SetQuitSignalEnd([frame] { frame->Close(); });
    frame->Show();
    const int code = CMessageLoop::Run();
    platform::ui::SetDisplayLostSave({});
    platform::ui::SetQuitSignalEnd({});
    SetSettingsWriter({});

    if (!writeSettings()) ShowStartupMessage("設定ファイルを保存できませんでした");
    return code;
}
