// The brand tree in the running main frame: its groups and default node,
// the selection message, in-place renames with their refusals, the tree's
// own name box across layout changes, the items' menus copying and deleting
// bookmarks, and brand rows dropped on the tree.
#include "../library/CommandOutput.h"
#include "../common/ModalDriver.h"
#include "../common/SmallDisk.h"
#include "../library/FileSizeLimit.h"
#include "GtkComplaints.h"
#include "StartupFixture.h"

#include "core/UserFolders.h"
#include "navigation/BTIEditDlg.h"
#include "navigation/BrandListView.h"
#include "navigation/BrandTreeView.h"

#include <memory>

#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct GroupChanges : CMessageListener {
    GroupChanges() { CMessageBus::GetInstance().Subscribe(this, "BrandGroupChanged"); }
    ~GroupChanges() override { CMessageBus::GetInstance().Unsubscribe(this); }
    void OnMessage(const String&, const void* sender, const CVariantMap& params) override {
        senders.push_back(sender);
        items.push_back(params.Get("BTI").ToUInt64());
    }
    std::vector<const void*> senders;
    std::vector<uint64_t> items;
};

uint64_t Address(const void* item) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
}

String Label(const wxTreeCtrl& tree, const wxTreeItemId& node) {
    return platform::ui::FromWx(tree.GetItemText(node));
}

std::vector<String> ChildLabels(const wxTreeCtrl& tree, const wxTreeItemId& parent) {
    std::vector<String> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId node = tree.GetFirstChild(parent, cookie); node.IsOk();
         node = tree.GetNextChild(parent, cookie))
        labels.push_back(Label(tree, node));
    return labels;
}

// The child of the parent (the hidden root for none) with the label.
wxTreeItemId Child(const wxTreeCtrl& tree, const String& label,
                   wxTreeItemId parent = wxTreeItemId()) {
    if (!parent.IsOk()) parent = tree.GetRootItem();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId node = tree.GetFirstChild(parent, cookie); node.IsOk();
         node = tree.GetNextChild(parent, cookie))
        if (Label(tree, node) == label) return node;
    return wxTreeItemId();
}

wxTreeItemId Bookmark(const wxTreeCtrl& tree, const String& label) {
    return Child(tree, label, Child(tree, "お気に入り"));
}

// A key typed into the in-place edit box, as GTK delivers it.
void TypeKey(wxTextCtrl& edit, int key) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
    event.SetEventObject(&edit);
    edit.GetEventHandler()->ProcessEvent(event);
}

bool Editing(CMainFrame& frame, const char* text) {
    const wxTextCtrl* edit = frame.GetTreeView()->GetEditControl();
    return edit && platform::ui::FromWx(edit->GetValue()) == text;
}

// Chooses the entry of the selected node's popup menu with the text.
void ChooseMenuEntry(CBrandTreeView& tree, const char* text) {
    const std::unique_ptr<wxMenu> menu = tree.MakeItemMenu();
    ASSERT_TRUE(menu);
    const int id = menu->FindItem(platform::ui::ToWx(text));
    ASSERT_NE(id, wxNOT_FOUND) << text;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&tree);
    tree.ProcessWindowEvent(event);
}

class BrandTreeViewTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        MakeData();
        WriteTool("Quillet", 0);
        // The default profile's bookmark and one screening of its filter.
        CCsvTable& bookmarks = settings.GetList("Bookmark");
        bookmarks.AddRow(CVariant("お気に入り"), 2);
        bookmarks.SetCell(CVariant("お気に入り"), 1, CVariant("0"));
        CCsvTable& screenings = settings.GetList("Screening");
        screenings.AddRow(CVariant("GC"), 3);
        screenings.SetCell(CVariant("GC"), 1, CVariant("ゴールデンクロス(5日・25日)"));
    }
    std::string ProfileFile(const std::string& name) const {
        return userFolder + "/profile/" + name;
    }
    std::string ReadProfileFile(const std::string& name) const {
        std::string data;
        platform::fs::ReadFile(ProfileFile(name), data);
        return data;
    }
    bool HasProfileFile(const std::string& name) const {
        return platform::fs::Exists(ProfileFile(name));
    }
    static CCsvTable& Table(const char* name) {
        return CSettingsDocument::GetInstance().GetList(name);
    }
};

TEST_F(BrandTreeViewTest, FillsTheLeftPaneAndSelectsTheIndexNode) {
    GroupChanges changes;
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  EXPECT_TRUE(tree.IsShown());
                  EXPECT_GT(tree.GetClientSize().y, 300);
                  EXPECT_EQ(
                      ChildLabels(tree, tree.GetRootItem()),
                      (std::vector<String>{"銘柄カテゴリ", "株式", "市場別", "業種別",
                                           "株式ランキング", "株式スクリーニング", "お気に入り"}));
                  EXPECT_TRUE(tree.IsExpanded(Child(tree, "銘柄カテゴリ")));
                  const wxTreeItemId index = Child(tree, "指数", Child(tree, "銘柄カテゴリ"));
                  ASSERT_TRUE(index.IsOk());
                  EXPECT_EQ(tree.GetSelection(), index);
                  // The start's own selection told the list which node to show.
                  ASSERT_FALSE(changes.items.empty());
                  EXPECT_EQ(changes.items.front(), Address(tree.GetNodeItem(index)));
                  EXPECT_EQ(changes.senders.front(), nullptr);

                  StringList markets;
                  ASSERT_TRUE(CRanzel3::GetInstance().GetMarkets(markets));
                  std::erase(markets, String());
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "市場別")),
                            std::vector<String>(markets.begin(), markets.end()));
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "株式スクリーニング")),
                            std::vector<String>{"GC"});
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")),
                            std::vector<String>{"お気に入り"});

                  // Selecting a market node tells the bus its item.
                  const wxTreeItemId market = Child(tree, markets.front(), Child(tree, "市場別"));
                  changes.items.clear();
                  tree.SelectItem(market);
                  ASSERT_EQ(changes.items.size(), 1u);
                  EXPECT_EQ(changes.items[0], Address(tree.GetNodeItem(market)));
                  // Its item has no menu texts: an empty popup.
                  EXPECT_EQ(tree.MakeItemMenu()->GetMenuItemCount(), 0u);
              }),
              1);
}

// The mouse rests on a node whose label the tree's width cuts until its
// full-label tooltip shows; a right click then opens the node's menu, with
// no tooltip left over it.
TEST_F(BrandTreeViewTest, NoTooltipStaysOverTheNodesMenu) {
    wxStopWatch clock;
    bool tooltipBefore = false;
    std::vector<Popups> duringMenu;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Popups shown = ShownPopups();
        if (!shown.menu) return;
        duringMenu.push_back(shown);
        if (duringMenu.size() == 5) CommandOutput("xdotool key Escape");
    });
    ASSERT_EQ(Run({{[this](CMainFrame& f) { return AutoCheckDone(f); },
                    [&](CMainFrame& frame) {
                        CBrandTreeView& tree = *frame.GetTreeView();
                        wxRect label;
                        ASSERT_TRUE(
                            tree.GetBoundingRect(Child(tree, "株式スクリーニング"), label, true));
                        ASSERT_GT(label.GetRight(), tree.GetClientSize().x);
                        const wxPoint at = tree.ClientToScreen(label.GetTopLeft() + wxPoint(20, 5));
                        CommandOutput("xdotool mousemove " + std::to_string(at.x - 3) + " " +
                                      std::to_string(at.y) + " sleep 0.2 mousemove " +
                                      std::to_string(at.x) + " " + std::to_string(at.y));
                        clock.Start();
                    }},
                   {[&](CMainFrame&) { return ShownPopups().tooltip || clock.Time() > 4000; },
                    [&](CMainFrame&) {
                        tooltipBefore = ShownPopups().tooltip;
                        watch.Start(100);
                        CommandOutput("xdotool click 3");
                        clock.Start();
                    }},
                   {[&](CMainFrame&) { return duringMenu.size() >= 5 || clock.Time() > 4000; },
                    [&](CMainFrame&) {
                        watch.Stop();
                        EXPECT_TRUE(tooltipBefore) << "the tooltip never showed";
                        ASSERT_FALSE(duringMenu.empty()) << "the menu never opened";
                        // GTK hides a tooltip on its next look, a moment after the menu opens.
                        EXPECT_FALSE(duringMenu.back().tooltip);
                    }}}),
              1);
}

// The edits open after the command or message handler has returned: the
// tests run what was left for later (wxTheApp->ProcessPendingEvents) in the
// same step, so no focus change of the display can close an edit between steps.
TEST_F(BrandTreeViewTest, NewBookmarkIsRenamedInPlaceAndARefusedNameIsEditedAgain) {
    ASSERT_EQ(Run([this](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  ClickMenuItem(frame, kCmdNewBookmark);
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "新規お気に入り"));
                  EXPECT_TRUE(tree.IsExpanded(Child(tree, "お気に入り")));
                  EXPECT_TRUE(HasProfileFile("新規お気に入り.qf3"));
                  tree.GetEditControl()->SetValue(platform::ui::ToWx(" 株 A\t"));
                  TypeKey(*tree.GetEditControl(), WXK_RETURN);
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")),
                            (std::vector<String>{"お気に入り", "株 A"}));
                  EXPECT_TRUE(Table("Bookmark").HasRow(CVariant("株 A")));
                  EXPECT_TRUE(HasProfileFile("株 A.qf3"));
                  EXPECT_FALSE(HasProfileFile("新規お気に入り.qf3"));

                  CMessageBus::GetInstance().Send("NewBookmark", &frame);
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "新規お気に入り"));
                  tree.GetEditControl()->SetValue(platform::ui::ToWx("株 A"));
                  TypeKey(*tree.GetEditControl(), WXK_RETURN);
                  // Refused: once the edit has closed the message, then the
                  // edit again on the rejected text.
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  EXPECT_TRUE(boxes.empty());
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(boxes, (std::vector<CapturedBox>{
                                       {"この名前は既に使われています", "Ostrala"}}));
                  ASSERT_TRUE(Editing(frame, "株 A"));
                  // Escape keeps the proposed name.
                  TypeKey(*tree.GetEditControl(), WXK_ESCAPE);
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")),
                            (std::vector<String>{"お気に入り", "株 A", "新規お気に入り"}));
                  EXPECT_EQ(tree.GetModel().GetPendingRename(), nullptr);
                  EXPECT_EQ(ReadProfileFile("株 A.qf3"), "");
              }),
              1);
    // The rows are written with the settings at exit.
    CSettingsDocument written;
    ASSERT_TRUE(written.Load(userFolder + "/Tessaro.ini"));
    EXPECT_TRUE(written.GetList("Bookmark").HasRow(CVariant("株 A")));
    EXPECT_TRUE(written.GetList("Bookmark").HasRow(CVariant("新規お気に入り")));
}

// A new bookmark's name box takes a name too long for the disk (100
// full-width characters, 300 bytes as a file name): the box says the name
// is too long, and the edit opens again on it; a name with an unusable
// character still gets its own message.
TEST_F(BrandTreeViewTest, ANameTooLongForTheDiskIsToldSo) {
    std::string tooLong;
    for (int i = 0; i < 100; ++i)
        tooLong += "株";
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  ClickMenuItem(frame, kCmdNewBookmark);
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "新規お気に入り"));
                  const struct {
                      std::string typed;
                      const char* told;
                  } cases[] = {{tooLong, "名前が長すぎます"},
                               {"株?A", "使用不可能な文字が含まれています"}};
                  for (const auto& c : cases) {
                      boxes.clear();
                      tree.GetEditControl()->SetValue(platform::ui::ToWx(c.typed));
                      TypeKey(*tree.GetEditControl(), WXK_RETURN);
                      wxTheApp->ProcessPendingEvents();
                      EXPECT_EQ(boxes, (std::vector<CapturedBox>{{c.told, "Ostrala"}}));
                      ASSERT_TRUE(Editing(frame, c.typed.c_str()));
                  }
                  TypeKey(*tree.GetEditControl(), WXK_ESCAPE);
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")),
                            (std::vector<String>{"お気に入り", "新規お気に入り"}));
                  EXPECT_TRUE(HasProfileFile("新規お気に入り.qf3"));
              }),
              1);
}

// With the chart alone on the screen the tree is hidden: a new screening
// gets its node under its proposed name, and no name box opens that the user
// could not see (GTK would take the keys typed into it for an unmade window).
TEST_F(BrandTreeViewTest, ANewScreeningWhileTheTreeIsHiddenOpensNoNameBox) {
    Window().Set("Layout", kCmdChartOnly);
    ASSERT_EQ(Run([](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  ASSERT_FALSE(tree.IsShownOnScreen());
                  ClickMenuItem(frame, kCmdNewScreening);
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  const wxTreeItemId group = Child(tree, "株式スクリーニング");
                  ASSERT_TRUE(group.IsOk());
                  EXPECT_TRUE(Child(tree, "新規スクリーニング", group).IsOk())
                      << testing::PrintToString(ChildLabels(tree, group));
              }),
              1);
}

// Two quick clicks on the toolbar's new-bookmark button: the second bookmark's
// name box replaces the first's, and the name typed into it lands.
TEST_F(BrandTreeViewTest, ASecondNewBookmarkTakesTheNameBoxAndTheTypedNameLands) {
    ASSERT_EQ(Run([this](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  ClickMenuItem(frame, kCmdNewBookmark);
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "新規お気に入り"));
                  ClickMenuItem(frame, kCmdNewBookmark);
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "新規お気に入り(2)"));
                  tree.GetEditControl()->SetValue(platform::ui::ToWx("優待"));
                  TypeKey(*tree.GetEditControl(), WXK_RETURN);
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")),
                            (std::vector<String>{"お気に入り", "新規お気に入り", "優待"}));
                  EXPECT_TRUE(HasProfileFile("優待.qf3"));
                  EXPECT_TRUE(HasProfileFile("新規お気に入り.qf3"));
                  EXPECT_EQ(tree.GetModel().GetPendingRename(), nullptr);
                  EXPECT_TRUE(boxes.empty());
              }),
              1);
}

// Where a name refused as the tree hides (the chart alone, the preview)
// goes: its box opens again on the node once the tree shows, with the
// refused text, and a name typed there then lands.
struct HiddenRefusal {
    int hide;
    int show;
    const char* typed; // once the box is back
};

const HiddenRefusal kHiddenRefusals[] = {
    {kCmdChartOnly, kCmdTopList, "株主優待"},
    {kCmdPrintPreview, kCmdPrintPreview, "高配当"},
};

TEST_F(BrandTreeViewTest, ANameRefusedAsTheTreeHidesTakesItsBoxAgainOnceShown) {
    GtkComplaints complaints;
    const auto mappedBox = [](CMainFrame& frame) {
        const wxTextCtrl* edit = frame.GetTreeView()->GetEditControl();
        return edit && gtk_widget_get_mapped(edit->GetHandle());
    };
    std::vector<String> names{"お気に入り"};
    std::vector<Step> steps{{[this](CMainFrame& f) { return AutoCheckDone(f); }, nullptr}};
    for (const HiddenRefusal& c : kHiddenRefusals) {
        steps.push_back({nullptr, [](CMainFrame& f) { ClickMenuItem(f, kCmdNewBookmark); }});
        steps.push_back({mappedBox, [&c](CMainFrame& frame) {
                             ASSERT_TRUE(Editing(frame, "新規お気に入り"));
                             // Another bookmark's name, then the tree hides.
                             frame.GetTreeView()->GetEditControl()->SetValue(
                                 platform::ui::ToWx("お気に入り"));
                             ClickMenuItem(frame, c.hide);
                         }});
        steps.push_back({[this](CMainFrame&) { return !boxes.empty(); },
                         [&, this](CMainFrame& frame) {
                             CBrandTreeView& tree = *frame.GetTreeView();
                             EXPECT_EQ(boxes, (std::vector<CapturedBox>{
                                                  {"この名前は既に使われています", "Ostrala"}}));
                             boxes.clear();
                             EXPECT_FALSE(tree.IsShownOnScreen());
                             EXPECT_EQ(tree.GetEditControl(), nullptr);
                             EXPECT_NE(tree.GetModel().GetPendingRename(), nullptr);
                             ClickMenuItem(frame, c.show);
                         }});
        steps.push_back({mappedBox, [&, this](CMainFrame& frame) {
                             CBrandTreeView& tree = *frame.GetTreeView();
                             EXPECT_TRUE(Editing(frame, "お気に入り"));
                             const CBrandTreeItem* pending = tree.GetModel().GetPendingRename();
                             ASSERT_NE(pending, nullptr);
                             EXPECT_EQ(Label(tree, tree.GetItemNode(*pending)), "お気に入り");
                             tree.GetEditControl()->SetValue(platform::ui::ToWx(c.typed));
                             TypeKey(*tree.GetEditControl(), WXK_RETURN);
                             names.push_back(c.typed);
                             EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")), names);
                             EXPECT_TRUE(HasProfileFile(std::string(c.typed) + ".qf3"));
                             EXPECT_FALSE(HasProfileFile("新規お気に入り.qf3"));
                             EXPECT_TRUE(boxes.empty());
                         }});
    }
    ASSERT_EQ(Run(steps), 1);
    EXPECT_TRUE(complaints.Lines().empty()) << testing::PrintToString(complaints.Lines());
}

// Puts the event on GDK's queue, where the X server's events wait for the
// program's loop: wx and GTK then take it as they take the user's.
void Queue(GdkEvent* event, GdkWindow* window) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    const bool key = event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
    event->any.window = GDK_WINDOW(g_object_ref(window));
    gdk_event_set_device(event, key ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
    gdk_event_put(event);
    gdk_event_free(event);
}

// A left click on the node's label, as the user gives it.
void ClickNode(CBrandTreeView& tree, const wxTreeItemId& node) {
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(node, label, true));
    const wxPoint at = label.GetPosition() + label.GetSize() / 2;
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = at.x;
        event->button.y = at.y;
        event->button.button = 1;
        event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
        Queue(event, tree.GTKGetDrawingWindow());
    }
}

// The release of the key that chose the layout (the L of Alt+W, L), queued
// once the timers due by now have run: it comes before the idle time at
// which wx shows a moved window again.
void ReleaseKeyLater(CMainFrame& frame) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer window) {
            GdkEvent* event = gdk_event_new(GDK_KEY_RELEASE);
            event->key.time = GDK_CURRENT_TIME;
            event->key.keyval = GDK_KEY_l;
            Queue(event, static_cast<GdkWindow*>(window));
            return G_SOURCE_REMOVE;
        },
        gtk_widget_get_window(frame.GetHandle()), nullptr);
}

// What the tree's own name box is doing when the layout changes.
enum class NameBox {
    kNone,
    // Opened by the control, half a second after the click, with text typed
    // into it.
    kOpen,
    // Due to open: the click's half second is over when the command comes.
    kDue,
};

// A layout, or the print preview, chosen while the box does that.
struct TreeMove {
    int command;
    NameBox box;
};

// From the first start's トップリスト, each layout is switched to with the box
// due and with it open; the chart alone hides the tree, and nothing can be
// clicked until another layout shows it again. The preview hides it too.
const TreeMove kTreeMoves[] = {
    {kCmdLeftNavi, NameBox::kDue},      {kCmdTopList, NameBox::kDue},
    {kCmdBottomList, NameBox::kDue},    {kCmdChartOnly, NameBox::kDue},
    {kCmdTopList, NameBox::kNone},      {kCmdLeftNavi, NameBox::kOpen},
    {kCmdTopList, NameBox::kOpen},      {kCmdBottomList, NameBox::kOpen},
    {kCmdChartOnly, NameBox::kOpen},    {kCmdLeftNavi, NameBox::kNone},
    {kCmdPrintPreview, NameBox::kDue},  {kCmdPrintPreview, NameBox::kNone},
    {kCmdPrintPreview, NameBox::kOpen},
};

// A click on the selected node opens the control's own name box; a layout
// change or the preview ends it, or keeps it from opening, before the tree
// moves or hides: no box is left behind, the node keeps its label (no
// rename was asked for), and GTK has nothing to complain of.
TEST_F(BrandTreeViewTest, ALayoutChangeEndsTheTreesOwnNameBox) {
    GtkComplaints complaints;
    size_t complaintsSeen = 0;
    const auto shown = [](CMainFrame& frame) {
        return gtk_widget_get_mapped(frame.GetTreeView()->GetHandle()) != 0;
    };
    // The rename starts only from a click into a tree that has the keyboard.
    const Step focus{shown, [](CMainFrame& frame) {
                         gdk_window_focus(gtk_widget_get_window(frame.GetHandle()),
                                          GDK_CURRENT_TIME);
                         frame.GetTreeView()->SetFocus();
                     }};
    bool clicked = false;
    const Step click{[](CMainFrame& frame) {
                         return frame.IsActive() && wxWindow::FindFocus() == frame.GetTreeView();
                     },
                     [&clicked](CMainFrame& frame) {
                         CBrandTreeView& tree = *frame.GetTreeView();
                         clicked = false;
                         ClickNode(tree, tree.GetSelection());
                     }};
    // The checks wait for the idle time after the command: the timers due by
    // then have run, and so has the key.
    bool idle = false;
    const auto switchTo = [&idle](CMainFrame& frame, int command) {
        ClickMenuItem(frame, command);
        ReleaseKeyLater(frame);
        idle = false;
    };
    std::vector<Step> steps{{[this](CMainFrame& f) { return AutoCheckDone(f); },
                             [&](CMainFrame& frame) {
                                 frame.Bind(wxEVT_IDLE, [&idle](wxIdleEvent& event) {
                                     idle = true;
                                     event.Skip();
                                 });
                                 frame.GetTreeView()->Bind(wxEVT_LEFT_UP,
                                                           [&clicked](wxMouseEvent& event) {
                                                               clicked = true;
                                                               event.Skip();
                                                           });
                             }}};
    for (const TreeMove& to : kTreeMoves) {
        switch (to.box) {
        case NameBox::kNone:
            steps.push_back(
                {nullptr, [&to, &switchTo](CMainFrame& f) { switchTo(f, to.command); }});
            break;
        case NameBox::kOpen:
            steps.insert(steps.end(), {focus, click});
            steps.push_back(
                {[](CMainFrame& f) { return f.GetTreeView()->GetEditControl() != nullptr; },
                 [&to, &switchTo](CMainFrame& f) {
                     f.GetTreeView()->GetEditControl()->SetValue("typed");
                     switchTo(f, to.command);
                 }});
            break;
        case NameBox::kDue:
            steps.insert(steps.end(), {focus, click});
            steps.push_back({[&clicked](CMainFrame&) { return clicked; },
                             [&to, &switchTo](CMainFrame& f) {
                                 // The loop runs no timer meanwhile.
                                 wxMilliSleep(600);
                                 switchTo(f, to.command);
                             }});
            break;
        }
        steps.push_back({[&idle](CMainFrame&) { return idle; },
                         [&](CMainFrame& frame) {
                             const std::string name = "by " + std::to_string(to.command);
                             CBrandTreeView& tree = *frame.GetTreeView();
                             if (IsLayoutCommand(to.command)) {
                                 EXPECT_EQ(frame.GetLayout(), to.command);
                             }
                             EXPECT_EQ(tree.GetEditControl(), nullptr) << name;
                             EXPECT_EQ(Label(tree, tree.GetSelection()), "指数") << name;
                             for (; complaintsSeen < complaints.Lines().size(); ++complaintsSeen)
                                 ADD_FAILURE()
                                     << name << ": " << complaints.Lines()[complaintsSeen];
                         }});
    }
    ASSERT_EQ(Run(steps), 1);
}

TEST_F(BrandTreeViewTest, MenuCopiesAndDeletesTheSelectedBookmark) {
    GroupChanges changes;
    ASSERT_EQ(Run([this, &changes](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  tree.SelectItem(Bookmark(tree, "お気に入り"));
                  CBrandList brands;
                  brands.Add("1301");
                  CBrandTreeModel::DropBrands(tree.GetNodeItem(tree.GetSelection()), brands);
                  ChooseMenuEntry(tree, "コピーの作成");
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "お気に入り(2)"));
                  // The copy has the source's brands in its own file.
                  EXPECT_EQ(ReadProfileFile("お気に入り(2).qf3"), "1301\r\n");
                  // Accepting the proposed name unchanged keeps it.
                  TypeKey(*tree.GetEditControl(), WXK_RETURN);
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_TRUE(boxes.empty());
                  EXPECT_EQ(tree.GetModel().GetPendingRename(), nullptr);

                  tree.SelectItem(Bookmark(tree, "お気に入り(2)"));
                  changes.items.clear();
                  ChooseMenuEntry(tree, "削除");
                  // Another node was selected and shown before the item went.
                  const wxTreeItemId group = Child(tree, "お気に入り");
                  EXPECT_EQ(tree.GetSelection(), group);
                  EXPECT_EQ(changes.items, std::vector<uint64_t>{Address(tree.GetNodeItem(group))});
                  EXPECT_EQ(ChildLabels(tree, group), std::vector<String>{"お気に入り"});
                  EXPECT_FALSE(HasProfileFile("お気に入り(2).qf3"));
                  EXPECT_FALSE(Table("Bookmark").HasRow(CVariant("お気に入り(2)")));
                  EXPECT_EQ(CUserFilterManager::Instance().FindBookmark("お気に入り(2)"), nullptr);
                  EXPECT_EQ(ReadProfileFile("お気に入り.qf3"), "1301\r\n");
              }),
              1);
}

std::vector<String> ListedCodes(const CBrandListView& list) {
    std::vector<String> codes;
    for (int row = 0; row < list.GetItemCount(); ++row)
        codes.push_back(list.GetModel().GetBrandCode(row));
    return codes;
}

std::vector<String> Codes(const CBrandList& brands) {
    std::vector<String> codes;
    for (const CBrand& brand : brands)
        codes.push_back(brand.Code());
    return codes;
}

// Each way a bookmark file is written, on a disk that takes nothing more.
enum class BookmarkWrite { kAddCharted, kDropRows, kRemoveRow, kCopy };

// Every write that fails says so in the tree's box, and the bookmark (and
// the list showing it) holds what its file holds, as the next start will.
TEST_F(BrandTreeViewTest, ABookmarkThatCannotBeWrittenSaysSoAndKeepsItsFile) {
    ASSERT_EQ(
        Run([this](CMainFrame& frame) {
            CBrandTreeView& tree = *frame.GetTreeView();
            CBrandListView& list = *frame.GetListView();
            CBrandList stocks;
            stocks.LoadAllStocks();
            ASSERT_GE(stocks.size(), 3u);
            const std::vector<String> kept{stocks[1].Code(), stocks[2].Code()};
            CFilterBookmark& bookmark = *CUserFilterManager::Instance().FindBookmark("お気に入り");
            CMessageBus& bus = CMessageBus::GetInstance();
            bus.Send("CandleChangeBrand", nullptr,
                     CVariantMap("Brand", CVariant(stocks[0].Code())));
            CBrandList dropped;
            dropped.Add(stocks[0].Code());
            const CVariantMap drop("BrandList", CVariant(static_cast<uint64_t>(
                                                    reinterpret_cast<uintptr_t>(&dropped))));
            tree.Expand(Child(tree, "お気に入り"));
            for (BookmarkWrite write : {BookmarkWrite::kAddCharted, BookmarkWrite::kDropRows,
                                        BookmarkWrite::kRemoveRow, BookmarkWrite::kCopy}) {
                SCOPED_TRACE(static_cast<int>(write));
                bookmark.clear();
                for (const String& code : kept)
                    bookmark.Add(code);
                ASSERT_TRUE(bookmark.Save());
                const wxTreeItemId node = Bookmark(tree, "お気に入り");
                tree.SelectItem(node);
                ASSERT_EQ(ListedCodes(list), kept);
                boxes.clear();
                WithFileSizeLimit(0, [&] {
                    switch (write) {
                    case BookmarkWrite::kAddCharted:
                        ChooseMenuEntry(tree, "チャート表示中の銘柄を追加");
                        break;
                    case BookmarkWrite::kDropRows: {
                        wxRect label;
                        ASSERT_TRUE(tree.GetBoundingRect(node, label, true));
                        tree.WarpPointer(label.GetX() + 4, label.GetY() + 4);
                        bus.Send("BrandsDragMouseMove", &list);
                        bus.Send("BrandsDragLButtonUp", &list, drop);
                        break;
                    }
                    case BookmarkWrite::kRemoveRow:
                        list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                        list.RemoveSelectedFromBookmark();
                        break;
                    case BookmarkWrite::kCopy:
                        ChooseMenuEntry(tree, "コピーの作成");
                        break;
                    }
                });
                if (write == BookmarkWrite::kCopy) {
                    // A copy without its file would show empty at the next
                    // start: it goes, and no name box opens.
                    EXPECT_EQ(boxes, (std::vector<CapturedBox>{
                                         {"お気に入り「お気に入り(2)」を保存できませんでした",
                                          "Ostrala"}}));
                    EXPECT_EQ(CUserFilterManager::Instance().FindBookmark("お気に入り(2)"),
                              nullptr);
                    EXPECT_FALSE(Bookmark(tree, "お気に入り(2)").IsOk());
                    EXPECT_FALSE(Table("Bookmark").HasRow(CVariant("お気に入り(2)")));
                    EXPECT_EQ(tree.GetModel().GetPendingRename(), nullptr);
                    EXPECT_FALSE(HasProfileFile("お気に入り(2).qf3"));
                } else {
                    EXPECT_EQ(boxes,
                              (std::vector<CapturedBox>{
                                  {"お気に入り「お気に入り」を保存できませんでした", "Ostrala"}}));
                }
                EXPECT_EQ(ReadProfileFile("お気に入り.qf3"), kept[0] + "\r\n" + kept[1] + "\r\n");
                EXPECT_EQ(Codes(bookmark), kept);
                EXPECT_EQ(ListedCodes(list), kept);
            }

            // A file the system will not move (here: one on another file
            // system): the rename does not happen, and the user is told.
            boxes.clear();
            bookmark.path = "/proc/version";
            tree.SelectItem(Bookmark(tree, "お気に入り"));
            ChooseMenuEntry(tree, "名前の変更");
            wxTheApp->ProcessPendingEvents();
            ASSERT_TRUE(Editing(frame, "お気に入り"));
            tree.GetEditControl()->SetValue("moved");
            TypeKey(*tree.GetEditControl(), WXK_RETURN);
            // Once the name box has closed, as a refused name's box.
            EXPECT_TRUE(boxes.empty());
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ(boxes, (std::vector<CapturedBox>{
                                 {"お気に入り「お気に入り」を保存できませんでした", "Ostrala"}}));
            EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")),
                      (std::vector<String>{"お気に入り"}));
            EXPECT_EQ(tree.GetModel().GetPendingRename(), nullptr);
            EXPECT_TRUE(Table("Bookmark").HasRow(CVariant("お気に入り")));
            EXPECT_FALSE(Table("Bookmark").HasRow(CVariant("moved")));
            EXPECT_FALSE(HasProfileFile("moved.qf3"));
            bookmark.path = ProfileFile("お気に入り.qf3");
        }),
        1);
}

// On a disk that is full for the rest of the session the settings cannot
// be written, at the rename nor at the end: a rename then would leave the
// brands under a name the next start does not know, so it does not happen,
// and the user is told. A brand the bookmark holds already is added without
// a write, so without a word.
TEST_F(BrandTreeViewTest, ABookmarkRenamedOnAFullDiskKeepsItsBrandsUnderOneName) {
    const std::string xdg = m_scratch.Path() + "/xdg";
    const SmallDisk disk(xdg, 1 << 20);
    ASSERT_TRUE(disk.Mounted());
    settings.GetList("Bookmark").AddRow(CVariant("keep1"), 2);
    settings.GetList("Bookmark").SetCell(CVariant("keep1"), 1, CVariant("0"));
    std::vector<String> kept;
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  CBrandList stocks;
                  stocks.LoadAllStocks();
                  ASSERT_GE(stocks.size(), 3u);
                  kept = {stocks[1].Code(), stocks[2].Code()};
                  CFilterBookmark& bookmark = *CUserFilterManager::Instance().FindBookmark("keep1");
                  for (const String& code : kept)
                      bookmark.Add(code);
                  ASSERT_TRUE(SaveBookmark(bookmark));
                  ASSERT_TRUE(disk.LeaveFree(0));
                  boxes.clear();

                  CMessageBus::GetInstance().Send("CandleChangeBrand", nullptr,
                                                  CVariantMap("Brand", CVariant(kept[0])));
                  tree.Expand(Child(tree, "お気に入り"));
                  tree.SelectItem(Bookmark(tree, "keep1"));
                  ChooseMenuEntry(tree, "チャート表示中の銘柄を追加");
                  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
                  boxes.clear();

                  ChooseMenuEntry(tree, "名前の変更");
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "keep1"));
                  tree.GetEditControl()->SetValue("keep9");
                  TypeKey(*tree.GetEditControl(), WXK_RETURN);
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(boxes, (std::vector<CapturedBox>{
                                       {"お気に入り「keep1」を保存できませんでした", "Ostrala"}}));
                  boxes.clear();
              }),
              1);
    EXPECT_EQ(boxes, (std::vector<CapturedBox>{{"設定ファイルを保存できませんでした", "Ostrala"}}));

    // Room again, and the next start.
    ASSERT_EQ(::unlink((xdg + "/filler").c_str()), 0);
    writeSettings = false;
    ForgetLastStart();
    // The next start's price check is awaited afresh.
    ASSERT_EQ(::unlink(LogPath("Quillet").c_str()), 0);
    boxes.clear();
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")),
                            (std::vector<String>{"お気に入り", "keep1"}));
                  const CFilterBookmark* bookmark =
                      CUserFilterManager::Instance().FindBookmark("keep1");
                  ASSERT_NE(bookmark, nullptr);
                  EXPECT_EQ(Codes(*bookmark), kept);
              }),
              1)
        << testing::PrintToString(boxes);
    EXPECT_FALSE(HasProfileFile("keep9.qf3"));
}

// On a full disk a new bookmark and a copy, whose file or settings cannot
// be written, go again, and a delete whose settings cannot be written is
// refused with the bookmark's file kept: each is told, and the next start,
// with room again, shows the tree as it was.
TEST_F(BrandTreeViewTest, ABookmarkMadeCopiedOrDeletedOnAFullDiskIsToldAndUndone) {
    const std::string xdg = m_scratch.Path() + "/xdg";
    const SmallDisk disk(xdg, 1 << 20);
    ASSERT_TRUE(disk.Mounted());
    settings.GetList("Bookmark").AddRow(CVariant("BM1"), 2);
    settings.GetList("Bookmark").SetCell(CVariant("BM1"), 1, CVariant("0"));
    std::vector<String> kept;
    const std::vector<String> before{"お気に入り", "BM1"};
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  CBrandList stocks;
                  stocks.LoadAllStocks();
                  ASSERT_GE(stocks.size(), 2u);
                  kept = {stocks[0].Code(), stocks[1].Code()};
                  CFilterBookmark& made = *CUserFilterManager::Instance().FindBookmark("BM1");
                  for (const String& code : kept)
                      made.Add(code);
                  ASSERT_TRUE(SaveBookmark(made));
                  tree.Expand(Child(tree, "お気に入り"));
                  const auto told = [&](const char* name) {
                      return std::vector<CapturedBox>{
                          {FormatText("お気に入り「%s」を保存できませんでした", name), "Ostrala"}};
                  };
                  ASSERT_TRUE(disk.LeaveFree(0));
                  boxes.clear();
                  CMessageBus::GetInstance().Send("NewBookmark", &frame);
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(boxes, told("新規お気に入り"));
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  EXPECT_FALSE(HasProfileFile("新規お気に入り.qf3"));

                  boxes.clear();
                  tree.SelectItem(Bookmark(tree, "BM1"));
                  ChooseMenuEntry(tree, "コピーの作成");
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(boxes, told("BM1(2)"));
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  EXPECT_FALSE(HasProfileFile("BM1(2).qf3"));

                  boxes.clear();
                  tree.SelectItem(Bookmark(tree, "BM1"));
                  ChooseMenuEntry(tree, "削除");
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(boxes, told("BM1"));
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")), before);
                  EXPECT_EQ(Table("Bookmark").GetRows().size(), 2u);
                  const CFilterBookmark* still = CUserFilterManager::Instance().FindBookmark("BM1");
                  ASSERT_NE(still, nullptr);
                  EXPECT_EQ(Codes(*still), kept);
                  EXPECT_EQ(ReadProfileFile("BM1.qf3"), kept[0] + "\r\n" + kept[1] + "\r\n");
                  boxes.clear();
              }),
              1);
    EXPECT_EQ(boxes, (std::vector<CapturedBox>{{"設定ファイルを保存できませんでした", "Ostrala"}}));

    // Room again, and the next start.
    ASSERT_EQ(::unlink((xdg + "/filler").c_str()), 0);
    writeSettings = false;
    ForgetLastStart();
    ASSERT_EQ(::unlink(LogPath("Quillet").c_str()), 0);
    boxes.clear();
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "お気に入り")), before);
                  const CFilterBookmark* bookmark =
                      CUserFilterManager::Instance().FindBookmark("BM1");
                  ASSERT_NE(bookmark, nullptr);
                  EXPECT_EQ(Codes(*bookmark), kept);
              }),
              1)
        << testing::PrintToString(boxes);
}

// The rows of a table as texts.
std::vector<std::vector<String>> RowTexts(const CCsvTable& table) {
    std::vector<std::vector<String>> rows;
    for (const CCsvTable::Row& row : table.GetRows()) {
        rows.emplace_back();
        for (const CVariant& cell : row)
            rows.back().push_back(cell.ToString());
    }
    return rows;
}

// On a full disk a screening node made, copied, renamed, given a filter or
// deleted cannot be kept in the settings, as a bookmark cannot: each is told,
// the new and the copied node go, the rest is refused, the settings file
// keeps the table it had, and the next start, with room again, shows the
// tree as it was.
TEST_F(BrandTreeViewTest, AScreeningMadeCopiedRenamedFilteredOrDeletedOnAFullDiskIsToldAndUndone) {
    const std::string xdg = m_scratch.Path() + "/xdg";
    const SmallDisk disk(xdg, 1 << 20);
    ASSERT_TRUE(disk.Mounted());
    // A second screening filter to choose in the property dialog.
    const std::string profile = GetProfileFolder();
    ASSERT_TRUE(InstallDefaultProfile(GetDefaultProfileFolder(), profile));
    ASSERT_TRUE(platform::fs::WriteFileAtomic(profile + "/安い.qf4",
                                              "[Config]\r\nName,安い\r\nCondExpr,PER() < 10\r\n"));
    const char kFilter[] = "ゴールデンクロス(5日・25日)";
    const std::vector<String> before{"GC"};
    const std::vector<std::vector<String>> rows = RowTexts(settings.GetList("Screening"));
    ASSERT_EQ(
        Run([&](CMainFrame& frame) {
            CBrandTreeView& tree = *frame.GetTreeView();
            const wxTreeItemId group = Child(tree, "株式スクリーニング");
            tree.Expand(group);
            const auto told = [](const char* name) {
                return std::vector<CapturedBox>{
                    {FormatText("スクリーニング「%s」を保存できませんでした", name), "Ostrala"}};
            };
            const auto asBefore = [&] {
                EXPECT_EQ(ChildLabels(tree, group), before);
                EXPECT_EQ(RowTexts(Table("Screening")), rows);
                EXPECT_EQ(tree.GetEditControl(), nullptr);
                EXPECT_EQ(tree.GetModel().GetPendingRename(), nullptr);
                const CBTIScreeningItem* item = tree.GetModel().FindScreeningItem("GC");
                ASSERT_NE(item, nullptr);
                ASSERT_NE(item->GetFilter(), nullptr);
                EXPECT_EQ(item->GetFilter()->GetName(), kFilter);
            };
            ASSERT_TRUE(disk.LeaveFree(0));
            boxes.clear();

            CMessageBus::GetInstance().Send("NewScreening", &frame);
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ(boxes, told("新規スクリーニング"));
            asBefore();

            boxes.clear();
            tree.SelectItem(Child(tree, "GC", group));
            ChooseMenuEntry(tree, "コピーの作成");
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ(boxes, told("GC(2)"));
            asBefore();

            boxes.clear();
            tree.SelectItem(Child(tree, "GC", group));
            ChooseMenuEntry(tree, "名前の変更");
            wxTheApp->ProcessPendingEvents();
            ASSERT_TRUE(Editing(frame, "GC"));
            tree.GetEditControl()->SetValue("KEEPX");
            TypeKey(*tree.GetEditControl(), WXK_RETURN);
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ(boxes, told("GC"));
            asBefore();

            boxes.clear();
            tree.SelectItem(Child(tree, "GC", group));
            String offered;
            RunModal(
                [&tree] {
                    ChooseMenuEntry(tree, "プロパティ");
                    return 0;
                },
                [&offered] {
                    wxDialog* property = ShownModal();
                    ASSERT_NE(property, nullptr);
                    auto* filters =
                        dynamic_cast<wxChoice*>(property->FindWindow(CBTIEditDlg::kIdFilters));
                    ASSERT_NE(filters, nullptr);
                    const int index = filters->FindString(platform::ui::ToWx("安い"));
                    ASSERT_NE(index, wxNOT_FOUND);
                    Choose(property, CBTIEditDlg::kIdFilters, index);
                    offered = platform::ui::FromWx(filters->GetStringSelection());
                    Click(property, wxID_OK);
                });
            EXPECT_EQ(offered, "安い");
            EXPECT_EQ(boxes, told("GC"));
            asBefore();

            boxes.clear();
            tree.SelectItem(Child(tree, "GC", group));
            ChooseMenuEntry(tree, "削除");
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ(boxes, told("GC"));
            asBefore();
            boxes.clear();
        }),
        1);
    EXPECT_EQ(boxes, (std::vector<CapturedBox>{{"設定ファイルを保存できませんでした", "Ostrala"}}));
    CSettingsDocument written;
    ASSERT_TRUE(written.Load(userFolder + "/Tessaro.ini"));
    EXPECT_EQ(RowTexts(written.GetList("Screening")), rows);

    // Room again, and the next start.
    ASSERT_EQ(::unlink((xdg + "/filler").c_str()), 0);
    writeSettings = false;
    ForgetLastStart();
    ASSERT_EQ(::unlink(LogPath("Quillet").c_str()), 0);
    boxes.clear();
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "株式スクリーニング")), before);
                  const CBTIScreeningItem* item = tree.GetModel().FindScreeningItem("GC");
                  ASSERT_NE(item, nullptr);
                  ASSERT_NE(item->GetFilter(), nullptr);
                  EXPECT_EQ(item->GetFilter()->GetName(), kFilter);
              }),
              1)
        << testing::PrintToString(boxes);
}

// Saves that a kill cut short leave their temporary files beside the
// settings and the bookmarks; the next start removes them, but not the file
// of a save that still runs (here: held by the test).
TEST_F(BrandTreeViewTest, AStartRemovesTheTemporaryFilesOfKilledSaves) {
    SaveSettings();
    writeSettings = false;
    const std::string profile = GetProfileFolder();
    ASSERT_TRUE(InstallDefaultProfile(GetDefaultProfileFolder(), profile));
    for (const std::string& path :
         {userFolder + "/Tessaro.ini.tmpAb12Cd", profile + "/お気に入り.qf3.tmpAb12Cd",
          profile + "/held.qf3.tmpLive01"})
        ASSERT_TRUE(platform::fs::WriteNewFile(path, "x"));
    const int held = ::open(platform::fs::NativePath(profile + "/held.qf3.tmpLive01").c_str(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(Run([&](CMainFrame&) {
                  EXPECT_FALSE(platform::fs::Exists(userFolder + "/Tessaro.ini.tmpAb12Cd"));
                  EXPECT_FALSE(platform::fs::Exists(profile + "/お気に入り.qf3.tmpAb12Cd"));
                  EXPECT_TRUE(platform::fs::Exists(profile + "/held.qf3.tmpLive01"));
              }),
              1);
    ::close(held);
}

TEST_F(BrandTreeViewTest, DeletingANodeUnderEditEndsTheEditFirst) {
    ASSERT_EQ(Run([this](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  CMessageBus& bus = CMessageBus::GetInstance();
                  bus.Send("NewScreening", &frame);
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "新規スクリーニング"));
                  tree.GetEditControl()->SetValue(platform::ui::ToWx("typed"));
                  bus.Send("DeleteScreening", &frame,
                           CVariantMap("Name", CVariant("新規スクリーニング")));
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  EXPECT_EQ(tree.GetModel().GetPendingRename(), nullptr);
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "株式スクリーニング")),
                            std::vector<String>{"GC"});
                  EXPECT_FALSE(Table("Screening").HasRow(CVariant("新規スクリーニング")));
                  // A rename asked for a node that went meanwhile opens nothing.
                  bus.Send("CopyScreening", &frame, CVariantMap("Name", CVariant("GC")));
                  bus.Send("DeleteScreening", &frame, CVariantMap("Name", CVariant("GC(2)")));
                  wxTheApp->ProcessPendingEvents();
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  EXPECT_TRUE(boxes.empty());
              }),
              1);
}

// A closing popup menu or another program takes the focus for a while: the
// edit stays open. A click into a window of ours, the tree here, ends it.
TEST_F(BrandTreeViewTest, AnEditOutlivesFocusLeavingTheProgram) {
    ASSERT_EQ(Run([this](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  CMessageBus::GetInstance().Send("NewScreening", &frame);
                  wxTheApp->ProcessPendingEvents();
                  ASSERT_TRUE(Editing(frame, "新規スクリーニング"));
                  const auto loseFocusTo = [&tree](wxWindow* window) {
                      wxFocusEvent event(wxEVT_KILL_FOCUS);
                      event.SetWindow(window);
                      event.SetEventObject(tree.GetEditControl());
                      tree.GetEditControl()->GetEventHandler()->ProcessEvent(event);
                  };
                  tree.GetEditControl()->SetValue(platform::ui::ToWx("売られすぎ"));
                  loseFocusTo(nullptr);
                  ASSERT_TRUE(Editing(frame, "売られすぎ"));
                  loseFocusTo(&tree);
                  EXPECT_EQ(tree.GetEditControl(), nullptr);
                  EXPECT_EQ(ChildLabels(tree, Child(tree, "株式スクリーニング")),
                            (std::vector<String>{"GC", "売られすぎ"}));
                  EXPECT_TRUE(Table("Screening").HasRow(CVariant("売られすぎ")));
                  EXPECT_TRUE(boxes.empty());
              }),
              1);
}

TEST_F(BrandTreeViewTest, RowsDroppedOnABookmarkAreAddedAndSaved) {
    ASSERT_EQ(Run([this](CMainFrame& frame) {
                  CBrandTreeView& tree = *frame.GetTreeView();
                  const wxTreeItemId bookmark = Bookmark(tree, "お気に入り");
                  const wxTreeItemId ranking =
                      Child(tree, "PERランキング", Child(tree, "株式ランキング"));
                  tree.Expand(Child(tree, "お気に入り"));
                  tree.Expand(Child(tree, "株式ランキング"));
                  tree.EnsureVisible(bookmark);
                  wxRect onBookmark;
                  wxRect onRanking;
                  ASSERT_TRUE(tree.GetBoundingRect(bookmark, onBookmark, true));
                  tree.EnsureVisible(ranking);
                  ASSERT_TRUE(tree.GetBoundingRect(ranking, onRanking, true));
                  CBrandList rows;
                  rows.Add("1301");
                  rows.Add("1332");
                  const CVariantMap params("BrandList", CVariant(static_cast<uint64_t>(
                                                            reinterpret_cast<uintptr_t>(&rows))));
                  CMessageBus& bus = CMessageBus::GetInstance();

                  // A drop on a ranking node adds nothing anywhere.
                  tree.WarpPointer(onRanking.GetX() + 4, onRanking.GetY() + 4);
                  bus.Send("BrandsDragMouseMove", frame.GetListView());
                  bus.Send("BrandsDragLButtonUp", frame.GetListView(), params);
                  EXPECT_EQ(ReadProfileFile("お気に入り.qf3"), "");

                  // The cursor over the bookmark decides the target.
                  tree.EnsureVisible(bookmark);
                  ASSERT_TRUE(tree.GetBoundingRect(bookmark, onBookmark, true));
                  tree.WarpPointer(onBookmark.GetX() + 4, onBookmark.GetY() + 4);
                  bus.Send("BrandsDragMouseMove", frame.GetListView());
                  bus.Send("BrandsDragLButtonUp", frame.GetListView(), params);
                  EXPECT_EQ(ReadProfileFile("お気に入り.qf3"), "1301\r\n1332\r\n");
                  // Again: duplicates are dropped.
                  bus.Send("BrandsDragLButtonUp", frame.GetListView(), params);
                  EXPECT_EQ(ReadProfileFile("お気に入り.qf3"), "1301\r\n1332\r\n");
              }),
              1);
}

} // namespace
