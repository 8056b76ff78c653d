// CBrandListModel: what the brand list shows for a tree item (its columns, the
// values behind its rows, their display order, cell texts and colours) kept
// apart from the window, so that filling, sorting and export run without one.
#pragma once

#include "core/BrandList.h"
#include "core/CsvTable.h"
#include "core/String.h"
#include "core/Variant.h"
#include "core/VariantMap.h"
#include "navigation/UserFilterManager.h"

#include <vector>

class CBrandColumnSpec;
class CBrandTreeItem;
class CBTIGroup;
class CGroupColumnSpec;

struct BrandListColumn {
    String name;
    int alignment = 0; // 0 left, 1 right, 2 centre
    int width = 0;     // pixels; a spec's -1 becomes kDefaultWidth
};

// Colours of one cell as 0x00BBGGRR; text -1 keeps the list's text colour.
struct BrandListCellColours {
    int background = 0xFFFFFF;
    int text = -1;
    bool operator==(const BrandListCellColours&) const = default;
};

class CBrandListModel : public CUserFilterObserver {
public:
    // The width a column without a stored width gets.
    static constexpr int kDefaultWidth = 80;

    // Only the "No." column, no rows. Watches the user filter manager, so
    // that a bookmark shown is forgotten as it goes.
    CBrandListModel();
    CBrandListModel(const CBrandListModel&) = delete;
    CBrandListModel& operator=(const CBrandListModel&) = delete;
    ~CBrandListModel() override;

    // Fills for the item, or for the item shown last when it is null. The
    // shown widths (one per column, "No." first) are written back to the
    // spec shown so far first. An item that is neither a group with a group
    // spec nor an item with a filter and a known spec leaves no column. False,
    // with nothing changed, when there is no item at all.
    bool ShowTreeItem(const CBrandTreeItem* item, const std::vector<int>& shownWidths);
    // Stores widths that differ from the shown spec's and saves its file.
    // Nothing unless the widths fit the spec; nothing for a brand spec that
    // the column-spec manager has destroyed since the fill.
    void SaveColumnWidths(const std::vector<int>& shownWidths);

    // "No." and the spec's columns; none after an item that showed nothing.
    const std::vector<BrandListColumn>& GetColumns() const { return m_columns; }
    // The rows shown: none while there are no columns.
    int GetRowCount() const;
    // Column 0 is the 1-based position; others the formatted value. Empty
    // outside the rows or columns.
    String GetCellText(int position, int column) const;
    // Odd positions "CR_List_Back", even ones "CR_List_Back2"; a text that
    // reads as a non-zero number "CR_List_Plus", "CR_List_Minus" or
    // "CR_List_Char" by its first character.
    BrandListCellColours GetCellColours(int position, int column, const CVariantMap& style) const;

    bool IsBrandView() const { return m_view == View::kBrands; }
    bool IsGroupView() const { return m_view == View::kGroups; }
    // The name the bookmark the brand view shows has now (a rename in the
    // tree renames it), else empty; empty too once that bookmark has gone.
    String GetBookmarkName() const { return m_bookmark ? m_bookmark->GetName() : String(); }
    // The row's brand code; empty outside the brand view's rows.
    String GetBrandCode(int position) const;
    // The brands of the positions in the given order; rows without a code
    // are left out.
    CBrandList GetBrands(const std::vector<int>& positions) const;

    // A header click: a spec column (1 or more) flips the one direction flag
    // and sorts by it, stably; "No." does nothing. The positions, when given,
    // are moved along with their rows. True when the order was sorted.
    bool SortByColumn(int column, std::vector<int>* positions = nullptr);
    bool IsAscending() const { return m_ascending; }

    // Takes the rows at the positions out of the list and their brands out of
    // the shown bookmark, whatever it is named now, whose file is rewritten.
    // False, changing nothing, when no bookmark is shown, the shown one has
    // left the user filter manager, or its file cannot be written
    // (SaveBookmark).
    bool RemoveFromBookmark(const std::vector<int>& positions);

    // The header names, then the text of every shown row; no row at all
    // without columns. "(null)" cells become null.
    void FillCsvTable(CCsvTable& table) const;
    // Whether that table would have a row: whenever columns are shown.
    bool HasCsvRows() const { return !m_columns.empty(); }

    void OnFilterRemoving(const CBrandFilter* filter) override;

private:
    enum class View { kNothing, kBrands, kGroups };

    void StartFill(View view);
    void FillBrandView(CBrandFilter& filter, CBrandColumnSpec& spec);
    void FillGroupView(const CBTIGroup& group, CGroupColumnSpec& spec);
    template <typename Spec> void AddColumns(const Spec& spec);
    int RowAt(int position) const;
    // The spec shown, unless the column-spec manager has cleared it since.
    CBrandColumnSpec* LiveColumnSpec() const;

    View m_view = View::kNothing;
    std::vector<BrandListColumn> m_columns;
    std::vector<int> m_formats; // per spec column
    // Per fill: the values of the spec columns, then (brand view) the code.
    std::vector<std::vector<CVariant>> m_rows;
    std::vector<int> m_order; // position -> row
    // The user filter manager's bookmark the brand view shows, by itself:
    // its name changes with a rename, and another may take its old name.
    CFilterBookmark* m_bookmark = nullptr;
    CBrandColumnSpec* m_columnSpec = nullptr;
    unsigned m_columnSpecGeneration = 0;
    CGroupColumnSpec* m_groupSpec = nullptr;
    bool m_ascending = false;
    int m_sortColumn = 0;
};
