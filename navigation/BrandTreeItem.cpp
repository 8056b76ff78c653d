// Tree items: their column-spec and filter choices in the settings document,
// their menus, the bus messages of their commands and the property command.
#include "navigation/BrandTreeItem.h"

#include "core/FilePath.h"
#include "core/MessageBus.h"
#include "core/SettingsDocument.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdint>

namespace {

const char kBuiltinSection[] = "BuiltinFilter";
const char kScreeningTable[] = "Screening";
const char kBookmarkTable[] = "Bookmark";
const char kBookmarkExtension[] = "qf3";
const char kNotedBookmarkTable[] = "PendingBookmarkFile";
// The second cell of a note of a file of the program's own.
const char kOwnFileNote[] = "File";

const char kProperties[] = "プロパティ";
const char kNew[] = "新規作成";
const char kDelete[] = "削除";
const char kRename[] = "名前の変更";
const char kCopy[] = "コピーの作成";
const char kAddCharted[] = "チャート表示中の銘柄を追加";

BTIPropertyPrompt& PropertyPrompt() {
    static BTIPropertyPrompt prompt;
    return prompt;
}

TreeFailureReport& FailureReport() {
    static TreeFailureReport report;
    return report;
}

std::function<bool()>& SettingsWriter() {
    static std::function<bool()> writer;
    return writer;
}

CSettingsDocument& Settings() {
    return CSettingsDocument::GetInstance();
}

CCsvTable& Table(const char* name) {
    return Settings().GetList(name);
}

// A cell of the row keyed by the name; "(null)" for a missing row or cell.
String ReadCell(const char* table, const String& name, int column) {
    return Table(table).GetCell(CVariant(name), column).ToString();
}

void WriteCell(const char* table, const String& name, int column, const String& value) {
    Table(table).SetCell(CVariant(name), column, CVariant(value));
}

void SendNamed(const char* message, const void* sender, const String& name) {
    CMessageBus::GetInstance().Send(message, sender, CVariantMap("Name", CVariant(name)));
}

} // namespace

String BookmarkPath(const String& name) {
    return CUserFilterManager::Instance().GetFilePath(name, kBookmarkExtension);
}

void SetBTIPropertyPrompt(BTIPropertyPrompt prompt) {
    PropertyPrompt() = std::move(prompt);
}

void SetTreeFailureReport(TreeFailureReport report) {
    FailureReport() = std::move(report);
}

void SetSettingsWriter(std::function<bool()> writer) {
    SettingsWriter() = std::move(writer);
}

void ReportNotSaved(const char* table, const String& name) {
    const char* kind = String(table) == kScreeningTable ? "スクリーニング" : "お気に入り";
    if (const TreeFailureReport& report = FailureReport())
        report(FormatText("%s「%s」を保存できませんでした", kind, name.c_str()));
}

bool WriteSettingsNow() {
    const std::function<bool()>& writer = SettingsWriter();
    return !writer || writer();
}

SettingsWrite WriteSettingsOrUndo(const std::function<void()>& undo) {
    if (WriteSettingsNow()) return SettingsWrite::kWritten;
    undo();
    return WriteSettingsNow() ? SettingsWrite::kUndone : SettingsWrite::kUnsure;
}

bool WriteSettingsOrRestore(const char* table, const String& name,
                            std::vector<CCsvTable::Row> before, const std::function<void()>& undo) {
    const SettingsWrite written = WriteSettingsOrUndo([&] {
        Table(table).GetRows() = std::move(before);
        if (undo) undo();
    });
    if (written == SettingsWrite::kWritten) return true;
    ReportNotSaved(table, name);
    return false;
}

void NoteBookmarkFile(const String& name, NotedFile kind, const std::string& identity) {
    CCsvTable& noted = Table(kNotedBookmarkTable);
    if (!noted.HasRow(CVariant(name))) noted.AddRow(CVariant(name), 3);
    noted.SetCell(CVariant(name), 1, CVariant(kind == NotedFile::kOwnFile ? kOwnFileNote : ""));
    noted.SetCell(CVariant(name), 2, CVariant(identity));
}

void ForgetBookmarkFile(const String& name) {
    CCsvTable& noted = Table(kNotedBookmarkTable);
    noted.DeleteRows(CVariant(name));
    // No empty table is left in the settings file.
    if (noted.GetRows().empty()) Settings().RemoveList(kNotedBookmarkTable);
}

void WriteAwayBookmarkFile(const String& name) {
    ForgetBookmarkFile(name);
    // Settings that cannot be written keep the note of a missing file only,
    // which the next write takes away; a start removes what it names only
    // while that is still the program's.
    WriteSettingsNow();
}

bool IsBookmarkFileNoted(const String& name) {
    const auto& lists = Settings().GetLists();
    const auto noted = lists.find(kNotedBookmarkTable);
    return noted != lists.end() && noted->second.HasRow(CVariant(name));
}

namespace {

std::vector<NotedBookmarkFile> NotedBookmarkFiles() {
    std::vector<NotedBookmarkFile> names;
    for (const CCsvTable::Row& row : Table(kNotedBookmarkTable).GetRows()) {
        if (row.empty()) continue;
        const bool own = row.size() > 2 && row[1].ToString() == kOwnFileNote;
        names.push_back({row[0].ToString(), own ? NotedFile::kOwnFile : NotedFile::kSecondName,
                         row.size() > 2 ? std::string(row[2].ToString()) : std::string()});
    }
    return names;
}

} // namespace

std::vector<NotedBookmarkFile> TakeNotedBookmarkFiles() {
    std::vector<NotedBookmarkFile> names = NotedBookmarkFiles();
    Settings().RemoveList(kNotedBookmarkTable);
    return names;
}

bool IsNotedLeftover(const NotedBookmarkFile& note, const StringList& rows) {
    const String file = BookmarkPath(note.name);
    if (file.empty() || std::find(rows.begin(), rows.end(), note.name) != rows.end()) return false;
    if (!note.identity.empty() && platform::fs::EntryIdentity(file) == note.identity) return true;
    return note.kind == NotedFile::kSecondName &&
           std::any_of(rows.begin(), rows.end(), [&](const String& row) {
               return platform::fs::IsSameEntry(BookmarkPath(row), file);
           });
}

bool IsBookmarkNameTaken(const String& name, const CFilterBookmark* own) {
    if (Table(kBookmarkTable).HasRow(CVariant(name))) return true;
    // One the start read from a file since gone may be a screening's filter.
    if (const CFilterBookmark* other = CUserFilterManager::Instance().FindBookmark(name);
        other && other != own)
        return true;
    const String path = BookmarkPath(name);
    if (!platform::fs::StandsAt(path)) return false;
    // Whatever stands there is the user's or another row's, but for the
    // second name of its own file that a rename refused while unsure left.
    return !(own && IsBookmarkFileNoted(name) && platform::fs::IsSameEntry(own->path, path));
}

bool SaveBookmark(CFilterBookmark& bookmark, const String& path) {
    if (bookmark.Save(path)) return true;
    // Brands shown but not on disk would be lost at the next start without
    // a word: the list goes back to the file (nothing without one).
    CBrandList& brands = bookmark;
    brands.Load(brands.path);
    ReportNotSaved(kBookmarkTable, bookmark.GetName());
    return false;
}

CBrandTreeItem::CBrandTreeItem(CBrandFilter* filter, CBrandColumnSpec* spec)
    : m_filter(filter), m_specName(spec ? spec->GetName() : String()) {}

CBrandTreeItem::~CBrandTreeItem() {
    if (GetListShownItem() == this) SetListShownItem(nullptr);
}

void CBrandTreeItem::SetFilter(CBrandFilter* filter) {
    m_filter = filter;
}

void CBrandTreeItem::SetColumnSpec(CBrandColumnSpec* spec) {
    if (spec) m_specName = spec->GetName();
}

void CBrandTreeItem::GetMenuItems(std::vector<String>& items) const {
    items.clear();
}

void CBrandTreeItem::OnMenuCommand(const String&) {}

void CBrandTreeItem::ForgetFilter(const CBrandFilter* filter) {
    if (m_filter == filter) m_filter = nullptr;
}

void CBrandTreeItem::SendGroupChanged() {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
    CMessageBus::GetInstance().Send("BrandGroupChanged", nullptr,
                                    CVariantMap("BTI", CVariant(address)));
}

bool CBrandTreeItem::AskProperties(BTIPropertyChoice& choice) {
    const BTIPropertyPrompt& prompt = PropertyPrompt();
    return prompt && prompt(choice);
}

CBrandColumnSpec* FindItemColumnSpec(const CBrandTreeItem* item) {
    return item ? CColumnSpecManager::Instance().Find(item->GetColumnSpecName()) : nullptr;
}

namespace {
const CBrandTreeItem* g_listShownItem = nullptr;
}

const CBrandTreeItem* GetListShownItem() {
    return g_listShownItem;
}

void SetListShownItem(const CBrandTreeItem* item) {
    g_listShownItem = item;
}

void CBTIGroup::GetMenuItems(std::vector<String>& items) const {
    items.assign({kProperties});
}

void CBTIGroup::OnMenuCommand(const String& text) {
    if (text == kProperties) ChooseChildrenSpec(nullptr);
}

void CBTIGroup::RemoveChild(const CBrandTreeItem* child) {
    std::erase(m_children, child);
}

CBrandColumnSpec* CBTIGroup::ChooseChildrenSpec(CBrandColumnSpec* current) {
    BTIPropertyChoice choice;
    choice.spec = current;
    if (!AskProperties(choice) || !choice.spec) return nullptr;
    for (CBrandTreeItem* child : m_children)
        child->SetColumnSpec(choice.spec);
    return choice.spec;
}

void CBTIMarketBusiness::OnMenuCommand(const String& text) {
    if (text != kProperties) return;
    const auto& children = GetChildren();
    CBrandColumnSpec* current = children.empty() ? nullptr : FindItemColumnSpec(children.front());
    if (CBrandColumnSpec* chosen = ChooseChildrenSpec(current))
        Settings().GetSection(kBuiltinSection).Set(m_key, CVariant(chosen->GetName()));
}

CBrandColumnSpec* CBTIMarketBusiness::FindStoredColumnSpec() const {
    const CVariant name = Settings().GetSection(kBuiltinSection).Get(m_key, CVariant(0));
    return CColumnSpecManager::Instance().Find(name.ToString());
}

void CBTINewChildGroup::GetMenuItems(std::vector<String>& items) const {
    items.assign({kProperties, kNew});
}

void CBTINewChildGroup::OnMenuCommand(const String& text) {
    if (text == kNew) {
        CMessageBus::GetInstance().Send(m_newMessage, this);
    } else {
        CBTIGroup::OnMenuCommand(text);
    }
}

CBTIBuiltinItem::CBTIBuiltinItem(CBrandFilter* filter, const String& key)
    : CBrandTreeItem(filter), m_key(key) {
    SetColumnSpecName(Settings().GetSection(kBuiltinSection).Get(key, CVariant(0)).ToString());
}

void CBTIBuiltinItem::SetColumnSpec(CBrandColumnSpec* spec) {
    if (!spec) return;
    CBrandTreeItem::SetColumnSpec(spec);
    Settings().GetSection(kBuiltinSection).Set(m_key, CVariant(spec->GetName()));
}

void CBTIBuiltinItem::GetMenuItems(std::vector<String>& items) const {
    items.assign({kProperties});
}

void CBTIBuiltinItem::OnMenuCommand(const String& text) {
    if (text != kProperties) return;
    BTIPropertyChoice choice;
    choice.filter = GetFilter();
    choice.spec = FindItemColumnSpec(this);
    if (!AskProperties(choice)) return;
    if (choice.spec) SetColumnSpec(choice.spec);
    SendGroupChanged();
}

CBTIScreeningItem::CBTIScreeningItem(const String& name, const String& source) : m_name(name) {
    ReadRow(source.empty() ? name : source);
}

void CBTIScreeningItem::ReadRow(const String& name) {
    const CVariant filterName = Table(kScreeningTable).GetCell(CVariant(name), 1);
    // A missing row or cell names no filter, also not one called "(null)".
    CBrandTreeItem::SetFilter(
        filterName.IsNull() ? nullptr
                            : CUserFilterManager::Instance().FindFilter(filterName.ToString()));
    SetColumnSpecName(ReadCell(kScreeningTable, name, 2));
}

void CBTIScreeningItem::SetFilter(CBrandFilter* filter) {
    CBrandTreeItem::SetFilter(filter);
    if (filter) WriteCell(kScreeningTable, m_name, 1, filter->GetName());
}

void CBTIScreeningItem::SetColumnSpec(CBrandColumnSpec* spec) {
    if (!spec) return;
    CBrandTreeItem::SetColumnSpec(spec);
    WriteCell(kScreeningTable, m_name, 2, spec->GetName());
}

void CBTIScreeningItem::GetMenuItems(std::vector<String>& items) const {
    items.assign({kProperties, kDelete, kRename, kCopy});
}

void CBTIScreeningItem::OnMenuCommand(const String& text) {
    if (text == kProperties) {
        BTIPropertyChoice choice;
        choice.filterChoice = true;
        choice.filter = GetFilter();
        choice.spec = FindItemColumnSpec(this);
        if (!AskProperties(choice)) return;
        const std::vector<CCsvTable::Row> before = Table(kScreeningTable).GetRows();
        CBrandFilter* const filter = GetFilter();
        const String spec = GetColumnSpecName();
        if (choice.filter) SetFilter(choice.filter);
        if (choice.spec) SetColumnSpec(choice.spec);
        // Kept at once, as the node's name is: a kill loses no choice, and
        // one that cannot be kept is not made.
        if (!WriteSettingsOrRestore(kScreeningTable, m_name, before)) {
            CBrandTreeItem::SetFilter(filter);
            SetColumnSpecName(spec);
            return;
        }
        SendGroupChanged();
    } else if (text == kDelete) {
        // The tree view destroys this item during the send.
        SendNamed("DeleteScreening", this, m_name);
    } else if (text == kRename) {
        SendNamed("RenameScreening", this, m_name);
    } else if (text == kCopy) {
        SendNamed("CopyScreening", this, m_name);
    }
}

bool CBTIScreeningItem::Rename(const String& name) {
    const std::vector<CCsvTable::Row> before = Table(kScreeningTable).GetRows();
    WriteCell(kScreeningTable, m_name, 0, name);
    if (!WriteSettingsOrRestore(kScreeningTable, m_name, before)) return false;
    m_name = name;
    return true;
}

CBTIBookmarkItem::CBTIBookmarkItem(const String& name, const String& source) : m_name(name) {
    ReadRow(source.empty() ? name : source);
    if (source.empty()) return;
    CUserFilterManager& filters = CUserFilterManager::Instance();
    auto copy = std::make_unique<CFilterBookmark>(name.c_str(), GetBookmark());
    // The copy's brands go to a file of its own, never to the source's.
    copy->path = BookmarkPath(name);
    CBrandTreeItem::SetFilter(filters.Append(std::move(copy)));
}

void CBTIBookmarkItem::ReadRow(const String& name) {
    CUserFilterManager& filters = CUserFilterManager::Instance();
    CFilterBookmark* bookmark = filters.FindBookmark(name);
    if (!bookmark) {
        bookmark = filters.Append(std::make_unique<CFilterBookmark>(name.c_str()));
        bookmark->path = BookmarkPath(name);
    }
    CBrandTreeItem::SetFilter(bookmark);
    SetColumnSpecName(ReadCell(kBookmarkTable, name, 1));
}

CFilterBookmark* CBTIBookmarkItem::GetBookmark() const {
    return dynamic_cast<CFilterBookmark*>(GetFilter());
}

void CBTIBookmarkItem::SetColumnSpec(CBrandColumnSpec* spec) {
    if (!spec) return;
    CBrandTreeItem::SetColumnSpec(spec);
    WriteCell(kBookmarkTable, m_name, 1, spec->GetName());
}

void CBTIBookmarkItem::GetMenuItems(std::vector<String>& items) const {
    items.assign({kProperties, kDelete, kRename, kCopy, kAddCharted});
}

void CBTIBookmarkItem::OnMenuCommand(const String& text) {
    if (text == kProperties) {
        BTIPropertyChoice choice;
        choice.filter = GetFilter();
        choice.spec = FindItemColumnSpec(this);
        if (!AskProperties(choice)) return;
        if (choice.spec) SetColumnSpec(choice.spec);
        SendGroupChanged();
    } else if (text == kDelete) {
        // The tree view destroys this item during the send (unless the
        // settings cannot be written).
        SendNamed("DeleteBookmark", this, m_name);
    } else if (text == kRename) {
        SendNamed("RenameBookmark", this, m_name);
    } else if (text == kCopy) {
        SendNamed("CopyBookmark", this, m_name);
    } else if (text == kAddCharted) {
        SendNamed("BookmarkAddCurrentBrand", this, m_name);
    }
}

bool CBTIBookmarkItem::SaveList(platform::fs::AtomicWriter* held) {
    CFilterBookmark* bookmark = GetBookmark();
    const String path = BookmarkPath(m_name);
    if (!bookmark || path.empty()) return false;
    if (!held) return bookmark->Save(path);
    if (!bookmark->SaveNew(path, *held)) return false;
    bookmark->path = path;
    return true;
}

bool CBTIBookmarkItem::IsNameTaken(const String& name) const {
    return IsBookmarkNameTaken(name, GetBookmark());
}

namespace {

// The second name of the file at `from` (of `identity`), noted in the
// settings on disk before it is made: only names the program noted are
// taken for its leftovers, never a link of the user's.
bool MakeSecondName(const String& from, const String& name, const String& to,
                    const std::string& identity) {
    NoteBookmarkFile(name, NotedFile::kSecondName, identity);
    if (WriteSettingsOrUndo([&] { ForgetBookmarkFile(name); }) != SettingsWrite::kWritten)
        return false;
    if (platform::fs::Link(from, to)) return true;
    WriteAwayBookmarkFile(name);
    return false;
}

// Once the settings on disk give every row's file, the second names that
// renames refused while unsure left go, where they are still the program's.
void RemoveGivenUpSecondNames() {
    StringList rows;
    for (const CCsvTable::Row& row : Table(kBookmarkTable).GetRows())
        if (!row.empty()) rows.push_back(row.front().ToString());
    for (const NotedBookmarkFile& note : NotedBookmarkFiles())
        if (note.kind == NotedFile::kSecondName && IsNotedLeftover(note, rows) &&
            platform::fs::Remove(BookmarkPath(note.name)))
            WriteAwayBookmarkFile(note.name);
}

} // namespace

bool CBTIBookmarkItem::Rename(const String& name) {
    if (name == m_name) return true;
    if (IsNameTaken(name)) return false;
    const String old = m_name;
    CFilterBookmark* bookmark = GetBookmark();
    const String oldPath = bookmark ? bookmark->path : String();
    const String newPath = BookmarkPath(name);
    // Whatever stands at its name is the row's file: a symbolic link, also
    // one leading nowhere, moves as a link.
    const bool hasFile = bookmark && platform::fs::StandsAt(oldPath);
    const std::string identity = hasFile ? platform::fs::EntryIdentity(oldPath) : std::string();
    // Anything at the new name is the second name made and noted before (a
    // rename refused while unsure which settings the disk holds): taken as
    // it is. Both names lead to the brands until the settings name the new
    // one; a link never replaces another file.
    if (hasFile && !platform::fs::StandsAt(newPath) &&
        !MakeSecondName(oldPath, name, newPath, identity)) {
        ReportNotSaved(kBookmarkTable, old);
        return false;
    }
    // The old name, once the settings no longer give it, is a leftover; the
    // new one is the row's from the same write.
    if (hasFile) {
        NoteBookmarkFile(old, NotedFile::kSecondName, identity);
        ForgetBookmarkFile(name);
    }
    TakeName(name, newPath);
    const SettingsWrite written = WriteSettingsOrUndo([&] {
        if (hasFile) {
            ForgetBookmarkFile(old);
            NoteBookmarkFile(name, NotedFile::kSecondName, identity);
        }
        TakeName(old, oldPath);
    });
    if (written != SettingsWrite::kWritten) {
        // The second name goes once the settings name the old one again.
        if (written == SettingsWrite::kUndone && hasFile && platform::fs::Remove(newPath))
            WriteAwayBookmarkFile(name);
        ReportNotSaved(kBookmarkTable, old);
        return false;
    }
    // A name left behind by a failed removal holds the same brands and is
    // shown by no row; the next start removes it.
    if (hasFile && platform::fs::Remove(oldPath)) WriteAwayBookmarkFile(old);
    RemoveGivenUpSecondNames();
    return true;
}

void CBTIBookmarkItem::TakeName(const String& name, const String& path) {
    WriteCell(kBookmarkTable, m_name, 0, name);
    m_name = name;
    if (CFilterBookmark* bookmark = GetBookmark()) {
        bookmark->SetName(name);
        bookmark->path = path;
    }
}

TreeNameCheck CheckTreeName(const CBrandTreeItem& item, const String& name) {
    if (!IsAcceptableUserName(name)) return TreeNameCheck::kUnusable;
    if (const auto* screening = dynamic_cast<const CBTIScreeningItem*>(&item)) {
        if (name != screening->GetName() && Table(kScreeningTable).HasRow(CVariant(name)))
            return TreeNameCheck::kInUse;
    } else if (const auto* bookmark = dynamic_cast<const CBTIBookmarkItem*>(&item)) {
        // The name is its file's: one too long for the disk holds no brands.
        const String path = BookmarkPath(name);
        if (platform::fs::NativePath(path).empty()) return TreeNameCheck::kUnusable;
        if (!platform::fs::CanHoldFile(path)) return TreeNameCheck::kTooLong;
        if (name != bookmark->GetName() && bookmark->IsNameTaken(name))
            return TreeNameCheck::kInUse;
    }
    return TreeNameCheck::kAccepted;
}

String MakeUniqueTreeName(const char* table, const String& base) {
    const auto taken = [&](const String& name) {
        if (String(table) == kBookmarkTable) return IsBookmarkNameTaken(name);
        return Table(table).HasRow(CVariant(name));
    };
    String name = base;
    for (int counter = 2; taken(name); ++counter)
        name = FormatText("%s(%d)", base.c_str(), counter);
    return name;
}

StringList ReadTreeItemNames(const char* table, int minColumns) {
    StringList names;
    const CCsvTable& rows = Table(table);
    if (rows.GetColumnCount() < minColumns) return names;
    for (const CCsvTable::Row& row : rows.GetRows()) {
        const String name = row.front().ToString();
        if (IsAcceptableUserName(name)) names.push_back(name);
    }
    return names;
}
