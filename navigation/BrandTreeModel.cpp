// The brand tree's groups, items and filters, and the rules of its user
// nodes: unique names, rows of "Screening" and "Bookmark", bookmark files.
#include "navigation/BrandTreeModel.h"

#include "core/Ranzel3.h"
#include "core/SettingsDocument.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/FilterRankings.h"
#include "navigation/GroupColumnSpec.h"
#include "navigation/GroupFilters.h"
#include "platform/fs.h"

namespace {

// The settings document's tables for the user's nodes. A screening row has three cells
// (NewScreening adds rows of three) and a bookmark row has two. ReadTreeItemNames asks for at
// least that many columns.
const char kScreeningTable[] = "Screening";
const char kBookmarkTable[] = "Bookmark";

// Each entry holds the number passed to CFilterCategory, the key under which the item keeps its
// column-spec name in "BuiltinFilter", and the node's label.
struct CategoryRow {
    int category;
    const char* key;
    const char* label;
};

// The array order is the node order in "銘柄カテゴリ". The entry with category 3 becomes m_defaultItem.
const CategoryRow kCategories[] = {
    {3, "Index", "指数"}, {4, "Exchange", "為替"}, {5, "Futures", "先物"},
    {2, "ETF", "ETF"},    {6, "REIT", "REIT"},
};

// Both the condition text and the label go to CFilterScreening. The label is also the node's text.
struct ScreeningRow {
    const char* condition;
    const char* key;
    const char* label;
};

const ScreeningRow kStockScreenings[] = {
    {"1", "AllStock", "上場銘柄"},
    {"HIGH() > MAXHIGH(0,-1)", "NewHigh", "新高値"},
    {"LOW() < MINLOW(0,-1)", "NewLow", "新安値"},
    {"HIGH() == STOPHIGH()", "StopHigh", "ストップ高"},
    {"LOW() == STOPLOW()", "StopLow", "ストップ安"},
};

// One instantiation per ranking type, so kRankings can hold plain function pointers. Each call
// makes a new filter, which Own then keeps.
template <typename Ranking> std::unique_ptr<CBrandFilter> MakeRanking() {
    return std::make_unique<Ranking>();
}

struct RankingRow {
    std::unique_ptr<CBrandFilter> (*make)();
    const char* key;
};

// There is no label column: AddRankingGroup labels each node with the filter's GetName.
const RankingRow kRankings[] = {
    {MakeRanking<CFilterRankingIncrease>, "RankingChange"},
    {MakeRanking<CFilterRankingVolume>, "RankingVolume"},
    {MakeRanking<CFilterRankingValue>, "RankingValue"},
    {MakeRanking<CFilterRankingCap>, "RankingCap"},
    {MakeRanking<CFilterRankingPER>, "RankingPER"},
    {MakeRanking<CFilterRankingPBR>, "RankingPBR"},
    {MakeRanking<CFilterRankingEPS>, "RankingEPS"},
    {MakeRanking<CFilterRankingBPS>, "RankingBPS"},
    {MakeRanking<CFilterRankingDividend>, "RankingDividend"},
    {MakeRanking<CFilterRankingYield>, "RankingYield"},
};

// Returns the table by reference, so every change lands in the document that the settings writer
// puts on disk.
CCsvTable& Table(const char* name) {
    return CSettingsDocument::GetInstance().GetList(name);
}

// Takes a copy, so the caller's text stays as it was. For example, "  Tech  " becomes "Tech".
String Trimmed(String text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

} // namespace

// Registered here so that the manager's OnFilterRemoving reaches this model. The destructor
// unregisters, so the manager never calls a destroyed model.
CBrandTreeModel::CBrandTreeModel(CBrandTreeNodes& nodes) : m_nodes(nodes) {
    CUserFilterManager::Instance().AddObserver(this);
}

CBrandTreeModel::~CBrandTreeModel() {
    CUserFilterManager::Instance().RemoveObserver(this);
}

// AddNode appends, so this call order is the order of the top-level nodes. The market and business
// groups go to different members, each with its own key.
void CBrandTreeModel::Build() {
    AddCategoryGroup();
    AddStockGroup();
    AddMarketBusinessGroup(m_marketGroup, "市場別", true);
    AddMarketBusinessGroup(m_businessGroup, "業種別", false);
    AddRankingGroup();
    AddScreeningGroup();
    AddBookmarkGroup();
}

// A null parent makes the group's node a top-level node.
void CBrandTreeModel::AddGroup(CBTIGroup& group, const char* label) {
    m_nodes.AddNode(group, label, nullptr);
}

// The reference is taken before the move, because the move empties `item`. From here on, m_items
// owns the item, the group holds a raw pointer to it, and the node shows it. DestroyItem undoes
// all three.
void CBrandTreeModel::AddItem(std::unique_ptr<CBrandTreeItem> item, const String& label,
                              CBTIGroup& group) {
    CBrandTreeItem& added = *item;
    m_items.push_back(std::move(item));
    group.AddChild(&added);
    m_nodes.AddNode(added, label, &group);
}

// Filters live as long as the model. Items only point at them.
CBrandFilter* CBrandTreeModel::Own(std::unique_ptr<CBrandFilter> filter) {
    m_filters.push_back(std::move(filter));
    return m_filters.back().get();
}

void CBrandTreeModel::AddCategoryGroup() {
    AddGroup(m_categoryGroup, "銘柄カテゴリ");
    for (const CategoryRow& row : kCategories) {
        CBrandFilter* filter = Own(std::make_unique<CFilterCategory>(row.category));
        auto item = std::make_unique<CBTIBuiltinItem>(filter, row.key);
        if (row.category == 3) m_defaultItem = item.get();
        AddItem(std::move(item), row.label, m_categoryGroup);
    }
}

void CBrandTreeModel::AddStockGroup() {
    AddGroup(m_stockGroup, "株式");
    for (const ScreeningRow& row : kStockScreenings) {
        CBrandFilter* filter = Own(std::make_unique<CFilterScreening>(row.condition, row.label));
        AddItem(std::make_unique<CBTIBuiltinItem>(filter, row.key), row.label, m_stockGroup);
    }
}

// The view spec is loaded and set even when the database gives no names. In that case the group
// stays without children but keeps its spec.
void CBrandTreeModel::AddMarketBusinessGroup(CBTIMarketBusiness& group, const char* label,
                                             bool markets) {
    AddGroup(group, label);
    CGroupColumnSpec& spec =
        markets ? CGroupColumnSpec::MarketView() : CGroupColumnSpec::BusinessView();
    // A missing file leaves the group view without columns.
    spec.Load(markets ? CGroupColumnSpec::MarketViewPath() : CGroupColumnSpec::BusinessViewPath());
    group.SetGroupColumnSpec(&spec);

    StringList names;
    CRanzel3& database = CRanzel3::GetInstance();
    // If the database call fails, the group has no children.
    if (!(markets ? database.GetMarkets(names) : database.GetBusinesses(names))) return;
    // Looked up once, so every child starts with the same stored spec, or with none.
    CBrandColumnSpec* stored = group.FindStoredColumnSpec();
    for (const String& name : names) {
        // An empty name would make a node without text and gets no filter.
        if (name.empty()) continue;
        CBrandFilter* filter = markets ? Own(std::make_unique<CFilterMarket>(name))
                                       : Own(std::make_unique<CFilterBusiness>(name));
        AddItem(std::make_unique<CBrandTreeItem>(filter, stored), name, group);
    }
}

void CBrandTreeModel::AddRankingGroup() {
    AddGroup(m_rankingGroup, "株式ランキング");
    for (const RankingRow& row : kRankings) {
        CBrandFilter* filter = Own(row.make());
        AddItem(std::make_unique<CBTIBuiltinItem>(filter, row.key), filter->GetName(),
                m_rankingGroup);
    }
}

// A table whose rows differ in length, or have fewer than three cells, gives no names and
// therefore no nodes.
void CBrandTreeModel::AddScreeningGroup() {
    AddGroup(m_screeningGroup, "株式スクリーニング");
    for (const String& name : ReadTreeItemNames(kScreeningTable, 3))
        AddItem(std::make_unique<CBTIScreeningItem>(name), name, m_screeningGroup);
}

// Leftovers go before any bookmark item is made. The names the rows give keep their files.
void CBrandTreeModel::AddBookmarkGroup() {
    AddGroup(m_bookmarkGroup, "お気に入り");
    const StringList names = ReadTreeItemNames(kBookmarkTable, 2);
    RemoveLeftovers(names);
    for (const String& name : names)
        AddItem(std::make_unique<CBTIBookmarkItem>(name), name, m_bookmarkGroup);
}

// TakeNotedBookmarkFiles forgets the notes in memory. The write at the end then drops them from
// the settings on disk.
void CBrandTreeModel::RemoveLeftovers(const StringList& names) {
    CUserFilterManager& filters = CUserFilterManager::Instance();
    const std::vector<NotedBookmarkFile> noted = TakeNotedBookmarkFiles();
    // A file the user put at a noted name since stays.
    for (const NotedBookmarkFile& note : noted) {
        // Skipped when a row gives the name, or when what stands there is no longer the entry the
        // program noted.
        if (!IsNotedLeftover(note, names)) continue;
        if (const CFilterBookmark* bookmark = filters.FindBookmark(note.name))
            filters.Remove(bookmark);
        platform::fs::Remove(BookmarkPath(note.name));
    }
    // The notes leave the settings on disk: a file put there later is the user's.
    if (!noted.empty()) WriteSettingsNow();
}

// The first match is returned. The tree names come from MakeUniqueTreeName, which keeps them
// unique.
CBTIScreeningItem* CBrandTreeModel::FindScreeningItem(const String& name) const {
    for (const auto& item : m_items)
        if (auto* screening = dynamic_cast<CBTIScreeningItem*>(item.get());
            screening && screening->GetName() == name)
            return screening;
    return nullptr;
}

CBTIBookmarkItem* CBrandTreeModel::FindBookmarkItem(const String& name) const {
    for (const auto& item : m_items)
        if (auto* bookmark = dynamic_cast<CBTIBookmarkItem*>(item.get());
            bookmark && bookmark->GetName() == name)
            return bookmark;
    return nullptr;
}

// The node is added before its row. If the write is refused, KeepAdded destroys the item and
// deletes the rows of its name.
CBTIScreeningItem* CBrandTreeModel::NewScreening() {
    const String name = MakeUniqueTreeName(kScreeningTable, "新規スクリーニング");
    auto item = std::make_unique<CBTIScreeningItem>(name);
    CBTIScreeningItem* added = item.get();
    AddItem(std::move(item), name, m_screeningGroup);
    Table(kScreeningTable).AddRow(CVariant(name), 3);
    return KeepScreening(*added);
}

// The name is built from the source. The source's own row already holds "A", so copying "A" gives
// "A(2)", or "A(3)" when that is taken too. The constructor reads the source's row before the
// copy's row is added.
CBTIScreeningItem* CBrandTreeModel::CopyScreening(const String& source) {
    if (!FindScreeningItem(source)) return nullptr;
    const String name = MakeUniqueTreeName(kScreeningTable, source);
    auto item = std::make_unique<CBTIScreeningItem>(name, source);
    CBTIScreeningItem* added = item.get();
    AddItem(std::move(item), name, m_screeningGroup);
    Table(kScreeningTable).CopyRow(CVariant(name), CVariant(source));
    return KeepScreening(*added);
}

// The name is copied first: a refused write destroys `added`, so a reference to its name would
// dangle when the box is shown.
CBTIScreeningItem* CBrandTreeModel::KeepScreening(CBTIScreeningItem& added) {
    const String name = added.GetName();
    if (KeepAdded(added, m_screeningGroup, kScreeningTable) == SettingsWrite::kWritten)
        return &added;
    ReportNotSaved(kScreeningTable, name);
    return nullptr;
}

// The undo reads the name before DestroyItem frees the item, then deletes every row of that name.
// `undoMore` runs last.
SettingsWrite CBrandTreeModel::KeepAdded(CBrandTreeItem& added, CBTIGroup& group, const char* table,
                                         const std::function<void()>& undoMore) {
    return WriteSettingsOrUndo([&] {
        const String name = GetItemName(added);
        DestroyItem(added, group);
        Table(table).DeleteRows(CVariant(name));
        if (undoMore) undoMore();
    });
}

// The snapshot is what WriteSettingsOrRestore puts back if the write is refused. DeleteRows
// removes every row that has the name.
bool CBrandTreeModel::DropRows(const char* table, const String& name,
                               const std::function<void()>& undo) {
    CCsvTable& rows = Table(table);
    const std::vector<CCsvTable::Row> before = rows.GetRows();
    rows.DeleteRows(CVariant(name));
    return WriteSettingsOrRestore(table, name, before, undo);
}

// The rows are dropped and written even when no item has the name. The result then is false.
bool CBrandTreeModel::DeleteScreening(const String& name) {
    // Settings that cannot forget the node keep it whole.
    if (!DropRows(kScreeningTable, name)) return false;
    CBTIScreeningItem* item = FindScreeningItem(name);
    if (item) DestroyItem(*item, m_screeningGroup);
    return item != nullptr;
}

// The order is: unique name, own file made and noted, row, spec, node, then KeepBookmark. If
// MakeOwnFile fails, the unique_ptr frees the item before it gets a node or a row.
CBTIBookmarkItem* CBrandTreeModel::NewBookmark() {
    // A name nothing stands at: the file is the bookmark's own.
    auto item =
        std::make_unique<CBTIBookmarkItem>(MakeUniqueTreeName(kBookmarkTable, "新規お気に入り"));
    if (!MakeOwnFile(*item)) return nullptr;
    std::vector<CBrandColumnSpec*> specs;
    CColumnSpecManager::Instance().GetAll(specs);
    const String name = item->GetName();
    // The row must exist before SetColumnSpec, or the spec's name has no row to go into.
    Table(kBookmarkTable).AddRow(CVariant(name), 2);
    // With its row in place the item writes the spec's name into it.
    if (!specs.empty()) item->SetColumnSpec(specs.front());
    CBTIBookmarkItem* added = item.get();
    AddItem(std::move(item), name, m_bookmarkGroup);
    return KeepBookmark(*added);
}

// The constructor has already made the copy's bookmark from the source's brands. If the file
// fails, nothing is added and no row is written.
CBTIBookmarkItem* CBrandTreeModel::CopyBookmark(const String& source) {
    if (!FindBookmarkItem(source)) return nullptr;
    // The copy writes its own file: never one that stands already.
    const String name = MakeUniqueTreeName(kBookmarkTable, source);
    auto item = std::make_unique<CBTIBookmarkItem>(name, source);
    if (!MakeOwnFile(*item)) return nullptr;
    CBTIBookmarkItem* added = item.get();
    AddItem(std::move(item), name, m_bookmarkGroup);
    Table(kBookmarkTable).CopyRow(CVariant(name), CVariant(source));
    return KeepBookmark(*added);
}

// The pointer is taken now because the failure path must remove the bookmark from the manager.
// SaveList with `held` writes only a temporary file. Commit puts it in place once the settings
// note it.
bool CBrandTreeModel::MakeOwnFile(CBTIBookmarkItem& item) {
    const String name = item.GetName();
    CFilterBookmark* bookmark = item.GetBookmark();
    platform::fs::AtomicWriter held;
    bool made = item.SaveList(&held);
    if (made) {
        // Noted as the file it will be, before it is in place: a file put
        // there later is not the program's.
        const std::string identity = held.Identity();
        NoteBookmarkFile(name, NotedFile::kOwnFile, identity);
        // Both kUndone and kUnsure count as failure. In either case the undo has forgotten the
        // note in memory.
        made = WriteSettingsOrUndo([&] { ForgetBookmarkFile(name); }) == SettingsWrite::kWritten;
        // A file in place whose folder's sync failed goes again.
        if (made && !held.Commit()) {
            made = false;
            // If the entry at the path is not the held file, or removing it succeeds, the note can
            // leave the disk. Otherwise the note stays there, so the next start's RemoveLeftovers
            // removes the file.
            if (platform::fs::EntryIdentity(bookmark->path) != identity ||
                platform::fs::Remove(bookmark->path))
                WriteAwayBookmarkFile(name);
        }
    }
    if (made) return true;
    if (bookmark) CUserFilterManager::Instance().Remove(bookmark);
    ReportNotSaved(kBookmarkTable, name);
    return false;
}

// The identity is read before the note is forgotten. That way the undo can note the file again
// exactly as it was, while a successful write leaves the row naming the file with no note.
CBTIBookmarkItem* CBrandTreeModel::KeepBookmark(CBTIBookmarkItem& added) {
    const String name = added.GetName();
    CFilterBookmark* bookmark = added.GetBookmark();
    // The write that gives the file its row takes its note away.
    const std::string identity = platform::fs::EntryIdentity(bookmark->path);
    ForgetBookmarkFile(name);
    const SettingsWrite written = KeepAdded(added, m_bookmarkGroup, kBookmarkTable, [&] {
        NoteBookmarkFile(name, NotedFile::kOwnFile, identity);
    });
    if (written == SettingsWrite::kWritten) return &added;
    // A file the settings on disk may name stays, and one that cannot be
    // removed: noted for the next start.
    if (written == SettingsWrite::kUndone && bookmark->DeleteFile()) WriteAwayBookmarkFile(name);
    // The pointer was taken before KeepAdded destroyed the item, so it is still the bookmark to
    // remove.
    CUserFilterManager::Instance().Remove(bookmark);
    // Told once the node has gone.
    ReportNotSaved(kBookmarkTable, name);
    return nullptr;
}

bool CBrandTreeModel::DeleteBookmark(const String& name) {
    // The settings forget the bookmark before its file goes, and note the
    // file: a kill between leaves a file no row names, which the next start
    // removes. Settings that cannot be written keep the bookmark whole.
    CBTIBookmarkItem* item = FindBookmarkItem(name);
    CFilterBookmark* bookmark = item ? item->GetBookmark() : nullptr;
    // Only a file at the profile place of the name is noted. A bookmark whose path is elsewhere,
    // or empty, gets no note.
    const bool noted = bookmark && bookmark->path == BookmarkPath(name);
    if (noted)
        NoteBookmarkFile(name, NotedFile::kOwnFile, platform::fs::EntryIdentity(bookmark->path));
    // If the write is refused, the rows come back and the note taken above is forgotten again.
    if (!DropRows(kBookmarkTable, name, [&] {
            if (noted) ForgetBookmarkFile(name);
        }))
        return false;
    if (item) DestroyItem(*item, m_bookmarkGroup);
    if (bookmark) {
        // If deleting the file fails, the note stays on disk and the next start removes the file.
        if (bookmark->DeleteFile()) WriteAwayBookmarkFile(name);
        // Every item using it as its filter forgets it (OnFilterRemoving).
        CUserFilterManager::Instance().Remove(bookmark);
    }
    return item != nullptr;
}

// The node goes while the item still exists, and the pending rename is cleared. The erase then
// frees the item, so `item` must not be used after it.
void CBrandTreeModel::DestroyItem(CBrandTreeItem& item, CBTIGroup& group) {
    group.RemoveChild(&item);
    m_nodes.RemoveNode(item);
    if (m_pendingRename == &item) m_pendingRename = nullptr;
    std::erase_if(m_items, [&item](const auto& owned) { return owned.get() == &item; });
}

void CBrandTreeModel::SetPendingRename(CBrandTreeItem* item) {
    m_pendingRename = item;
}

// With nothing pending, the result is kAccepted and `label` is left untouched.
TreeNameCheck CBrandTreeModel::EndRename(const String& text, bool cancelled, String& label) {
    CBrandTreeItem* item = m_pendingRename;
    if (!item) return TreeNameCheck::kAccepted;
    if (cancelled) {
        label = GetItemName(*item);
        m_pendingRename = nullptr;
        return TreeNameCheck::kAccepted;
    }
    // A refused check returns with m_pendingRename still set and `label` holding the trimmed text.
    // For example, "  Foo  " comes back as "Foo" so that it can be edited again.
    label = Trimmed(text);
    const TreeNameCheck check = CheckTreeName(*item, label);
    if (check != TreeNameCheck::kAccepted) return check;
    // The pending item is expected to be a screening or bookmark item. Any other item keeps the
    // typed label without a rename.
    auto* screening = dynamic_cast<CBTIScreeningItem*>(item);
    auto* bookmark = dynamic_cast<CBTIBookmarkItem*>(item);
    // One that cannot be saved under the new name keeps the old one.
    if (screening ? !screening->Rename(label) : bookmark && !bookmark->Rename(label))
        label = GetItemName(*item);
    m_pendingRename = nullptr;
    return TreeNameCheck::kAccepted;
}

bool CBrandTreeModel::IsDropTarget(const CBrandTreeItem* item) {
    return dynamic_cast<const CBTIBookmarkItem*>(item) != nullptr;
}

// Returns true for any bookmark target, whether the brands were new or not. SaveBookmark itself
// reports a failed write.
bool CBrandTreeModel::DropBrands(CBrandTreeItem* target, const CBrandList& brands) {
    auto* item = dynamic_cast<CBTIBookmarkItem*>(target);
    CFilterBookmark* bookmark = item ? item->GetBookmark() : nullptr;
    if (!bookmark) return false;
    // Brands it holds already change nothing, and nothing is written.
    if (bookmark->Append(brands)) SaveBookmark(*bookmark);
    return true;
}

// Each dynamic_cast yields null for a non-matching type, so groups and built-in items fall through
// to the empty name.
String CBrandTreeModel::GetItemName(const CBrandTreeItem& item) {
    if (const auto* screening = dynamic_cast<const CBTIScreeningItem*>(&item))
        return screening->GetName();
    if (const auto* bookmark = dynamic_cast<const CBTIBookmarkItem*>(&item))
        return bookmark->GetName();
    return String();
}

// Every owned item is asked, and only items whose filter is this one drop it. Groups are not in
// m_items.
void CBrandTreeModel::OnFilterRemoving(const CBrandFilter* filter) {
    for (const auto& item : m_items)
        item->ForgetFilter(filter);
}
