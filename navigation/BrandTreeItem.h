// The items that the brand tree's nodes carry: each names the filter and the
// column spec the brand list shows, keeps its choice in the settings
// document, offers its node's menu texts and turns the chosen text into a
// bus message (the item as sender) or into the property command. Items never
// open a window: the property dialog is reached through a registered prompt.
#pragma once

#include "core/CsvTable.h"
#include "core/String.h"
#include "engine/BrandFilter.h"

#include <functional>
#include <vector>

class CBrandColumnSpec;
class CGroupColumnSpec;
namespace platform::fs {
class AtomicWriter;
}

// What the property dialog is asked and, after OK, answers: the filter and
// column spec chosen (null when the list had no selection).
struct BTIPropertyChoice {
    bool filterChoice = false;
    CBrandFilter* filter = nullptr;
    bool specChoice = true;
    CBrandColumnSpec* spec = nullptr;
};
// Runs the property dialog on the choice; true for OK. The views register it;
// with none registered every property command counts as cancelled.
using BTIPropertyPrompt = std::function<bool(BTIPropertyChoice&)>;
void SetBTIPropertyPrompt(BTIPropertyPrompt prompt);

// Tells the user why a screening or bookmark node was not saved; the tree
// view registers its box. With none registered nothing is shown.
using TreeFailureReport = std::function<void(const String& message)>;
void SetTreeFailureReport(TreeFailureReport report);
// The box that tells the node of the table ("Screening" or "Bookmark") and
// the name was not saved.
void ReportNotSaved(const char* table, const String& name);
// Every write of a bookmark's file: to `path` (which it then remembers), or
// to its own file. A write that fails is reported, and the bookmark reads its
// file again, so it holds what the next start will show.
bool SaveBookmark(CFilterBookmark& bookmark, const String& path = String());
// Writes the settings document to its file: the program registers its
// writer. The tables of the bookmarks and screenings go there as soon as one
// is made, renamed or deleted (a screening also as it is given a filter), so
// that a program killed before its exit keeps them in the tree. Without a
// writer nothing is written (true).
void SetSettingsWriter(std::function<bool()> writer);
bool WriteSettingsNow();
// What a settings write left on disk.
enum class SettingsWrite {
    kWritten,
    kUndone, // refused, and the settings as they were are on disk again
    kUnsure, // refused, and either may be on disk
};
// The settings written; when they cannot be, `undo` puts the document back
// as it was and it is written again. A failed write may have landed (its
// folder's sync failing after the rename): until that write-back is on
// disk, a file that either may name must stay.
SettingsWrite WriteSettingsOrUndo(const std::function<void()>& undo);
// The settings written after a change of the table's rows; when they cannot
// be, the rows (and whatever `undo` puts back) go back to `before`, written
// again, and the box tells of the named node.
bool WriteSettingsOrRestore(const char* table, const String& name,
                            std::vector<CCsvTable::Row> before,
                            const std::function<void()>& undo = {});

// The file "<name>.qf3" in the profile folder; empty when the name can
// have none there.
String BookmarkPath(const String& name);

// A bookmark file that an action leaves without a row for a while is noted
// in the settings meanwhile, with the EntryIdentity it has, so that a start
// after a kill removes it while it is still what the program made: a second
// name of a row's file (a renamed bookmark's new name before its row names
// it, its old name after), or a file of its own (a new or copied bookmark's
// before its row is written, a deleted one's after). Once the name is given
// up or the row names it, the settings on disk stop noting it. A file
// without a row that no action left stays.
enum class NotedFile { kSecondName, kOwnFile };
void NoteBookmarkFile(const String& name, NotedFile kind, const std::string& identity);
void ForgetBookmarkFile(const String& name);
// The note of a file that was not made or has gone again leaves the
// settings on disk too (before the box tells of a failed action).
void WriteAwayBookmarkFile(const String& name);
bool IsBookmarkFileNoted(const String& name);
struct NotedBookmarkFile {
    String name;
    // Notes of older versions, and any that do not say, are second names.
    NotedFile kind;
    std::string identity; // empty in second names' notes of older versions
};
// The names noted, which are then forgotten.
std::vector<NotedBookmarkFile> TakeNotedBookmarkFiles();
// True for a noted name that none of `rows` gives while what stands there
// is still the entry the program noted: of its identity as noted, and a
// second name also while it is a second name of a row's file (links not
// followed, so never the file a row's symbolic link leads to).
bool IsNotedLeftover(const NotedBookmarkFile& note, const StringList& rows);
// True when the name cannot be a bookmark's: a row has it, a bookmark of
// the user filter manager other than `own` has it, or anything stands at
// its file's place (a file, a folder, a link whether it leads anywhere or
// not) but for the second name of `own`'s file that the program noted.
bool IsBookmarkNameTaken(const String& name, const CFilterBookmark* own = nullptr);

class CBrandTreeItem {
public:
    // The column-spec name is the spec's name, or empty without a spec.
    explicit CBrandTreeItem(CBrandFilter* filter = nullptr, CBrandColumnSpec* spec = nullptr);
    CBrandTreeItem(const CBrandTreeItem&) = delete;
    CBrandTreeItem& operator=(const CBrandTreeItem&) = delete;
    // Forgets itself as the list's shown item (GetListShownItem).
    virtual ~CBrandTreeItem();

    virtual void SetFilter(CBrandFilter* filter);
    virtual void SetColumnSpec(CBrandColumnSpec* spec);
    // The node's menu texts, in menu order (the vector is emptied first).
    virtual void GetMenuItems(std::vector<String>& items) const;
    // Carries out one of the menu texts; other texts do nothing. After
    // "削除" the item may be gone: the tree view destroys it during the send.
    virtual void OnMenuCommand(const String& text);

    CBrandFilter* GetFilter() const { return m_filter; }
    const String& GetColumnSpecName() const { return m_specName; }
    // The tree node showing the item; null until the view appends it.
    void* GetNode() const { return m_node; }
    void SetNode(void* node) { m_node = node; }
    // Drops the filter when it is the one about to be destroyed.
    void ForgetFilter(const CBrandFilter* filter);

protected:
    void SetColumnSpecName(const String& name) { m_specName = name; }
    // "BrandGroupChanged" with this item, as after a changed property.
    void SendGroupChanged();
    // The prompt's answer; false when cancelled or no prompt is registered.
    static bool AskProperties(BTIPropertyChoice& choice);

private:
    void* m_node = nullptr;
    CBrandFilter* m_filter;
    String m_specName;
};

// The column-manager's spec of the item's column-spec name, or null.
CBrandColumnSpec* FindItemColumnSpec(const CBrandTreeItem* item);

// The item the brand list showed last, process-wide, or null. A destroyed
// item is forgotten here, so the list never shows a deleted item again.
const CBrandTreeItem* GetListShownItem();
void SetListShownItem(const CBrandTreeItem* item);

// A group node: its children (owned by the tree view) and, for the market
// and business groups, the group view's column spec.
class CBTIGroup : public CBrandTreeItem {
public:
    CBTIGroup() = default;

    void GetMenuItems(std::vector<String>& items) const override;
    // "プロパティ": a spec chosen in the dialog goes to every child.
    void OnMenuCommand(const String& text) override;

    const std::vector<CBrandTreeItem*>& GetChildren() const { return m_children; }
    void AddChild(CBrandTreeItem* child) { m_children.push_back(child); }
    // Every occurrence.
    void RemoveChild(const CBrandTreeItem* child);
    CGroupColumnSpec* GetGroupColumnSpec() const { return m_groupSpec; }
    void SetGroupColumnSpec(CGroupColumnSpec* spec) { m_groupSpec = spec; }

protected:
    // The property dialog with the spec preselected; the chosen spec, set on
    // every child, or null when cancelled or none was chosen.
    CBrandColumnSpec* ChooseChildrenSpec(CBrandColumnSpec* current);

private:
    std::vector<CBrandTreeItem*> m_children;
    CGroupColumnSpec* m_groupSpec = nullptr;
};

// The market ("Market") and business ("Business") groups: one column spec
// for all children, kept under the key in section "BuiltinFilter".
class CBTIMarketBusiness : public CBTIGroup {
public:
    explicit CBTIMarketBusiness(const String& key) : m_key(key) {}

    void OnMenuCommand(const String& text) override;
    const String& GetKey() const { return m_key; }
    // The spec stored for the group, which the tree gives every new child.
    CBrandColumnSpec* FindStoredColumnSpec() const;

private:
    String m_key;
};

// A group whose "新規作成" asks for a new child by a bus message.
class CBTINewChildGroup : public CBTIGroup {
public:
    void GetMenuItems(std::vector<String>& items) const override;
    void OnMenuCommand(const String& text) override;

protected:
    explicit CBTINewChildGroup(const char* newMessage) : m_newMessage(newMessage) {}

private:
    const char* m_newMessage;
};

// "新規作成" sends "NewScreening".
class CBTIScreeningGroup : public CBTINewChildGroup {
public:
    CBTIScreeningGroup() : CBTINewChildGroup("NewScreening") {}
};

// "新規作成" sends "NewBookmark".
class CBTIBookmarkGroup : public CBTINewChildGroup {
public:
    CBTIBookmarkGroup() : CBTINewChildGroup("NewBookmark") {}
};

// A category, built-in screening or ranking node: its column-spec name is
// kept under its key in section "BuiltinFilter".
class CBTIBuiltinItem : public CBrandTreeItem {
public:
    CBTIBuiltinItem(CBrandFilter* filter, const String& key);

    void SetColumnSpec(CBrandColumnSpec* spec) override;
    void GetMenuItems(std::vector<String>& items) const override;
    void OnMenuCommand(const String& text) override;
    const String& GetKey() const { return m_key; }

private:
    String m_key;
};

// A user's screening node: its row of table "Screening" holds its name, its
// filter's display name and its column-spec name.
class CBTIScreeningItem : public CBrandTreeItem {
public:
    // With a source name (a copy) the filter and spec come from its row.
    explicit CBTIScreeningItem(const String& name, const String& source = String());

    void SetFilter(CBrandFilter* filter) override;
    void SetColumnSpec(CBrandColumnSpec* spec) override;
    void GetMenuItems(std::vector<String>& items) const override;
    void OnMenuCommand(const String& text) override;

    const String& GetName() const { return m_name; }
    // The name's row takes the new name and the settings are written; the
    // filter and its file stay. Settings that cannot be written are told and
    // nothing changes (false).
    bool Rename(const String& name);

private:
    void ReadRow(const String& name);

    String m_name;
};

// A user's bookmark node: its row of table "Bookmark" holds its name (the
// bookmark's display name and file name) and its column-spec name.
class CBTIBookmarkItem : public CBrandTreeItem {
public:
    // Takes the user's bookmark of the name (of the source for a copy), or
    // makes an empty one, with its own file path, in the user filter manager.
    // A copy gets a new bookmark of the source's brands under its own name
    // and file path; the source stays as it was.
    explicit CBTIBookmarkItem(const String& name, const String& source = String());

    void SetColumnSpec(CBrandColumnSpec* spec) override;
    void GetMenuItems(std::vector<String>& items) const override;
    void OnMenuCommand(const String& text) override;

    const String& GetName() const { return m_name; }
    CFilterBookmark* GetBookmark() const;
    // Writes the bookmark's codes to "<name>.qf3" in the profile folder,
    // which it remembers; false when that cannot be written. With `held`,
    // as a new file that held->Commit() puts in place (CBrandList::SaveNew).
    bool SaveList(platform::fs::AtomicWriter* held = nullptr);
    // IsBookmarkNameTaken for this bookmark: only its own pending second
    // name is free. So no file of the user's or of another row is ever
    // written, and no two rows share a file.
    bool IsNameTaken(const String& name) const;
    // The bookmark's file (whatever stands there, a link leading nowhere
    // too) gets the new name beside the old one (a hard link, noted in the
    // settings first; a noted second name left by a rename refused earlier
    // is taken as it is), the row, the item and the bookmark take it, the
    // settings are written, and only then the old name goes and leaves the
    // settings on disk, and with it every second name that renames refused
    // while unsure gave up: a kill at any step leaves the brands under the
    // name the settings give. A file that cannot be named anew, or settings
    // that cannot be written, are reported and nothing changes (false); a
    // taken name (IsNameTaken) is refused as it is. A bookmark without a
    // file yet is written under the new name at its next save.
    bool Rename(const String& name);

private:
    void ReadRow(const String& name);
    // The row, the item and the bookmark take the name; the bookmark's file
    // is then at `path`.
    void TakeName(const String& name, const String& path);

    String m_name;
};

// What a typed name for a screening or bookmark node gets.
enum class TreeNameCheck { kAccepted, kUnusable, kTooLong, kInUse };
// Unusable unless a user may give it (IsAcceptableUserName) and, for a
// bookmark, its file's name has a form on the disk; too long for a
// bookmark whose file's name the disk cannot hold; in use when it differs
// from the old name and the table has it (for bookmarks: IsNameTaken).
TreeNameCheck CheckTreeName(const CBrandTreeItem& item, const String& name);
// The base name, or base(2), base(3) ... until no row of the table has it
// (for the table "Bookmark": until IsBookmarkNameTaken says it is free).
String MakeUniqueTreeName(const char* table, const String& base);
// The first cells of the table's rows, leaving out names a user may not
// give; none unless every row has the same length of at least minColumns.
StringList ReadTreeItemNames(const char* table, int minColumns);
