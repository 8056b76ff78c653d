// The brand tree view's window: nodes of the model's items, the selection
// message, the items' popup menus, in-place renames and dropped brand rows.
#include "navigation/BrandTreeView.h"

#include "core/FontSetting.h"
#include "core/SettingsDocument.h"
#include "platform/ui.h"

#include <cstdint>

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

const char* const kSubscriptions[] = {
    "NewScreening",        "DeleteScreening",     "RenameScreening", "CopyScreening",
    "NewBookmark",         "DeleteBookmark",      "RenameBookmark",  "CopyBookmark",
    "BrandsDragMouseMove", "BrandsDragLButtonUp",
};

enum NodeImage { kGroupImage, kItemImage };

// The expander triangles in the tree's own text colour: the theme draws its
// own for the theme's background, and a dark theme's light ones vanish on
// the style's white. In the control's order: collapsed, collapsed and
// selected, expanded, expanded and selected.
wxImageList* ExpanderImages(const wxColour& colour) {
    const wxPoint collapsed[] = {{2, 0}, {6, 4}, {2, 8}};
    const wxPoint expanded[] = {{0, 2}, {8, 2}, {4, 6}};
    auto* images = new wxImageList(9, 9, false, 4);
    for (const wxPoint* triangle : {collapsed, collapsed, expanded, expanded})
        images->Add(platform::ui::TintedPicture(
            wxSize(9, 9), colour, [triangle](wxDC& dc) { dc.DrawPolygon(3, triangle); }));
    return images;
}

// The tree item a node carries; the item belongs to the model.
class CNodeData : public wxTreeItemData {
public:
    explicit CNodeData(CBrandTreeItem* item) : item(item) {}
    CBrandTreeItem* item;
};

String NameParam(const CVariantMap& params) {
    return params.Get("Name", CVariant()).ToString();
}

} // namespace

CBrandTreeView::CBrandTreeView()
    : m_model(std::make_unique<CBrandTreeModel>(static_cast<CBrandTreeNodes&>(*this))) {}

CBrandTreeView::~CBrandTreeView() {
    CMessageBus::GetInstance().Unsubscribe(this);
    SetTreeFailureReport({});
    // The nodes go before the items they point to.
    if (GetHandle()) DeleteAllItems();
    m_model.reset();
}

bool CBrandTreeView::Create(wxWindow* parent) {
    m_style = &CSettingsDocument::GetInstance().GetSection("CurrentStyle");
    if (!wxTreeCtrl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS |
                                wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN | wxCLIP_CHILDREN))
        return false;
    CMessageBus& bus = CMessageBus::GetInstance();
    for (const char* name : kSubscriptions)
        bus.Subscribe(this, name);
    SetTreeFailureReport([this](const String& message) { ReportFailure(message); });

    auto* images = new wxImageList(16, 16, true, 2);
    for (const char* art : {wxART_FOLDER, wxART_NORMAL_FILE})
        images->Add(wxArtProvider::GetBitmap(art, wxART_OTHER, wxSize(16, 16)));
    AssignImageList(images);
    ApplyStyle();

    Bind(wxEVT_TREE_SEL_CHANGED, &CBrandTreeView::OnSelChanged, this);
    Bind(wxEVT_TREE_ITEM_MENU, &CBrandTreeView::OnItemMenu, this);
    Bind(wxEVT_MENU, &CBrandTreeView::OnItemCommand, this, kFirstItemCommand, kLastItemCommand);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &CBrandTreeView::OnEndLabelEdit, this);
    // The control's own name box, due half a second after a click on the
    // selected node, would take keys meant for another window: any press
    // stops it (the tree's own click starts it again as it ends), and so does
    // the tree losing the keyboard or its selection.
    m_pressWatch = std::make_unique<platform::ui::PressWatch>([this] { StopRenameTimer(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        StopRenameTimer();
        event.Skip();
    });

    AddRoot(wxString());
    m_model->Build();
    m_defaultGroup = GetItemNode(m_model->GetCategoryGroup());
    if (const CBrandTreeItem* item = m_model->GetDefaultItem()) m_defaultNode = GetItemNode(*item);
    return true;
}

void CBrandTreeView::SelectDefaultItem() {
    if (m_defaultGroup.IsOk()) Expand(m_defaultGroup);
    if (m_defaultNode.IsOk()) SelectItem(m_defaultNode);
}

void CBrandTreeView::ApplyStyle() {
    if (!m_style) return;
    const CFontSetting font(m_style->Get("FO_Tree", CVariant(0)).ToString());
    SetFont(font.size > 0 ? platform::ui::MakeFont(font.face, font.size, font.bold, font.italic)
                          : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    SetForegroundColour(platform::ui::ColourFromRef(font.colour));
    // After the font: the control sizes its rows again as it takes the list.
    AssignButtonsImageList(ExpanderImages(GetForegroundColour()));
    SetBackgroundColour(
        platform::ui::ColourFromRef(m_style->Get("CR_Tree_Back", CVariant(0xFFFFFF)).ToInt()));
    Refresh();
    Update();
}

CBrandTreeItem* CBrandTreeView::GetNodeItem(const wxTreeItemId& node) const {
    if (!node.IsOk()) return nullptr;
    const auto* data = static_cast<const CNodeData*>(GetItemData(node));
    return data ? data->item : nullptr;
}

wxTreeItemId CBrandTreeView::GetItemNode(const CBrandTreeItem& item) const {
    return wxTreeItemId(item.GetNode());
}

void CBrandTreeView::AddNode(CBrandTreeItem& item, const String& label, CBTIGroup* parent) {
    const int image = parent ? kItemImage : kGroupImage;
    const wxTreeItemId node =
        AppendItem(parent ? GetItemNode(*parent) : GetRootItem(), platform::ui::ToWx(label), image,
                   image, new CNodeData(&item));
    item.SetNode(node.GetID());
}

void CBrandTreeView::RemoveNode(CBrandTreeItem& item) {
    const wxTreeItemId node = GetItemNode(item);
    if (!node.IsOk()) return;
    // The node's edit ends, and is dropped, before the node goes.
    if (GetEditControl() && m_model->GetPendingRename() == &item) EndEditLabel(node, true);
    if (m_dropTarget == node) m_dropTarget = wxTreeItemId();
    if (GetSelection() == node) {
        // Another node is selected first, so the list stops showing the item.
        wxTreeItemId next = GetNextSibling(node);
        if (!next.IsOk()) next = GetItemParent(node);
        if (next.IsOk() && next != GetRootItem()) SelectItem(next);
    }
    Delete(node);
    item.SetNode(nullptr);
}

void CBrandTreeView::SendGroupChanged(const CBrandTreeItem& item) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&item));
    CMessageBus::GetInstance().Send("BrandGroupChanged", nullptr,
                                    CVariantMap("BTI", CVariant(address)));
}

void CBrandTreeView::OnSelChanged(wxTreeEvent&) {
    StopRenameTimer();
    if (const CBrandTreeItem* item = GetNodeItem(GetSelection())) SendGroupChanged(*item);
}

std::unique_ptr<wxMenu> CBrandTreeView::MakeItemMenu() const {
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk() || selected == GetRootItem()) return nullptr;
    auto menu = std::make_unique<wxMenu>();
    std::vector<String> texts;
    if (const CBrandTreeItem* item = GetNodeItem(selected)) item->GetMenuItems(texts);
    for (size_t i = 0; i < texts.size(); ++i)
        menu->Append(kFirstItemCommand + static_cast<int>(i), platform::ui::ToWx(texts[i]));
    return menu;
}

void CBrandTreeView::OnItemMenu(wxTreeEvent&) {
    // The menu always belongs to the selected node.
    const std::unique_ptr<wxMenu> menu = MakeItemMenu();
    if (!menu) return;
    // A cut label's full-text tooltip left showing would cover the menu and
    // take its clicks; the tree sets it again when the mouse reaches a node.
    UnsetToolTip();
    PopupMenu(menu.get());
}

void CBrandTreeView::OnItemCommand(wxCommandEvent& event) {
    CBrandTreeItem* item = GetNodeItem(GetSelection());
    if (!item) return;
    std::vector<String> texts;
    item->GetMenuItems(texts);
    const size_t index = static_cast<size_t>(event.GetId() - kFirstItemCommand);
    // "削除" destroys the item during this call.
    if (index < texts.size()) item->OnMenuCommand(texts[index]);
}

void CBrandTreeView::OnEndLabelEdit(wxTreeEvent& event) {
    // The control never applies the text itself.
    event.Veto();
    CBrandTreeItem* item = m_model->GetPendingRename();
    if (!item || GetItemNode(*item) != event.GetItem()) return;
    String label;
    const TreeNameCheck check =
        m_model->EndRename(platform::ui::FromWx(event.GetLabel()), event.IsEditCancelled(), label);
    SetItemText(event.GetItem(), platform::ui::ToWx(label));
    if (check == TreeNameCheck::kAccepted) return;
    const char* message = check == TreeNameCheck::kUnusable ? "使用不可能な文字が含まれています"
                          : check == TreeNameCheck::kTooLong ? "名前が長すぎます"
                                                             : "この名前は既に使われています";
    // Once the edit box has closed: the message, then the edit again; none
    // once the frame has closed meanwhile.
    CallAfter([this, message] {
        if (m_finished) return;
        platform::ui::MessageBox(this, message, "Ostrala");
        EditPending();
    });
}

void CBrandTreeView::EditPending() {
    const CBrandTreeItem* item = m_model->GetPendingRename();
    // A hidden tree (the chart alone on the screen) would take the user's
    // keys into a name box nobody sees: the box waits until it shows again.
    if (!item || m_finished || GetEditControl() || !IsShownOnScreen()) return;
    const wxTreeItemId node = GetItemNode(*item);
    EnsureVisible(node);
    wxTextCtrl* edit = EditLabel(node);
    // Focus leaving the program (a closing popup menu hands it back later)
    // keeps the edit open; focus moving to a window of ours ends it.
    if (edit)
        edit->Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent& event) { event.Skip(event.GetWindow()); });
}

void CBrandTreeView::EndNameEdit() {
    // The control's own timer, started by the click, would open its box
    // wherever the tree is by then, even in a tree GTK has not remade yet.
    StopRenameTimer();
    if (!GetEditControl()) return;
    const CBrandTreeItem* editing = m_model->GetPendingRename();
    EndEditLabel(editing ? GetItemNode(*editing) : GetSelection(), false);
}

void CBrandTreeView::ReportFailure(const String& message) {
    // A rename that failed as its name box ends is told once the box has
    // closed, as a refused name is; as the frame closes, at once.
    if (GetEditControl() && !m_finished)
        CallAfter([this, message] { platform::ui::MessageBox(this, message, "Ostrala"); });
    else
        platform::ui::MessageBox(this, message, "Ostrala");
}

void CBrandTreeView::FinishNameEdit() {
    m_finished = true;
    EndNameEdit();
    if (CBrandTreeItem* item = m_model->GetPendingRename()) {
        SetItemText(GetItemNode(*item), platform::ui::ToWx(m_model->GetItemName(*item)));
        m_model->SetPendingRename(nullptr);
    }
}

void CBrandTreeView::KeepTypedName() {
    const wxTextCtrl* edit = GetEditControl();
    if (!edit || !m_model->GetPendingRename()) return;
    String label;
    m_model->EndRename(platform::ui::FromWx(edit->GetValue()), false, label);
}

void CBrandTreeView::StopRenameTimer() {
    if (m_renameTimer) m_renameTimer->Stop();
}

void CBrandTreeView::EditPendingLater() {
    CallAfter(&CBrandTreeView::EditPending);
}

void CBrandTreeView::ShowAdded(CBrandTreeItem* item, bool expand, const char* renameMessage) {
    if (!item) return;
    if (expand) {
        const wxTreeItemId parent = GetItemParent(GetItemNode(*item));
        if (parent.IsOk()) Expand(parent);
    }
    CMessageBus::GetInstance().Send(renameMessage, this,
                                    CVariantMap("Name", CVariant(m_model->GetItemName(*item))));
}

wxTreeItemId CBrandTreeView::HitNode(const wxPoint& point) const {
    int flags = 0;
    const wxTreeItemId node = HitTest(point, flags);
    return (flags & wxTREE_HITTEST_ONITEM) ? node : wxTreeItemId();
}

void CBrandTreeView::DragOver(const wxPoint& point) {
    const wxTreeItemId node = HitNode(point);
    // Elsewhere the last drop target stays highlighted.
    if (!CBrandTreeModel::IsDropTarget(GetNodeItem(node)) || node == m_dropTarget) return;
    if (m_dropTarget.IsOk()) SetItemDropHighlight(m_dropTarget, false);
    m_dropTarget = node;
    SetItemDropHighlight(node, true);
}

void CBrandTreeView::Drop(const wxPoint& point, const CBrandList* brands) {
    if (m_dropTarget.IsOk()) SetItemDropHighlight(m_dropTarget, false);
    m_dropTarget = wxTreeItemId();
    if (brands) CBrandTreeModel::DropBrands(GetNodeItem(HitNode(point)), *brands);
}

void CBrandTreeView::OnMessage(const String& name, const void*, const CVariantMap& params) {
    if (name == "BrandsDragMouseMove") {
        DragOver(ScreenToClient(wxGetMousePosition()));
    } else if (name == "BrandsDragLButtonUp") {
        const auto address = static_cast<uintptr_t>(params.Get("BrandList", CVariant()).ToUInt64());
        Drop(ScreenToClient(wxGetMousePosition()), reinterpret_cast<const CBrandList*>(address));
    } else if (name == "NewScreening") {
        ShowAdded(m_model->NewScreening(), true, "RenameScreening");
    } else if (name == "CopyScreening") {
        ShowAdded(m_model->CopyScreening(NameParam(params)), false, "RenameScreening");
    } else if (name == "DeleteScreening") {
        m_model->DeleteScreening(NameParam(params));
    } else if (name == "NewBookmark") {
        ShowAdded(m_model->NewBookmark(), true, "RenameBookmark");
    } else if (name == "CopyBookmark") {
        ShowAdded(m_model->CopyBookmark(NameParam(params)), false, "RenameBookmark");
    } else if (name == "DeleteBookmark") {
        m_model->DeleteBookmark(NameParam(params));
    } else if (name == "RenameScreening" || name == "RenameBookmark") {
        const String itemName = NameParam(params);
        CBrandTreeItem* item =
            name == "RenameScreening"
                ? static_cast<CBrandTreeItem*>(m_model->FindScreeningItem(itemName))
                : m_model->FindBookmarkItem(itemName);
        if (!item) return;
        // An edit still open on another node ends first and keeps what was
        // typed in it; the new name box then opens on this node.
        if (m_model->GetPendingRename() != item) EndNameEdit();
        m_model->SetPendingRename(item);
        EditPendingLater();
    }
}
