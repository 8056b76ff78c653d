// The main frame: creation from section "Window", the four layouts and the
// shown pane, the bus messages, and the state written back when it closes.
#include "app/MainFrame.h"

#include "app/CommandIds.h"
#include "app/FrameKeys.h"
#include "app/MessageLoop.h"
#include "app/Splitter.h"
#include "app/BrowserPane.h"
#include "chart/CandleChart.h"
#include "chart/ChartStyle.h"
#include "chart/ScreenPlacement.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandListView.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/BrandTreeView.h"
#include "navigation/UserFilterManager.h"
#include "platform/toolbar.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

CMainFrame* g_frame = nullptr;

// Splitter keys of the layouts that show the list: the vertical splitter's
// position, then the horizontal one's, each with its default.
struct LayoutKeys {
    int command;
    const char* widthKey;
    int widthDefault;
    const char* heightKey;
    int heightDefault;
};

const LayoutKeys kLayoutKeys[] = {
    {kCmdLeftNavi, "LeftNaviWidth", 200, "LeftNaviHeight", 200},
    {kCmdTopList, "TopBottomListWidth", 160, "TopListHeight", 100},
    {kCmdBottomList, "TopBottomListWidth", 160, "BottomListHeight", 300},
};

const LayoutKeys* FindLayoutKeys(int command) {
    for (const LayoutKeys& keys : kLayoutKeys)
        if (keys.command == command) return &keys;
    return nullptr;
}

const CRect kDefaultWindowRect{100, 100, 400, 400};
// A first start shows a chart of this size at least.
const wxSize kFirstStartSize(1000, 720);
// The frame's border around its toolbar.
constexpr int kFrameMargin = 16;

// A window manager's own border, and wx's guess at it, put a frame on its
// way to maximized this far off the work area's corner.
constexpr int kMaximizeStepSlack = 8;

// Whether the point lies at the top-left corner of a screen's work area,
// where a window manager puts a frame it maximizes.
bool IsAtAWorkAreaCorner(const wxPoint& point) {
    const std::vector<CRect> areas = ScreenWorkAreas();
    return std::any_of(areas.begin(), areas.end(), [&](const CRect& area) {
        return std::abs(point.x - area.left) <= kMaximizeStepSlack &&
               std::abs(point.y - area.top) <= kMaximizeStepSlack;
    });
}

// The status bar's text while no menu prompt is shown.
wxString IdleText() {
    return platform::ui::ToWx("ﾚﾃﾞｨ");
}

// A stored position that leaves the first pane unusable (a collapsed
// splitter saved by an older version) gives the default.
int UsableSplitterPosition(const CVariantMap& window, const char* key, int fallback) {
    const int position = window.Get(key, fallback).ToInt();
    return position < CSplitter::kLeastPaneSize ? fallback : position;
}

// wx's key events before any window sees them: GTK sends the owned windows'
// keys to those windows alone, and the code box would take its editing keys.
class FrameKeyFilter : public wxEventFilter {
public:
    explicit FrameKeyFilter(CMainFrame& frame) : m_frame(frame) { wxEvtHandler::AddFilter(this); }
    ~FrameKeyFilter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_CHAR_HOOK) return Event_Skip;
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        return window && m_frame.PreTranslateKey(window, static_cast<wxKeyEvent&>(event))
                   ? Event_Processed
                   : Event_Skip;
    }

private:
    CMainFrame& m_frame;
};

} // namespace

String GetChartBrandCode(const CCandleChart& chart) {
    return chart.GetBrandCode();
}

CMainFrame* CMainFrame::GetInstance() {
    if (!g_frame || wxTheApp->IsScheduledForDestruction(g_frame)) g_frame = new CMainFrame();
    return g_frame;
}

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    CMessageBus::GetInstance().Unsubscribe(this);
    if (g_frame == this) g_frame = nullptr;
    // The frame's going ends the program: normally with 1, and with 0 when
    // it closed while a tool was being waited for. Child windows write their
    // settings as they are destroyed after this, still inside the loop.
    if (m_window) CMessageLoop::PostQuit(IsWaitingForTool() ? 0 : 1);
}

bool CMainFrame::CreateFrame() {
    if (!Create(nullptr, wxID_ANY, "Tessaro", wxDefaultPosition, wxDefaultSize,
                wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN)) {
        // No window will ever delete this object.
        delete this;
        return false;
    }
    OnCreate();
    return true;
}

void CMainFrame::OnCreate() {
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    m_config = &settings.GetSection("Config");
    m_window = &settings.GetSection("Window");

    CreateMenuBar();
    CreateToolBarBand();
    UpdateSiteCaptions();
    CreateStatusBar(1);
    SetStatusText(IdleText());

    m_vertical = new CSplitter(this, true);
    m_horizontal = new CSplitter(m_vertical, false);
    m_tree = new CBrandTreeView();
    m_tree->Create(m_vertical);
    m_list = new CBrandListView();
    m_list->Create(m_horizontal);
    m_chart = new CCandleChart();
    m_chart->Create(m_horizontal);
    for (int i = 0; i < kBrowserTabs; ++i) {
        m_panes[i] = new CBrowserPane();
        m_panes[i]->SetTabNumber(i + 1);
        // Hidden at start: their web views wait until they are first shown.
        m_panes[i]->CreatePane(m_horizontal, true);
        m_panes[i]->Hide();
    }

    m_shownPane = m_chart;
    // Sized first, so that no pane is ever laid out in a window of no size.
    m_client = m_vertical;
    LayoutClient();
    m_vertical->SetPanes(m_tree, m_horizontal, 0);
    m_horizontal->SetPanes(m_list, m_chart, 0);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
        KeepNormalRect();
        LayoutClient();
        if (IsMaximized()) m_maximizePending = false;
    });
    // The window manager may tell the state after the new size.
    Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent& event) {
        event.Skip();
        if (IsMaximized()) m_maximizePending = false;
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        KeepNormalRect();
        event.Skip();
    });
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [this](wxSplitterEvent& event) {
        m_sashDragged = true;
        event.Skip();
    });
    // Made before the frame, the cursor window would be mapped under it.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && event.GetEventObject() == this)
            CallAfter([this] {
                if (m_toolBarPending) ShowToolBar(true);
                m_toolBarPending = false;
                platform::ui::KeepOwnedWindowsAbove(this);
            });
    });
    // A window manager that met the cursor window or a box of the start
    // before the frame keeps them above the frame only once told the owner
    // again, which it may not have taken in yet when the frame is shown:
    // again whenever the frame comes forward.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive()) CallAfter([this] { platform::ui::KeepOwnedWindowsAbove(this); });
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        OnDestroy();
        if (m_onClose) m_onClose();
        event.Skip();
    });
    BindCommands();
    m_keyFilter = std::make_unique<FrameKeyFilter>(*this);
    UpdateCsvExportCommand();

    ShowToolBar(m_window->Get("ToolBarToggle", 1).ToInt() != 0);
    ShowStatusBar(m_window->Get("StatusBarToggle", 1).ToInt() != 0);
    RestorePlacement();
    // GTK lays out a toolbar at a width of nothing while a window manager
    // decorates the new frame, and complains; it is shown once mapped.
    m_toolBarPending = m_toolBar->IsShown();
    m_toolBar->Hide();

    const int layout = m_window->Get("Layout", kCmdTopList).ToInt();
    PostCommand(IsLayoutCommand(layout) ? layout : kCmdTopList);
    m_maximizePending = m_window->Get("Maximized", 0).ToInt() != 0;
    if (m_maximizePending) {
        CallAfter([this] { Maximize(); });
        // A window manager that does not maximize the frame leaves it as the
        // user sees it: from then on its state and splitters are saved.
        platform::ui::OnceMaximizeHadItsChance(this, [this] { m_maximizePending = false; });
    }
    PostCommand(kCmdShowChart);

    ShowCursorWindow(m_window->Get("CursorToggle", 1).ToInt() != 0);
    ShowIndicators();
    m_chart->SetBarWidth(m_window->Get("ChartBarWidth", 4).ToInt(), false);
    m_chart->SetBodyWidth(m_window->Get("ChartBarWidth2", 10).ToInt(), false);

    CMessageBus& bus = CMessageBus::GetInstance();
    bus.Subscribe(this, "BrandGroupChanged");
    bus.Subscribe(this, "BookmarkAddCurrentBrand");
    bus.Subscribe(this, "RefreshViews");
    m_tree->SelectDefaultItem();
    PostCommand(kCmdAutoPriceCheck);
    // Read as the chart reads its settings: the settings dialog writes the style.
    CChartStyle style;
    style.Bind();
    bus.Send("CandleChangeBrand", this, CVariantMap("Brand", style.Get("InitialBrand", 1001)));
}

void CMainFrame::RestorePlacement() {
    const std::vector<CRect> screens = ScreenWorkAreas();
    // Room for every tool up to the code box and for the overflow arrow that
    // GTK shows as soon as a later tool does not fit.
    const int leastWidth = ToolBarWidthThroughCodeBox() +
                           platform::toolbar::OverflowArrowWidth(m_toolBar) + kFrameMargin;
    CRect rect = RectFromString(m_window->Get("MainWindowRect", "").ToString());
    // A first start, or a rectangle without area, which would open an
    // invisible window: the default corner with room for the whole toolbar,
    // within the work area.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        rect = {kDefaultWindowRect.left, kDefaultWindowRect.top,
                kDefaultWindowRect.left +
                    std::max(m_toolBar->GetBestSize().x + kFrameMargin, kFirstStartSize.x),
                kDefaultWindowRect.top + kFirstStartSize.y};
        if (!screens.empty()) rect = ShrinkIntoArea(rect, screens.front(), leastWidth, 0);
    }
    // Saved on a larger screen, or one that is gone: fitted into this one.
    rect = FitOntoScreens(rect, screens, leastWidth, 0);
    SetMinSize(wxSize(leastWidth, -1));
    m_normalRect = rect;
    m_place =
        PlaceWhenShown(this, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CMainFrame::OnDestroy() {
    m_keyFilter.reset();
    // A name typed into the tree's box and not yet confirmed is kept, as a
    // layout change keeps it, before the settings are written.
    m_tree->FinishNameEdit();
    WriteHeldState();
}

void CMainFrame::WriteHeldState() {
    m_tree->KeepTypedName();
    WriteIndicatorKeys();
    // A frame still being put at its place (again, once the window manager
    // told its frame's sizes late) is saved at that place.
    const CRect normal = m_place && !m_place->Settled() ? CRect{m_place->Left(), m_place->Top(),
                                                                m_place->Left() + m_place->Width(),
                                                                m_place->Top() + m_place->Height()}
                                                        : m_normalRect;
    m_window->Set("MainWindowRect", RectToVariant(normal));
    if (!m_maximizePending) m_window->Set("Maximized", IsMaximized() ? 1 : 0);
    m_window->Set("CursorToggle", IsCommandChecked(kCmdCursorWindow) ? 1 : 0);
    m_window->Set("StatusBarToggle", IsCommandChecked(kCmdStatusBar) ? 1 : 0);
    m_window->Set("ToolBarToggle", IsCommandChecked(kCmdToolBar) ? 1 : 0);
    m_window->Set("ChartBarWidth", m_chart->GetZoom());
    m_window->Set("ChartBarWidth2", m_chart->GetBodyPosition());
    if (!m_layoutPending) m_window->Set("Layout", GetLayout());
    // Before the frame has its size the splitters are cut to the size they
    // have; a sash the user dragged is where the user left it.
    if (!m_layoutPending && (!m_maximizePending || m_sashDragged)) SaveSplitterPositions();
    // What the children also write as they are destroyed.
    m_list->SaveColumnWidths();
    m_cursorWnd.SavePlacement();
}

void CMainFrame::KeepNormalRect() {
    if (!m_place || !m_place->Settled() || IsMaximized() || IsIconized() ||
        platform::ui::MaximizedByWindowManager(this))
        return;
    const wxRect r = GetRect();
    if (m_place->IsPlacingStep(r)) return;
    // While the start's maximize waits for the window manager, the window
    // manager moves and sizes the frame on its way to maximized before GTK
    // tells the state: to the corner of the work area, or larger. A move at
    // the size the start gave the frame to anywhere else is the user's.
    if (m_maximizePending && (r.GetSize() != wxSize(m_normalRect.right - m_normalRect.left,
                                                    m_normalRect.bottom - m_normalRect.top) ||
                              IsAtAWorkAreaCorner(r.GetPosition())))
        return;
    m_normalRect = {r.x, r.y, r.x + r.width, r.y + r.height};
}

void CMainFrame::PostCommand(int command) {
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, ToWxId(command)));
}

bool CMainFrame::PreTranslateKey(wxWindow* window, const wxKeyEvent& key) {
    if (wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop() || IsWaitingForTool()) return false;
    const wxWindow* top = wxGetTopLevelParent(window);
    const auto* dialog = dynamic_cast<const wxDialog*>(top);
    if (top != this && (!top || top->GetParent() != this || (dialog && dialog->IsModal())))
        return false;
    const int command = FrameKeyCommand(key.GetKeyCode(), key.GetModifiers());
    if (!command) return false;
    // At once, as a menu click is: keys read after this one then go to what
    // the command opened (a second Ctrl+P to the print dialog) and never
    // queue a second print behind the first.
    wxCommandEvent event(wxEVT_MENU, ToWxId(command));
    event.SetEventObject(this);
    ProcessWindowEvent(event);
    return true;
}

void CMainFrame::LayoutClient() {
    if (m_client) m_client->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
}

bool CMainFrame::IsCommandChecked(int command) const {
    const wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(ToWxId(command)) : nullptr;
    return item && item->IsCheckable() && item->IsChecked();
}

bool CMainFrame::IsCommandEnabled(int command) const {
    const wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(ToWxId(command)) : nullptr;
    return item && item->IsEnabled();
}

void CMainFrame::CheckCommand(int command, bool check) {
    if (wxMenuItem* item = GetMenuBar()->FindItem(ToWxId(command))) item->Check(check);
}

void CMainFrame::SetLayout(int command) {
    // The preview stands in for the client area the layouts arrange.
    if (!IsLayoutCommand(command) || m_preview.IsShown()) return;
    // Moving the tree remakes its GTK window: a name box open in it, or
    // opening meanwhile, would be handed keys while it has no window.
    m_tree->EndNameEdit();
    SaveSplitterPositions();
    m_layout = command;
    m_layoutPending = false;
    for (int layout : kLayoutCommands)
        CheckCommand(layout, layout == command);

    Freeze();
    auto reparent = [](wxWindow* window, wxWindow* parent) {
        if (window->GetParent() != parent) window->Reparent(parent);
    };
    auto reparentPanes = [&](wxWindow* parent) {
        reparent(m_chart, parent);
        for (CBrowserPane* pane : m_panes)
            reparent(pane, parent);
    };
    const LayoutKeys* keys = FindLayoutKeys(command);
    const int width =
        keys ? UsableSplitterPosition(*m_window, keys->widthKey, keys->widthDefault) : 0;
    const int height =
        keys ? UsableSplitterPosition(*m_window, keys->heightKey, keys->heightDefault) : 0;
    switch (command) {
    case kCmdChartOnly:
        reparent(m_tree, m_horizontal);
        reparent(m_list, m_horizontal);
        m_horizontal->SetPanes(m_tree, m_list, m_horizontal->GetSashPosition());
        m_vertical->SetPanes(m_horizontal, nullptr, 0);
        reparentPanes(this);
        m_vertical->Hide();
        m_client = m_shownPane;
        break;
    case kCmdLeftNavi:
        reparent(m_tree, m_horizontal);
        reparent(m_list, m_horizontal);
        reparentPanes(m_vertical);
        m_horizontal->SetPanes(m_tree, m_list, height);
        m_vertical->SetPanes(m_horizontal, m_shownPane, width);
        break;
    default: // the two layouts with the list beside the tree
        reparent(m_tree, m_vertical);
        reparent(m_list, m_horizontal);
        reparentPanes(m_horizontal);
        m_vertical->SetPanes(m_tree, m_horizontal, width);
        if (command == kCmdTopList)
            m_horizontal->SetPanes(m_list, m_shownPane, height);
        else
            m_horizontal->SetPanes(m_shownPane, m_list, height);
        break;
    }
    if (command != kCmdChartOnly) {
        m_client = m_vertical;
        m_vertical->Show();
    }
    m_shownPane->Show();
    LayoutClient();
    Thaw();
    UpdateCsvExportCommand();
    // A rename that waited while the tree was hidden takes its box again.
    m_tree->EditPendingLater();
}

int CMainFrame::GetLayout() const {
    return m_layout;
}

void CMainFrame::SaveSplitterPositions() {
    if (const LayoutKeys* keys = FindLayoutKeys(GetLayout())) {
        m_window->Set(keys->widthKey, m_vertical->GetSashPosition());
        m_window->Set(keys->heightKey, m_horizontal->GetSashPosition());
    }
}

wxWindow* CMainFrame::PaneOf(int command) const {
    if (command == kCmdShowChart) return m_chart;
    const int tab = command - kCmdShowChart;
    return tab >= 1 && tab <= kBrowserTabs ? m_panes[tab - 1] : nullptr;
}

void CMainFrame::PlaceShownPane() {
    switch (GetLayout()) {
    case kCmdChartOnly:
        // The preview keeps the client area; the pane takes it when the
        // preview closes.
        if (!m_preview.IsShown()) m_client = m_shownPane;
        break;
    case kCmdLeftNavi:
        m_vertical->SetPanes(m_horizontal, m_shownPane, m_vertical->GetSashPosition());
        break;
    case kCmdTopList:
        m_horizontal->SetPanes(m_list, m_shownPane, m_horizontal->GetSashPosition());
        break;
    default:
        m_horizontal->SetPanes(m_shownPane, m_list, m_horizontal->GetSashPosition());
        break;
    }
}

void CMainFrame::ShowPane(int command) {
    wxWindow* pane = PaneOf(command);
    if (!pane) return;
    if (m_shownPane != pane) m_shownPane->Hide();
    m_shownPane = pane;
    PlaceShownPane();
    // Shown alone it would cover the preview.
    if (!m_preview.IsShown() || GetLayout() != kCmdChartOnly) pane->Show();
    LayoutClient();
    for (int tab = 0; tab <= kBrowserTabs; ++tab) {
        const int id = kCmdShowChart + tab;
        m_toolBar->ToggleTool(ToWxId(id), id == command);
        CheckCommand(id, id == command);
    }
}

void CMainFrame::UpdateCsvExportCommand() {
    GetMenuBar()->Enable(ToWxId(kCmdCsvExport),
                         IsCommandEnabledIn(kCmdCsvExport, GetCommandState()));
}

void CMainFrame::EnableLayoutCommands(bool enable) {
    for (int command : kLayoutCommands)
        GetMenuBar()->Enable(ToWxId(command), enable);
}

void CMainFrame::RefreshViews() {
    m_tree->Refresh();
    m_tree->Update();
    m_list->ShowTreeItem(nullptr);
    m_chart->UpdateView(true);
}

void CMainFrame::ShowCursorWindow(bool open) {
    if (open && !m_cursorWnd.IsCreated()) {
        if (m_cursorWnd.Create(this)) {
            // Window managers give it a close box all the same: closing it
            // there hides it as the command does, so the check and the saved
            // toggle follow.
            m_cursorWnd.GetWindow()->Bind(wxEVT_CLOSE_WINDOW,
                                          [this](wxCloseEvent&) { ShowCursorWindow(false); });
            SetFocus();
        }
    } else if (!open && m_cursorWnd.IsCreated()) {
        m_cursorWnd.Destroy();
    }
    CheckCommand(kCmdCursorWindow, open);
}

void CMainFrame::ShowToolBar(bool show) {
    m_toolBarPending = false;
    m_toolBar->Show(show);
    CheckCommand(kCmdToolBar, show);
    SendSizeEvent();
}

void CMainFrame::ShowStatusBar(bool show) {
    GetStatusBar()->Show(show);
    CheckCommand(kCmdStatusBar, show);
    SendSizeEvent();
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show) {
    // GTK reports leaving an item (no help) also after the menu has closed.
    if (GetStatusBar()) SetStatusText(show && !text.empty() ? text : IdleText());
}

void CMainFrame::OnMessage(const String& name, const void*, const CVariantMap& params) {
    if (name == "BrandGroupChanged") {
        UpdateCsvExportCommand();
    } else if (name == "BookmarkAddCurrentBrand") {
        CFilterBookmark* bookmark =
            CUserFilterManager::Instance().FindBookmark(params.Get("Name", 0).ToString());
        const String code = GetChartBrandCode(*m_chart);
        // Without a charted brand there is nothing to add.
        if (!bookmark || code.empty()) return;
        // A brand it holds already changes nothing: nothing to write.
        if (!bookmark->Add(code)) return;
        // A failed write leaves the bookmark as its file is, and the list shows that.
        SaveBookmark(*bookmark);
        m_list->ShowTreeItem(nullptr);
    } else if (name == "RefreshViews") {
        RefreshViews();
    }
}
