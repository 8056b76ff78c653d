// CBrandTreeView: the tree of brand groups on the left of the main frame.
// It shows the nodes of its CBrandTreeModel, tells the bus which node is
// selected, edits user node names in place and takes rows dropped on bookmarks.
#pragma once

#include "core/MessageBus.h"
#include "navigation/BrandTreeModel.h"

#include <memory>

#include <wx/treectrl.h>

class wxMenu;
namespace platform::ui {
class PressWatch;
}

class CBrandTreeView : public wxTreeCtrl, public CMessageListener, private CBrandTreeNodes {
public:
    CBrandTreeView();
    ~CBrandTreeView() override;

    // Creates the control, subscribes to the bus and builds the groups.
    bool Create(wxWindow* parent);

    // Expands "銘柄カテゴリ" and selects "指数", which sends "BrandGroupChanged".
    void SelectDefaultItem();
    // The font, text and background colours of the current style.
    void ApplyStyle();
    // Ends the open name box, keeping what was typed in it (a box with no
    // pending rename leaves its node's label alone), and the box a click on
    // the selected node would open half a second later.
    void EndNameEdit();
    // As the frame closes: EndNameEdit, and a name refused then (or a
    // rename still waiting for its box) leaves the item its name. No box
    // opens from here on.
    void FinishNameEdit();
    // The name typed into the open box given to its item, as Return would,
    // with the box left as it is (the display may be gone); a refused name
    // leaves the item its name.
    void KeepTypedName();
    // Opens the pending item's name box, once the handler that asked for it
    // has returned; nothing while the tree is hidden (a rename made or
    // refused then waits for the next call after the tree shows again).
    void EditPendingLater();

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override;

    // The item a node carries; null for none.
    CBrandTreeItem* GetNodeItem(const wxTreeItemId& node) const;
    wxTreeItemId GetItemNode(const CBrandTreeItem& item) const;
    const CBrandTreeModel& GetModel() const { return *m_model; }

    // The menu of the selected node's item, with commands kFirstItemCommand
    // + index; null when no node is selected.
    std::unique_ptr<wxMenu> MakeItemMenu() const;
    static constexpr int kFirstItemCommand = 10000;
    static constexpr int kLastItemCommand = 10100;

    // The drag of brand rows over the tree, at a point of the tree's client
    // area: a bookmark node there becomes the drop target; a drop on one
    // adds the brands to it.
    void DragOver(const wxPoint& point);
    void Drop(const wxPoint& point, const CBrandList* brands);

private:
    void AddNode(CBrandTreeItem& item, const String& label, CBTIGroup* parent) override;
    void RemoveNode(CBrandTreeItem& item) override;

    void OnSelChanged(wxTreeEvent& event);
    void OnItemMenu(wxTreeEvent& event);
    void OnItemCommand(wxCommandEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    // Edits the pending item's label, if one is still pending.
    void EditPending();
    // The box of a screening or bookmark node that could not be saved.
    void ReportFailure(const String& message);
    void StopRenameTimer();
    void ShowAdded(CBrandTreeItem* item, bool expand, const char* renameMessage);
    wxTreeItemId HitNode(const wxPoint& point) const;
    void SendGroupChanged(const CBrandTreeItem& item);

    std::unique_ptr<CBrandTreeModel> m_model;
    wxTreeItemId m_dropTarget;
    wxTreeItemId m_defaultGroup;
    wxTreeItemId m_defaultNode;
    CVariantMap* m_style = nullptr;
    // Set by FinishNameEdit.
    bool m_finished = false;
    std::unique_ptr<platform::ui::PressWatch> m_pressWatch;
};
