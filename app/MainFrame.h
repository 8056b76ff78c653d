// CMainFrame: the one top-level window of the chart program. It owns the
// menu bar, the toolbar with the brand-code box, the status bar, two
// splitters, the brand tree and list views, the candle chart, the cursor
// window and the five browser panes; arranges them in one of four layouts;
// keeps its state in section "Window"; and starts the outside tools.
#pragma once

#include "app/ChartPrinter.h"
#include "app/CommandIds.h"
#include "app/CommandStates.h"
#include "app/PrintPreview.h"
#include "app/ProcessWait.h"
#include "app/TrainingDlg.h"
#include "chart/CandleCursorWnd.h"
#include "chart/ScreenPlacement.h"
#include "core/MessageBus.h"
#include "core/Rect.h"

#include <functional>
#include <memory>

#include <wx/frame.h>

class CBrandCodeBox;
class CBrandListView;
class CBrandTreeView;
class CCandleChart;
class CSplitter;
class CToolCommands;
class CBrowserPane;
class wxEventFilter;
class wxKeyEvent;
class wxToolBar;

class CMainFrame : public wxFrame, public CMessageListener {
public:
    // The frame of the process, made (without a window) when there is none.
    // wx deletes a top-level window's object with the window, so after a
    // close the next call makes a new one.
    static CMainFrame* GetInstance();

    // Creates the window and its whole window tree, reading section "Window";
    // the layout, the shown pane and the automatic price check are posted to
    // run once the loop runs. On failure the frame object is deleted.
    bool CreateFrame();

    void SetLayout(int command);
    // The current layout command; 32779 before the first layout is set. The
    // frame keeps it itself: on GTK a clicked menu item is checked before
    // its command arrives, so the checks cannot tell the layout being left.
    int GetLayout() const;
    void SaveSplitterPositions();
    // 32900 the chart, 32901 to 32905 browser tab 1 to 5.
    void ShowPane(int command);
    void UpdateSiteCaptions();
    void UpdateCsvExportCommand();
    void EnableLayoutCommands(bool enable);
    // Redraws the tree, refills the list from its item and reloads the chart.
    void RefreshViews();
    // state 1 on, 0 off, negative toggles.
    void ShowIndicator(int command, int state);
    void ShowCursorWindow(bool open);
    void ShowToolBar(bool show);
    void ShowStatusBar(bool show);
    // The check of the training command follows the request, not the outcome.
    void ShowTrainingDialog(bool open);
    // The print preview in place of the client area, or the client back.
    void TogglePrintPreview();
    // The settings dialog (command 32799); after OK the chart, the tree, the
    // list and the browser-tab captions take the new style.
    void EditSettings();
    // Asks for a file and writes the brand list's CSV table to it.
    void ExportCsv();
    // Writes the table to path and says whether that worked.
    bool ExportCsvTo(const String& path);
    // The state the command rules are applied to.
    FrameCommandState GetCommandState() const;

    // Starts the update tool; false when it is already running or did not
    // start. onSuccess runs once the tool has ended with exit code 0.
    bool RunDatabaseUpdater(int mode, const String& brandCode, int years,
                            std::function<void()> onSuccess);
    // The database tool (command 32810); the data are reloaded when it ends.
    void OnDatabaseEdit();
    // The update commands 10000 to 10017 and 32820 to 32822.
    void OnDatabaseDownload(int command);
    bool IsWaitingForTool() const;

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override;
    // A menu item's prompt while it is highlighted; the idle text "ﾚﾃﾞｨ"
    // elsewhere and once the menu closes, whatever the status bar showed.
    void DoGiveHelp(const wxString& text, bool show) override;
    // A key of the frame's table pressed in a window of the main loop (the
    // frame's own or one of its modeless owned windows) is handled by the
    // frame at once as its command; true when the key was taken. Modal
    // dialogs and the wait for a tool run loops of their own and keep their keys.
    bool PreTranslateKey(wxWindow* window, const wxKeyEvent& key);

    CCandleChart* GetChart() const { return m_chart; }
    CBrandTreeView* GetTreeView() const { return m_tree; }
    CBrandListView* GetListView() const { return m_list; }
    CSplitter* GetVerticalSplitter() const { return m_vertical; }
    CSplitter* GetHorizontalSplitter() const { return m_horizontal; }
    wxWindow* GetShownPane() const { return m_shownPane; }
    wxWindow* GetClientWindow() const { return m_client; }
    CCandleCursorWnd& GetCursorWindow() { return m_cursorWnd; }
    CBrandCodeBox* GetBrandCombo() const { return m_brandCombo; }
    CTrainingDlg& GetTrainingDialog() { return m_training; }
    CChartPrinter& GetPrinter() { return m_printer; }
    const CPrintPreview& GetPrintPreview() const { return m_preview; }
    bool IsCommandChecked(int command) const;
    bool IsCommandEnabled(int command) const;
    // Writes section "Window", what the child windows keep and the name
    // typed into the tree's box from what the program holds itself, asking
    // nothing of the X server and leaving every window as it is: also when
    // the display has gone.
    void WriteHeldState();
    // Runs when the frame closes, once its state is in the settings and
    // before any window goes.
    void SetOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

private:
    CMainFrame();
    ~CMainFrame() override;

    void OnCreate();
    // Closes the tree's name box and writes the held state; runs when the
    // frame closes, before any window is destroyed.
    void OnDestroy();
    // Each indicator switched on or off by its key of section "Window".
    void ShowIndicators();
    void WriteIndicatorKeys();
    void CreateMenuBar();
    void CreateToolBarBand();
    // The width the toolbar needs to show every button up to the code box.
    int ToolBarWidthThroughCodeBox() const;
    void BindCommands();
    // The commands of no window of their own: chart messages, help, browser.
    void BindViewCommands();
    void OpenHelp();
    void OpenHomePage();
    void RestorePlacement();
    void LayoutClient();
    // The placement's normal rectangle follows the window unless it is
    // maximized or minimized.
    void KeepNormalRect();
    void PostCommand(int command);
    void CheckCommand(int command, bool check);
    wxWindow* PaneOf(int command) const;
    void PlaceShownPane();
    CToolCommands MakeToolCommands() const;
    // After a tool changed the data: an empty pool would chart nothing
    // without saying why, so a quick file that did not load is reported.
    void ReportQuickFileReload(bool loaded);

    CSplitter* m_vertical = nullptr;
    CSplitter* m_horizontal = nullptr;
    CBrandTreeView* m_tree = nullptr;
    CBrandListView* m_list = nullptr;
    CCandleChart* m_chart = nullptr;
    CBrandCodeBox* m_brandCombo = nullptr;
    CCandleCursorWnd m_cursorWnd;
    CTrainingDlg m_training;
    CChartPrinter m_printer;
    CPrintPreview m_preview;
    CBrowserPane* m_panes[kBrowserTabs] = {};
    wxToolBar* m_toolBar = nullptr;
    CVariantMap* m_config = nullptr;
    CVariantMap* m_window = nullptr;
    wxWindow* m_shownPane = nullptr;
    int m_layout = kCmdChartOnly;
    // The toolbar is to be shown once the frame is mapped.
    bool m_toolBarPending = false;
    // What fills the client area: the vertical splitter, or the shown pane alone.
    wxWindow* m_client = nullptr;
    // The restored rectangle, kept while the window is maximized; the one
    // asked for until the window manager has placed the frame.
    CRect m_normalRect;
    std::shared_ptr<CWindowPlace> m_place;
    // The saved layout and maximized state are applied once the loop runs
    // and the window manager answers: a close before that keeps their keys
    // (and the splitters') as they were read. The maximize is waited for
    // until the window manager has had its chance to grant it.
    bool m_layoutPending = true;
    bool m_maximizePending = false;
    // The user has dragged a splitter's sash.
    bool m_sashDragged = false;
    CProcessWait m_databaseToolWait;
    CProcessWait m_updateToolWait;
    std::function<void()> m_onClose;
    // Offers every key event of the process to PreTranslateKey while the
    // frame lives.
    std::unique_ptr<wxEventFilter> m_keyFilter;
};

// The code of the brand the chart shows; empty when it shows none.
String GetChartBrandCode(const CCandleChart& chart);
