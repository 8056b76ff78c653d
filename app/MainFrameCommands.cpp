// The main frame's commands that act on the chart, the browser panes, the
// printer and the training simulator, and the rules of their menu states.
#include "app/BrandCodeBox.h"
#include "app/BrowserPane.h"
#include "app/MainFrame.h"
#include "chart/CandleChart.h"
#include "core/CsvTable.h"
#include "core/FilePath.h"
#include "dialogs/ConfigDlg.h"
#include "dialogs/ScreeningDlg.h"
#include "navigation/BCSEditDlg.h"
#include "navigation/BrandListView.h"
#include "navigation/BrandTreeView.h"
#include "navigation/ColumnSpecManager.h"
#include "platform/ui.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace {

using platform::ui::ToWx;

struct TimeFrameCommand {
    int command;
    const char* timeFrame;
};

const TimeFrameCommand kTimeFrameCommands[] = {
    {kCmdDailyChart, "Day"},
    {kCmdWeeklyChart, "Week"},
    {kCmdMonthlyChart, "Month"},
};

} // namespace

FrameCommandState CMainFrame::GetCommandState() const {
    return {GetLayout(), m_preview.IsShown(), m_list->HasCsvRows()};
}

void CMainFrame::BindViewCommands() {
    auto on = [this](int id, std::function<void()> handler) {
        Bind(
            wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, ToWxId(id));
    };
    CMessageBus& bus = CMessageBus::GetInstance();
    for (const TimeFrameCommand& entry : kTimeFrameCommands)
        on(entry.command, [this, &bus, entry] {
            bus.Send("CandleChangeTimeFrame", this, CVariantMap("TimeFrame", entry.timeFrame));
        });
    // Wider candles show fewer bars.
    on(kCmdWiderCandles,
       [this, &bus] { bus.Send("CandleChangeBarWidth", this, CVariantMap("Increment", -1)); });
    on(kCmdNarrowerCandles,
       [this, &bus] { bus.Send("CandleChangeBarWidth", this, CVariantMap("Increment", 1)); });
    on(kCmdNewScreening, [this, &bus] { bus.Send("NewScreening", this, CVariantMap()); });
    on(kCmdNewBookmark, [this, &bus] { bus.Send("NewBookmark", this, CVariantMap()); });
    // The editor's changes are on disk and in the user filters when it
    // closes; its result asks nothing more of the frame.
    on(kCmdScreeningEdit, [this] { CScreeningDlg(nullptr).DoModal(this); });
    // After OK the specs are read again from their files (removed ones are
    // deleted there) and the list refills for the item it shows.
    on(kCmdColumnSpecEdit, [this] {
        if (CBCSEditDlg(String(), true).DoModal(this) != 1) return;
        CColumnSpecManager::Instance().Reload();
        m_list->ShowTreeItem(nullptr);
    });
    // With the chart in the pane slot there is no page to move in.
    on(kCmdBrowserBack, [this] {
        if (m_shownPane != m_chart) static_cast<CBrowserPane*>(m_shownPane)->GoBack();
    });
    on(kCmdBrowserForward, [this] {
        if (m_shownPane != m_chart) static_cast<CBrowserPane*>(m_shownPane)->GoForward();
    });
    on(kCmdPrint, [this] {
        if (m_printer.Print(this, *m_chart) && !m_preview.IsShown()) TogglePrintPreview();
    });
    on(kCmdPageSetup, [this] { m_printer.PageSetup(this); });
    on(kCmdPrintPreview, [this] { TogglePrintPreview(); });
    on(kCmdCsvExport, [this] { ExportCsv(); });
    on(kCmdSettings, [this] { EditSettings(); });
    // The simulator's window posts the command by its own number to end.
    for (int id : {ToWxId(kCmdTraining), static_cast<int>(CTrainingDlg::kCloseCommand)})
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { ShowTrainingDialog(!m_training.IsCreated()); },
            id);
    on(kCmdHelp, [this] { OpenHelp(); });
    on(kCmdHomePage, [this] { OpenHomePage(); });

    for (int command : kRuledCommands)
        Bind(
            wxEVT_UPDATE_UI,
            [this, command](wxUpdateUIEvent& event) {
                const FrameCommandState state = GetCommandState();
                event.Enable(IsCommandEnabledIn(command, state));
                if (const std::optional<bool> check = CommandCheckIn(command, state))
                    event.Check(*check);
            },
            ToWxId(command));
}

void CMainFrame::EditSettings() {
    CConfigDlg dialog(this);
    if (dialog.DoModal() != wxID_OK) return;
    m_chart->Redraw();
    m_tree->ApplyStyle();
    m_list->ApplyStyle();
    UpdateSiteCaptions();
}

void CMainFrame::ShowTrainingDialog(bool open) {
    if (open && !m_training.IsCreated())
        m_training.Create(this, [this] { return GetChartBrandCode(*m_chart); });
    else if (!open && m_training.IsCreated())
        m_training.Destroy();
    CheckCommand(kCmdTraining, open);
}

void CMainFrame::TogglePrintPreview() {
    // The preview hides the tree: no name box may stay, or open, in it unseen.
    m_tree->EndNameEdit();
    if (!m_preview.Toggle(this, m_client, m_printer, *m_chart)) return;
    const bool shown = m_preview.IsShown();
    // A pane chosen in the chart-only layout while the preview was up is the
    // one that comes back.
    if (!shown && GetLayout() == kCmdChartOnly && m_client != m_shownPane) {
        m_client->Hide();
        m_client = m_shownPane;
        m_client->Show();
    }
    EnableLayoutCommands(!shown);
    m_cursorWnd.Show(!shown);
    CheckCommand(kCmdPrintPreview, *CommandCheckIn(kCmdPrintPreview, GetCommandState()));
    UpdateCsvExportCommand();
    LayoutClient();
    m_tree->EditPendingLater();
}

void CMainFrame::ExportCsv() {
    // A path without a CP932 form comes back empty, and its save fails aloud.
    if (const std::optional<std::string> path =
            platform::ui::ChooseFile(this, platform::ui::FileDialogMode::Save,
                                     "カンマ区切りファイル (*.csv)|*.csv", {}, "csv"))
        ExportCsvTo(*path);
}

bool CMainFrame::ExportCsvTo(const String& path) {
    // Save keeps the path it wrote to: the view's own table is left alone.
    CCsvTable table = m_list->GetCsvTable();
    const bool written = table.Save(path.c_str());
    platform::ui::MessageBox(
        this, written ? "リストビューをCSV出力しました" : "リストビューのCSV出力に失敗しました",
        "Tessaro");
    return written;
}

// Help and the home page do not report a failure of the desktop's opener:
// wx would show it as an English error box.
void CMainFrame::OpenHelp() {
    const wxLogNull quiet;
    // Handed over as a document, never through a shell command line.
    wxLaunchDefaultApplication(ToWx(GetModuleFolder() + "/TesHelp.txt"));
}

void CMainFrame::OpenHomePage() {
    const wxLogNull quiet;
    if (const std::optional<String> address = HomePageAddress(*m_config))
        wxLaunchDefaultBrowser(ToWx(*address));
}
