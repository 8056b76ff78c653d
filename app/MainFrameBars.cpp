// The main frame's menu bar, toolbar, browser-tab captions and the binding
// of its commands.
#include "app/AboutDlg.h"
#include "app/BrandCodeBox.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ProgramFiles.h"
#include "app/ToolCommands.h"
#include "chart/ChartStyle.h"
#include "core/SettingsDocument.h"
#include "platform/toolbar.h"
#include "platform/ui.h"

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

using platform::ui::ToWx;

// One row of a menu table: a command of 0 makes a separator and the rest of the row is ignored; a
// null prompt leaves the item without status-bar text.
struct MenuEntry {
    int command; // 0: separator
    const char* text;
    const char* prompt = nullptr; // shown in the status bar while highlighted
    bool checkable = false;
};

// Builds the items in table order, so the menu shows them as listed. The menu is handed back
// unowned until it is appended to the bar or to a parent menu, which then deletes it with itself.
wxMenu* MakeMenu(std::initializer_list<MenuEntry> entries) {
    auto* menu = new wxMenu();
    for (const MenuEntry& entry : entries) {
        if (entry.command == 0) {
            menu->AppendSeparator();
            continue;
        }
        // Command numbers go through ToWxId here, and BindCommands binds them through the same
        // function, so an item and its handler meet on the same wx id. Checkable rows become check
        // items so their check can follow the frame's state.
        menu->Append(ToWxId(entry.command), ToWx(entry.text),
                     entry.prompt ? ToWx(entry.prompt) : wxString(),
                     entry.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    return menu;
}

// A toolbar image of one character, for the buttons that have no stock
// picture, in the toolbar's own text colour.
wxBitmap LetterBitmap(const char* letter, const wxColour& colour) {
    // The letter is centred by integer halves of the spare room: a glyph 12 wide and 14 high is
    // drawn at (2, 0). A glyph larger than the box gets a negative offset and is clipped on both
    // sides.
    return platform::ui::TintedPicture(wxSize(16, 15), colour, [letter](wxDC& dc) {
        dc.SetFont(platform::ui::MakeFont("ＭＳ Ｐゴシック", 80));
        const wxString text = ToWx(letter);
        const wxSize size = dc.GetTextExtent(text);
        dc.DrawText(text, (16 - size.x) / 2, (15 - size.y) / 2);
    });
}

// The stock picture asked for at the same 16 by 15 size the toolbar's bitmap size is set to, so it
// is not scaled again.
wxBitmap Art(const wxArtID& id) {
    return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(16, 15));
}

// Pictures of our own where the theme's look disabled: a database drum, an
// information mark and the two browser arrows, in full colours.
wxBitmap ToolPicture(int command) {
    // The picture is painted on white and white is masked out afterwards, so anything drawn in
    // pure white would vanish too.
    wxBitmap bitmap(16, 15);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour outline(20, 20, 20);
    dc.SetPen(wxPen(outline));
    if (command == kCmdDatabaseEdit) {
        dc.SetBrush(wxBrush(wxColour(40, 90, 170)));
        // The drum is the body, then its bottom rim, then the lighter top, drawn last so it lies
        // over the body's upper edge.
        dc.DrawRectangle(2, 3, 12, 9);
        dc.DrawEllipse(2, 9, 12, 5);
        dc.SetBrush(wxBrush(wxColour(110, 160, 230)));
        dc.DrawEllipse(2, 1, 12, 5);
    } else if (command == kCmdAbout) {
        dc.SetBrush(wxBrush(wxColour(30, 90, 200)));
        dc.DrawEllipse(1, 0, 15, 15);
        dc.SetPen(*wxTRANSPARENT_PEN);
        // Almost-white instead of white: the mask below makes every pure white pixel transparent,
        // which would punch the dot and bar out of the mark.
        dc.SetBrush(wxBrush(wxColour(254, 254, 254)));
        dc.DrawRectangle(7, 3, 2, 2);
        dc.DrawRectangle(7, 6, 2, 6);
    } else {
        // An arrow pointing left; the forward one is its mirror.
        const bool back = command == kCmdBrowserBack;
        // Seven corners from the tip at (1, 7) round the shaft and back.
        const wxPoint left[] = {{1, 7}, {7, 1}, {7, 4}, {14, 4}, {14, 10}, {7, 10}, {7, 13}};
        wxPoint arrow[7];
        // Mirroring maps x to 15 - x with the same y, so the tip (1, 7) becomes (14, 7) for the
        // forward arrow.
        for (int i = 0; i < 7; ++i)
            arrow[i] = back ? left[i] : wxPoint(15 - left[i].x, left[i].y);
        dc.SetBrush(wxBrush(wxColour(30, 140, 50)));
        dc.DrawPolygon(7, arrow);
    }
    // The bitmap is released from the memory DC before the mask is made from it.
    dc.SelectObject(wxNullBitmap);
    // Every pure white pixel, which is the whole background, turns transparent.
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

} // namespace

// Six menus in bar order: file, edit, chart, database, window and help. Their commands act only
// once BindCommands has bound them.
void CMainFrame::CreateMenuBar() {
    auto* bar = new wxMenuBar();
    bar->Append(
        MakeMenu({
            {kCmdSettings, "各種設定(&C)"},
            {0, ""},
            {kCmdPrint, "印刷(&P)...\tCtrl+P", "アクティブなドキュメントを印刷します。"},
            {kCmdPrintPreview, "印刷プレビュー(&V)", "印刷プレビューを全画面で表示します。", true},
            {kCmdPageSetup, "ページ設定(&R)...", "プリンタと印刷オプションを変更します。"},
            {0, ""},
            {kCmdCsvExport, "銘柄リストのCSV出力(&S)"},
            {0, ""},
            {kCmdExit, "終了(&X)",
             "アプリケーションを終了します; ドキュメントを保存するか確認します。"},
        }),
        ToWx("ファイル(&F)"));
    bar->Append(MakeMenu({
                    {0, ""},
                    {kCmdScreeningEdit, "スクリーニングフィルタの編集(&F)", "スクリーニングの編集"},
                    {kCmdColumnSpecEdit, "銘柄ビューの編集(&V)", "銘柄リストビューの編集"},
                    {0, ""},
                    {kCmdNewScreening, "スクリーニングの新規作成(&S)", "新規スクリーニングの作成"},
                    {kCmdNewBookmark, "お気に入りの新規作成(&B)", "新規お気に入りの作成"},
                }),
                ToWx("編集(&E)"));
    // Every chart entry is checkable so its check can show whether that part of the chart is on.
    bar->Append(MakeMenu({
                    {32828, "高値と安値の表示(&H)", nullptr, true},
                    {0, ""},
                    {32829, "出来高(&V)", nullptr, true},
                    {32830, "信用残(&M)", nullptr, true},
                    {32831, "移動平均(&A)", nullptr, true},
                    {32840, "乖離率(&K)", nullptr, true},
                    {32832, "MACD(&D)", nullptr, true},
                    {32833, "RSI(&S)", nullptr, true},
                    {32834, "RCI(&C)", nullptr, true},
                    {32835, "ボリンジャーバンド(&B)", nullptr, true},
                    {32836, "ストキャスティクス(&T)", nullptr, true},
                    {32837, "ウィリアムズ%R(&W)", nullptr, true},
                    {32838, "ボリュームレシオ(&V)", nullptr, true},
                    {32839, "サイコロジカルライン(&P)", nullptr, true},
                    {32841, "パラボリック(&R)", nullptr, true},
                    {32842, "DMI(&I)", nullptr, true},
                    {32843, "一目均衡表(&O)", nullptr, true},
                    {32944, "自動トレンドライン(&L)", nullptr, true},
                }),
                ToWx("チャート(&C)"));

    // Each entry of the download, split and quick-DB submenus below is run through
    // OnDatabaseDownload, which takes the command number to choose the job.
    auto* database = MakeMenu({
        {kCmdDatabaseEdit, "データベースの編集(&E)", "データベースの編集"},
        {kCmdDatabaseStatus, "データベースのステータスを見る(&S)"},
        {0, ""},
        {kCmdAutoPriceCheck, "価格データのオートチェック(&A)"},
    });
    database->AppendSubMenu(MakeMenu({
                                {10006, "直近日分(&L)"},
                                {10007, "直近50日分(&F)"},
                                {10009, "直近日分(為替のみ)(&E)"},
                                {10008, "直近50日分(為替のみ)(&G)"},
                                {10010, "1年分(表示銘柄のみ)(&1)"},
                                {10011, "3年分(表示銘柄のみ)(&3)"},
                                {10012, "5年分(表示銘柄のみ)(&5)"},
                                {10013, "10年分(表示銘柄のみ)(&0)"},
                            }),
                            ToWx("価格データのダウンロード(&P)"));
    database->AppendSubMenu(MakeMenu({
                                {10005, "直近50週分(&F)"},
                                {10014, "1年分(表示銘柄のみ)(&1)"},
                                {10015, "3年分(表示銘柄のみ)(&3)"},
                                {10016, "5年分(表示銘柄のみ)(&5)"},
                                {10017, "10年分(表示銘柄のみ)(&0)"},
                            }),
                            ToWx("信用残データのダウンロード(&M)"));
    database->AppendSubMenu(MakeMenu({
                                {10003, "表示している銘柄のみ(&C)"},
                                {10004, "全ての銘柄(&A)"},
                            }),
                            ToWx("銘柄データのダウンロード(&B)"));
    database->AppendSubMenu(MakeMenu({
                                {10001, "表示している銘柄のみ(&C)"},
                                {10002, "管理している全ての銘柄(&A)"},
                            }),
                            ToWx("分割データのダウンロード(&D)"));
    database->AppendSubMenu(MakeMenu({
                                {kCmdRebuildQuickPrice, "株価用クイックDB(&P)"},
                                {kCmdRebuildQuickMargin, "信用残用クイックDB(&M)"},
                            }),
                            ToWx("クイックDBの再構成(&Q)"));
    bar->Append(database, ToWx("データベース(&D)"));

    // The tab entries carry fixed names here; UpdateSiteCaptions later replaces each with the
    // caption from the chart style and its digit.
    bar->Append(
        MakeMenu({
            {kCmdToolBar, "ツールバー(&T)", "ツールバーの表示/非表示を切り替えます。", true},
            {kCmdStatusBar, "ステータスバー(&S)", "ステータスバーの表示/非表示を切り替えます。",
             true},
            {kCmdCursorWindow, "カーソルウィンドウ(&R)", "カーソルウィンドウの表示切替", true},
            {kCmdTraining, "トレーニングモード(&G)", nullptr, true},
            {0, ""},
            {kCmdChartOnly, "チャートオンリー(&C)", nullptr, true},
            {kCmdLeftNavi, "レフトナビ(&L)", nullptr, true},
            {kCmdTopList, "トップリスト(&P)", nullptr, true},
            {kCmdBottomList, "ボトムリスト(&B)", nullptr, true},
            {0, ""},
            {kCmdShowChart, "チャート(&A)", nullptr, true},
            {kCmdShowChart + 1, "タブ1(&1)", nullptr, true},
            {kCmdShowChart + 2, "タブ2(&2)", nullptr, true},
            {kCmdShowChart + 3, "タブ3(&3)", nullptr, true},
            {kCmdShowChart + 4, "タブ4(&4)", nullptr, true},
            {kCmdShowChart + 5, "タブ5(&5)", nullptr, true},
        }),
        ToWx("ウィンドウ(&W)"));
    bar->Append(MakeMenu({
                    {kCmdHelp, "ヘルプ(&H)"},
                    {kCmdAbout, "バージョン情報(&V)",
                     "バージョン情報や著作権などのアプリケーションの情報を表示します。"},
                    {kCmdHomePage, "ホームページへ(&H)"},
                }),
                ToWx("ヘルプ(&H)"));
    SetMenuBar(bar);
    platform::ui::LetGoOfMenuBarWithoutMenu(bar);
    SetTitle("Tessaro");
    const wxIcon icon = GetProgramIcon();
    // The icon is set only when it loaded; a frame without one keeps the platform's default.
    if (icon.IsOk()) SetIcon(icon);
}

namespace {

// Shared by the real toolbar and the measuring one, so the measured width matches what is shown.
constexpr long kToolBarStyle = wxTB_HORIZONTAL | wxTB_FLAT | wxTB_HORZ_TEXT | wxTB_NODIVIDER;

// The buttons of toolbar 128 in their order; the code box goes after 月
// (UpdateSiteCaptions). Without `all`, the buttons end at the box's place.
void AddToolButtons(wxToolBar* bar, bool all) {
    // Every picture below is made at this size, so none is scaled.
    bar->SetToolBitmapSize(wxSize(16, 15));
    auto add = [bar](int id, const wxBitmap& bitmap, const char* tip,
                     wxItemKind kind = wxITEM_NORMAL) {
        // Buttons get no label, only a tip; buttons without a tip (the pane buttons) get their
        // labels set directly.
        bar->AddTool(ToWxId(id), wxString(), bitmap, tip ? ToWx(tip) : wxString(), kind);
        if (tip) platform::toolbar::ShowAsPicture(bar, ToWxId(id), tip);
    };
    add(kCmdPrint, Art(wxART_PRINT), "印刷");
    bar->AddSeparator();
    add(kCmdNewScreening, Art(wxART_NEW), "新規スクリーニングの作成");
    add(kCmdNewBookmark, Art(wxART_ADD_BOOKMARK), "新規お気に入りの作成");
    add(kCmdScreeningEdit, Art(wxART_FIND), "スクリーニングの編集");
    add(kCmdColumnSpecEdit, Art(wxART_REPORT_VIEW), "銘柄リストビューの編集");
    bar->AddSeparator();
    add(kCmdWiderCandles, Art(wxART_PLUS), "ローソク足を広く");
    add(kCmdNarrowerCandles, Art(wxART_MINUS), "ローソク足を狭く");
    // The letter pictures take the toolbar's own text colour, so they stay readable on light and
    // dark themes alike.
    const wxColour text = bar->GetForegroundColour();
    add(kCmdDailyChart, LetterBitmap("日", text), "日足チャート");
    add(kCmdWeeklyChart, LetterBitmap("週", text), "週足チャート");
    add(kCmdMonthlyChart, LetterBitmap("月", text), "月足チャート");
    // The measuring toolbar stops after the monthly button, where UpdateSiteCaptions puts the code
    // box.
    if (!all) return;
    bar->AddSeparator();
    add(kCmdDatabaseEdit, ToolPicture(kCmdDatabaseEdit), "データベースの編集");
    add(kCmdCursorWindow, Art(wxART_LIST_VIEW), "カーソルウィンドウの表示切替");
    add(kCmdAbout, ToolPicture(kCmdAbout), "バージョン情報");
    bar->AddSeparator();
    add(kCmdBrowserBack, ToolPicture(kCmdBrowserBack), "ブラウザの戻る");
    add(kCmdBrowserForward, ToolPicture(kCmdBrowserForward), "ブラウザの次へ");
    // The chart button and the five tab buttons are check items; the command rules check the one
    // whose pane is shown.
    add(kCmdShowChart, LetterBitmap("足", text), nullptr, wxITEM_CHECK);
    bar->FindById(ToWxId(kCmdShowChart))->SetLabel(ToWx("チャート"));
    for (int tab = 1; tab <= kBrowserTabs; ++tab)
        add(kCmdShowChart + tab, Art(wxART_NORMAL_FILE), nullptr, wxITEM_CHECK);
}

} // namespace

// The code box is not placed here: UpdateSiteCaptions inserts it later and needs m_toolBar to
// exist first.
void CMainFrame::CreateToolBarBand() {
    m_toolBar = CreateToolBar(kToolBarStyle);
    AddToolButtons(m_toolBar, true);
    m_toolBar->Realize();
}

// m_brandCombo must already exist, since its font and size are copied.
int CMainFrame::ToolBarWidthThroughCodeBox() const {
    // Measured on a toolbar that is never shown: GTK moves what does not fit
    // into its overflow menu, where the code box cannot be used.
    auto* bar = new wxToolBar(const_cast<CMainFrame*>(this), wxID_ANY, wxDefaultPosition,
                              wxDefaultSize, kToolBarStyle);
    bar->Hide();
    AddToolButtons(bar, false);
    // A plain combo box with the code box's font and size takes its room in the measurement.
    auto* box = new wxComboBox(bar, wxID_ANY);
    box->SetFont(m_brandCombo->GetFont());
    box->SetSize(m_brandCombo->GetSize());
    bar->AddControl(box);
    bar->Realize();
    const int width = bar->GetBestSize().x;
    // The box is a child of the toolbar and goes with it, so nothing of the measurement is left
    // behind.
    bar->Destroy();
    return width;
}

void CMainFrame::UpdateSiteCaptions() {
    // The chart section wins; the names the settings dialog sets come from
    // the current style.
    CChartStyle style;
    style.Bind();
    for (int tab = 1; tab <= kBrowserTabs; ++tab) {
        // Tab 2, for example, reads SITE_Descr2 and gets the menu label "caption(&2)".
        const String caption = style.Get(FormatText("SITE_Descr%d", tab), 0).ToString();
        m_toolBar->FindById(ToWxId(kCmdShowChart + tab))->SetLabel(ToWx(caption));
        GetMenuBar()->SetLabel(ToWxId(kCmdShowChart + tab),
                               ToWx(FormatText("%s(&%d)", caption.c_str(), tab)));
    }
    // One box at a time: a new one replaces the old in its place.
    int position = m_toolBar->GetToolPos(ToWxId(kCmdBrandCombo));
    // First call: no box yet, so it goes right after the monthly button. Later calls: the old box
    // is deleted and the new one takes its position.
    if (position == wxNOT_FOUND)
        position = m_toolBar->GetToolPos(ToWxId(kCmdMonthlyChart)) + 1;
    else
        m_toolBar->DeleteTool(ToWxId(kCmdBrandCombo));
    // The box's id is the command's, which finds its place when it is replaced.
    m_brandCombo = new CBrandCodeBox(m_toolBar, ToWxId(kCmdBrandCombo), this);
    m_brandCombo->SetFont(platform::ui::MakeFont("ＭＳ Ｐゴシック", 100));
    // The width scales with the font: at a character width of 7 pixels the box is 53 × 7 = 371
    // pixels wide.
    m_brandCombo->SetSize(wxSize((45 + 8) * m_brandCombo->GetCharWidth(), -1));
    m_toolBar->InsertControl(position, m_brandCombo);
    // Realize is needed after the insert, or the toolbar keeps its old arrangement.
    m_toolBar->Realize();
}

// Each handler captures the frame and is bound on it, so the handlers live and die with the frame.
void CMainFrame::BindCommands() {
    auto on = [this](int id, std::function<void()> handler) {
        Bind(
            wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, ToWxId(id));
    };
    // Close rather than Destroy, so the frame's close handling runs before any window goes.
    on(kCmdExit, [this] { Close(); });
    for (int layout : kLayoutCommands)
        on(layout, [this, layout] { SetLayout(layout); });
    // The loop starts at 0: kCmdShowChart itself shows the chart, and 1 to kBrowserTabs show the
    // browser tabs.
    for (int tab = 0; tab <= kBrowserTabs; ++tab)
        on(kCmdShowChart + tab, [this, tab] { ShowPane(kCmdShowChart + tab); });
    // Decided from the bars themselves: GTK flips a menu item's check before
    // its command arrives.
    on(kCmdToolBar, [this] { ShowToolBar(!m_toolBar->IsShown()); });
    on(kCmdStatusBar, [this] { ShowStatusBar(!GetStatusBar()->IsShown()); });
    // The cursor window is judged by whether it exists, so a command opens it when it has none and
    // closes it otherwise.
    on(kCmdCursorWindow, [this] { ShowCursorWindow(!m_cursorWnd.IsCreated()); });
    for (const IndicatorToggle& toggle : kIndicatorToggles)
        on(toggle.command, [this, command = toggle.command] { ShowIndicator(command, -1); });
    on(kCmdAbout, [this] {
        CAboutDlg about(this);
        // The about box lives on the stack and is gone once its modal loop ends.
        about.ShowModal();
    });
    BindViewCommands();
    on(kCmdDatabaseEdit, [this] { OnDatabaseEdit(); });
    // Every number in this range is bound, whether or not a menu item uses it.
    for (int command = kCmdAutoPriceCheck; command <= kCmdLastDownload; ++command)
        on(command, [this, command] { OnDatabaseDownload(command); });
    // These three are bound separately because their numbers lie outside that range.
    for (int command : {kCmdDatabaseStatus, kCmdRebuildQuickPrice, kCmdRebuildQuickMargin})
        on(command, [this, command] { OnDatabaseDownload(command); });
}
