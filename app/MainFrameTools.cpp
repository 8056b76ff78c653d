// The main frame's launchers of the database tool and the update tool, and
// what it drops and reloads after them.
#include "core/UserFolders.h"
#include "app/MainFrame.h"
#include "app/ToolCommands.h"
#include "chart/CandleChart.h"
#include "core/FilePath.h"
#include "core/StockPool.h"
#include "platform/ui.h"

namespace {

// Each message box these launchers show goes through here, so each carries the same caption and
// has the frame as its owner.
void ShowFrameMessage(wxWindow* owner, const char* text) {
    platform::ui::MessageBox(owner, text, "Tessaro");
}

} // namespace

// Built anew for each launch, so a tool line always follows the settings as they stand at that
// moment, such as a data folder changed since the last run.
CToolCommands CMainFrame::MakeToolCommands() const {
    return CToolCommands(*m_config, GetModuleFolder(), GetDefaultDataFolder());
}

// The two waits are separate, so the database tool and the update tool can run at the same time,
// but neither can run twice at once.
bool CMainFrame::IsWaitingForTool() const {
    return m_databaseToolWait.IsWaiting() || m_updateToolWait.IsWaiting();
}

void CMainFrame::ReportQuickFileReload(bool loaded) {
    if (!loaded) ShowFrameMessage(this, "クイックDBを開けません");
}

bool CMainFrame::RunDatabaseUpdater(int mode, const String& brandCode, int years,
                                    std::function<void()> onSuccess) {
    // A second update while one runs is refused rather than queued; the caller gets false and its
    // onSuccess is dropped.
    if (m_updateToolWait.IsWaiting()) return false;
    const int pid = StartProcess(MakeToolCommands().UpdateToolLine(mode, brandCode, years));
    if (pid < 0) {
        ShowFrameMessage(this, "Quilletの起動に失敗しました");
        return false;
    }
    // onSuccess is moved into the handler, so it lives until the process ends; it runs only on
    // exit code 0, so a failed update leaves the pool and the views as they were.
    m_updateToolWait.Start(pid, [onSuccess = std::move(onSuccess)](int exitCode) {
        if (exitCode == 0 && onSuccess) onSuccess();
    });
    return true;
}

void CMainFrame::OnDatabaseEdit() {
    if (m_databaseToolWait.IsWaiting()) return;
    const int pid = StartProcess(MakeToolCommands().DatabaseToolLine());
    if (pid < 0) {
        ShowFrameMessage(this, "DBエディタの起動に失敗しました");
        return;
    }
    // The tool may have changed anything: everything is read again,
    // whatever its exit code.
    m_databaseToolWait.Start(pid, [this](int) {
        CStockPool& pool = CStockPool::GetInstance();
        // The pool is emptied before the quick file is read, and the views are refreshed even when
        // that read failed.
        pool.ClearAll();
        ReportQuickFileReload(pool.LoadQuickFile());
        RefreshViews();
    });
}

void CMainFrame::OnDatabaseDownload(int command) {
    const CUpdateCommand* entry = CToolCommands::FindUpdateCommand(command);
    if (!entry) return;
    String code;
    // Commands for the charted brand need a brand code; with no brand on the chart the command
    // does nothing.
    if (entry->chartedBrand) {
        code = GetChartBrandCode(*m_chart);
        if (code.empty()) return;
    }
    // The entry and the code are copied into the handler, so the effects use the brand that was
    // charted when the tool started.
    const CUpdateCommand update = *entry;
    RunDatabaseUpdater(update.mode, code, update.years, [this, update, code] {
        // Commands without effects, such as 32820 to 32822, skip both the reload and the refresh.
        if (update.effects == 0) return;
        ReportQuickFileReload(CToolCommands::ApplyEffects(update, code, CStockPool::GetInstance()));
        RefreshViews();
    });
}
