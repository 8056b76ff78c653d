// CBrandTreeModel: what the brand tree holds and does apart from its window:
// the seven groups with their items and built-in filters, the user's
// screening and bookmark nodes with their rows and files, renames and drops.
#pragma once

#include "core/BrandList.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/UserFilterManager.h"

#include <functional>
#include <memory>
#include <vector>

// What the model asks of the control that shows its nodes.
class CBrandTreeNodes {
public:
    virtual ~CBrandTreeNodes() = default;
    // Appends the item's node as the last child of the parent's node (as a
    // top-level node for null) and stores the node in the item.
    virtual void AddNode(CBrandTreeItem& item, const String& label, CBTIGroup* parent) = 0;
    // Takes the item's node away while the item still exists.
    virtual void RemoveNode(CBrandTreeItem& item) = 0;
};

class CBrandTreeModel : public CUserFilterObserver {
public:
    // Watches the user filter manager from here on.
    explicit CBrandTreeModel(CBrandTreeNodes& nodes);
    CBrandTreeModel(const CBrandTreeModel&) = delete;
    CBrandTreeModel& operator=(const CBrandTreeModel&) = delete;
    ~CBrandTreeModel() override;

    // Appends the groups "銘柄カテゴリ", "株式", "市場別", "業種別",
    // "株式ランキング", "株式スクリーニング" and "お気に入り" with their nodes.
    // The market and business nodes come from the stock database.
    void Build();

    // The group "銘柄カテゴリ" and its item "指数", which are shown first.
    CBTIGroup& GetCategoryGroup() { return m_categoryGroup; }
    CBrandTreeItem* GetDefaultItem() const { return m_defaultItem; }
    CBTIScreeningGroup& GetScreeningGroup() { return m_screeningGroup; }
    CBTIBookmarkGroup& GetBookmarkGroup() { return m_bookmarkGroup; }

    CBTIScreeningItem* FindScreeningItem(const String& name) const;
    CBTIBookmarkItem* FindBookmarkItem(const String& name) const;

    // "新規スクリーニング", or the first of "新規スクリーニング(2)", ... that
    // table "Screening" does not hold: its node and an empty row of three;
    // the settings are written. Null, told in a box, when they cannot be.
    CBTIScreeningItem* NewScreening();
    // A copy named after the source with the source's filter, spec and row,
    // then the settings written; null when there is no such screening item,
    // or (told in a box) when the settings cannot be written.
    CBTIScreeningItem* CopyScreening(const String& source);
    // The rows of the name go and the settings are written, then the item and
    // its node; the screening filter and its file stay. Settings that cannot
    // be written refuse the delete, told in a box. False when no item went.
    bool DeleteScreening(const String& name);

    // "新規お気に入り" or the first free "新規お気に入り(n)" (no row, no
    // bookmark and nothing at its file's place has it): an empty bookmark,
    // the first column spec, its row of two and its file; the settings are
    // written (first with the file noted). Null, told in a box, when the file
    // or the settings cannot be written.
    CBTIBookmarkItem* NewBookmark();
    // A copy with its own brands and file, named after the source and never
    // after anything that stands at its file's place, then the settings written; null when there is
    // no such bookmark item, or (told in a box) when either write fails.
    CBTIBookmarkItem* CopyBookmark(const String& source);
    // The rows go and the settings are written (noting the file until it
    // has gone), then the item, its node, its file and its bookmark; every item that used the
    // bookmark as its filter forgets it first. Settings that cannot be written refuse the delete,
    // told in a box, and nothing changes. False when no item went.
    bool DeleteBookmark(const String& name);

    // The item whose node is being renamed in place; null when none. Only
    // screening and bookmark items can be pending.
    CBrandTreeItem* GetPendingRename() const { return m_pendingRename; }
    void SetPendingRename(CBrandTreeItem* item);
    // The end of an in-place edit of the pending item: a cancelled edit keeps
    // the old name; the typed text, trimmed, is refused (the rename stays
    // pending) or becomes the name of the item, its row and bookmark file
    // (unless that file cannot be moved or the settings cannot be written,
    // which ends the rename with the old name). `label` is what the node
    // should show: the rejected text or the name.
    TreeNameCheck EndRename(const String& text, bool cancelled, String& label);

    // Only bookmark nodes take dropped brands.
    static bool IsDropTarget(const CBrandTreeItem* item);
    // Appends the brands to the target's bookmark (duplicates dropped) and
    // writes its file (SaveBookmark) when that added any; false when the
    // target takes no drop.
    static bool DropBrands(CBrandTreeItem* target, const CBrandList& brands);

    // The name of a screening or bookmark item; empty for other items.
    static String GetItemName(const CBrandTreeItem& item);

    void OnFilterRemoving(const CBrandFilter* filter) override;

private:
    void AddItem(std::unique_ptr<CBrandTreeItem> item, const String& label, CBTIGroup& group);
    void AddGroup(CBTIGroup& group, const char* label);
    CBrandFilter* Own(std::unique_ptr<CBrandFilter> filter);
    // The item leaves its group, its node and the owned items.
    void DestroyItem(CBrandTreeItem& item, CBTIGroup& group);
    // An item just added with its row: the settings are written, or it goes
    // again with its row (the item destroyed) and what `undoMore` puts back,
    // the settings written back where they were.
    SettingsWrite KeepAdded(CBrandTreeItem& added, CBTIGroup& group, const char* table,
                            const std::function<void()>& undoMore = {});
    // KeepAdded for a screening; one that goes is told.
    CBTIScreeningItem* KeepScreening(CBTIScreeningItem& added);
    // KeepAdded for a bookmark, after its file (MakeOwnFile); one that goes
    // takes its bookmark and its file (only once the settings on disk
    // cannot name it), and is told.
    CBTIBookmarkItem* KeepBookmark(CBTIBookmarkItem& added);
    // The file of a new or copied bookmark, before its row: written under a
    // temporary name, noted as the file it will be in the settings written
    // now, then put in place where nothing stands. False, told, and the
    // bookmark gone from the user filter manager, when any step fails.
    static bool MakeOwnFile(CBTIBookmarkItem& item);
    // The rows of the name leave the table and the settings are written; when
    // they cannot be, the rows come back (and what `undo` puts back), written
    // again, and the box tells: false.
    static bool DropRows(const char* table, const String& name,
                         const std::function<void()>& undo = {});

    void AddCategoryGroup();
    void AddStockGroup();
    void AddMarketBusinessGroup(CBTIMarketBusiness& group, const char* label, bool markets);
    void AddRankingGroup();
    void AddScreeningGroup();
    void AddBookmarkGroup();
    // What a kill left of a bookmark action goes, with the bookmark the user
    // filter manager read from it: a noted name that no row gives and that is
    // still the program's (NotedFile). Other files without a row stay, and
    // their names are in use. The notes then leave the settings on disk.
    static void RemoveLeftovers(const StringList& names);

    CBrandTreeNodes& m_nodes;
    std::vector<std::unique_ptr<CBrandTreeItem>> m_items;
    std::vector<std::unique_ptr<CBrandFilter>> m_filters;
    CBTIGroup m_categoryGroup;
    CBTIGroup m_stockGroup;
    CBTIMarketBusiness m_marketGroup{"Market"};
    CBTIMarketBusiness m_businessGroup{"Business"};
    CBTIGroup m_rankingGroup;
    CBTIScreeningGroup m_screeningGroup;
    CBTIBookmarkGroup m_bookmarkGroup;
    CBrandTreeItem* m_defaultItem = nullptr;
    CBrandTreeItem* m_pendingRename = nullptr;
};
