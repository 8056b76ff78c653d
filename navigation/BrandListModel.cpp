// The brand list's rows without a window: filling from a tree item's filter
// and column spec, the header sort, colours, bookmark removal and export.
#include "navigation/BrandListModel.h"

#include "core/TextUtil.h"
#include "engine/BrandFilter.h"
#include "navigation/BrandColumnSpec.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/GroupColumnSpec.h"
#include "navigation/UserFilterManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The pixel width of the "No." column, which belongs to no spec and so is never saved.
constexpr int kNumberWidth = 40;

BrandListColumn NumberColumn() {
    // Alignment 1 right-aligns the position numbers.
    return {"No.", 1, kNumberWidth};
}

// Stores the shown widths of the spec's columns where they differ; true
// when one changed.
template <typename Spec> bool TakeWidths(Spec& spec, const std::vector<int>& shownWidths) {
    // One width per spec column plus "No." first. With a spec of 3 columns, 4 widths are needed,
    // and shownWidths[i + 1] belongs to spec column i.
    if (spec.empty() || shownWidths.size() != spec.size() + 1) return false;
    bool changed = false;
    for (size_t i = 0; i < spec.size(); ++i) {
        if (spec[i]->width == shownWidths[i + 1]) continue;
        spec[i]->width = shownWidths[i + 1];
        changed = true;
    }
    return changed;
}

} // namespace

CBrandListModel::CBrandListModel() : m_columns{NumberColumn()} {
    // Paired with the removal in the destructor, so the manager never calls back into a destroyed
    // model.
    CUserFilterManager::Instance().AddObserver(this);
}

CBrandListModel::~CBrandListModel() {
    CUserFilterManager::Instance().RemoveObserver(this);
}

void CBrandListModel::OnFilterRemoving(const CBrandFilter* filter) {
    // Only the address is compared; removing any other filter leaves the view unchanged.
    if (m_bookmark == filter) m_bookmark = nullptr;
}

bool CBrandListModel::ShowTreeItem(const CBrandTreeItem* item,
                                   const std::vector<int>& shownWidths) {
    if (!item) item = GetListShownItem();
    if (!item) return false;
    // Widths are saved before m_columns is cleared, while they still belong to the spec shown so
    // far.
    SaveColumnWidths(shownWidths);
    m_columns.clear();
    // A group with a group spec is shown as a group even when it also has a filter.
    const auto* group = dynamic_cast<const CBTIGroup*>(item);
    if (group && group->GetGroupColumnSpec()) {
        FillGroupView(*group, *group->GetGroupColumnSpec());
    } else if (CBrandColumnSpec* spec = item->GetFilter() ? FindItemColumnSpec(item) : nullptr) {
        FillBrandView(*item->GetFilter(), *spec);
    } else {
        // The rows stay, unseen without columns; the remembered item stays too.
        m_bookmark = nullptr;
        return true;
    }
    // The item is recorded only after a fill, so a null item later shows this one again.
    SetListShownItem(item);
    return true;
}

void CBrandListModel::SaveColumnWidths(const std::vector<int>& shownWidths) {
    if (m_view == View::kBrands) {
        CBrandColumnSpec* spec = LiveColumnSpec();
        if (spec && TakeWidths(*spec, shownWidths)) spec->Save();
    } else if (m_view == View::kGroups && m_groupSpec) {
        if (TakeWidths(*m_groupSpec, shownWidths)) m_groupSpec->Save();
    }
}

CBrandColumnSpec* CBrandListModel::LiveColumnSpec() const {
    // When the manager's generation has moved since the fill, the stored pointer may refer to a
    // destroyed spec, so null is returned instead.
    return m_columnSpecGeneration == CColumnSpecManager::Instance().GetGeneration() ? m_columnSpec
                                                                                    : nullptr;
}

void CBrandListModel::StartFill(View view) {
    m_view = view;
    m_columns.assign(1, NumberColumn());
    m_formats.clear();
    m_rows.clear();
    m_order.clear();
    // Clearing these on every fill means a group view never keeps the bookmark or brand spec of an
    // earlier brand view.
    m_bookmark = nullptr;
    m_columnSpec = nullptr;
    m_groupSpec = nullptr;
}

template <typename Spec> void CBrandListModel::AddColumns(const Spec& spec) {
    for (const auto& column : spec) {
        m_columns.push_back(
            {column->name, column->alignment, column->width == -1 ? kDefaultWidth : column->width});
        m_formats.push_back(column->format);
    }
}

void CBrandListModel::FillBrandView(CBrandFilter& filter, CBrandColumnSpec& spec) {
    StartFill(View::kBrands);
    CBrandList all;
    all.LoadAllStocks();
    CBrandList brands;
    filter.Apply(all, brands);
    AddColumns(spec);
    m_rows.reserve(brands.size());
    for (const CBrand& brand : std::as_const(brands)) {
        std::vector<CVariant> row;
        row.reserve(spec.size() + 1);
        for (const auto& column : spec)
            row.push_back(column->compiled.Evaluate(brand));
        // The code goes after the spec values, so display column c reads row[c - 1], and back() is
        // the code.
        row.emplace_back(brand.Code());
        m_rows.push_back(std::move(row));
    }
    // Only one the manager holds: it tells before that one goes.
    if (auto* bookmark = dynamic_cast<CFilterBookmark*>(&filter);
        bookmark && CUserFilterManager::Instance().Holds(bookmark))
        m_bookmark = bookmark;
    m_columnSpec = &spec;
    // This generation is what LiveColumnSpec later compares against.
    m_columnSpecGeneration = CColumnSpecManager::Instance().GetGeneration();
    m_order.resize(m_rows.size());
    // Rows start in filter order, so position i shows row i.
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<int>(i);
}

void CBrandListModel::FillGroupView(const CBTIGroup& group, CGroupColumnSpec& spec) {
    StartFill(View::kGroups);
    CBrandList all;
    all.LoadAllStocks();
    AddColumns(spec);
    for (const CBrandTreeItem* child : group.GetChildren()) {
        CBrandList brands;
        // A null child, or one without a filter, still yields a row, evaluated over an empty list,
        // so rows stay one per child.
        if (const CBrandFilter* filter = child ? child->GetFilter() : nullptr) {
            filter->Apply(all, brands);
            brands.name = filter->GetName();
        }
        std::vector<CVariant> row;
        row.reserve(spec.size());
        for (const auto& column : spec)
            row.push_back(column->Evaluate(brands));
        m_rows.push_back(std::move(row));
    }
    // The group spec gets no generation check, unlike the brand spec.
    m_groupSpec = &spec;
    m_order.resize(m_rows.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<int>(i);
}

int CBrandListModel::GetRowCount() const {
    // With no columns this reports 0 rows, even when m_rows still holds the rows left by
    // ShowTreeItem's last branch.
    return m_columns.empty() ? 0 : static_cast<int>(m_order.size());
}

int CBrandListModel::RowAt(int position) const {
    return position >= 0 && position < GetRowCount() ? m_order[position] : -1;
}

String CBrandListModel::GetCellText(int position, int column) const {
    const int row = RowAt(position);
    if (row < 0 || column < 0 || column >= static_cast<int>(m_columns.size())) return String();
    if (column == 0) {
        char text[16];
        // The number is the position, not the row, so after a sort the list still counts 1, 2, 3
        // from the top.
        std::snprintf(text, sizeof text, "%d", position + 1);
        return text;
    }
    const CVariant& value = m_rows[row][column - 1];
    const int format = m_formats[column - 1];
    return m_view == View::kGroups ? CGroupColumnSpec::FormatValue(format, value)
                                   : CBrandColumnSpec::FormatValue(format, value);
}

BrandListCellColours CBrandListModel::GetCellColours(int position, int column,
                                                     const CVariantMap& style) const {
    BrandListCellColours colours;
    // Position 0 takes "CR_List_Back2", position 1 takes "CR_List_Back", and so on alternately.
    colours.background =
        style.Get(position % 2 ? "CR_List_Back" : "CR_List_Back2", CVariant(0xFFFFFF)).ToInt();
    const String text = GetCellText(position, column);
    if (text.empty() || ParseDouble(text) == 0) return colours;
    // The first character decides the colour: "+1.5" takes the plus colour and "-0.3" the minus
    // colour.
    if (text[0] == '+')
        colours.text = style.Get("CR_List_Plus", CVariant(0x0000FF)).ToInt();
    else if (text[0] == '-')
        colours.text = style.Get("CR_List_Minus", CVariant(0xFF0000)).ToInt();
    else
        colours.text = style.Get("CR_List_Char", CVariant(0)).ToInt();
    return colours;
}

String CBrandListModel::GetBrandCode(int position) const {
    const int row = RowAt(position);
    if (row < 0 || m_view != View::kBrands) return String();
    return m_rows[row].back().ToString();
}

CBrandList CBrandListModel::GetBrands(const std::vector<int>& positions) const {
    CBrandList brands;
    for (int position : positions)
        if (const String code = GetBrandCode(position); !code.empty()) brands.Add(code);
    return brands;
}

bool CBrandListModel::SortByColumn(int column, std::vector<int>* positions) {
    if (column < 1 || column >= static_cast<int>(m_columns.size())) return false;
    // The flag flips on every click, even a click on a different column, so a new column may start
    // in either direction.
    m_ascending = !m_ascending;
    m_sortColumn = column - 1;
    std::vector<int> rows;
    if (positions)
        for (int position : *positions)
            rows.push_back(RowAt(position));
    // Every comparison answers through CVariant::Compare, which counts a text
    // equal to any number; a stable merge sort stays within bounds for that.
    const int sortColumn = m_sortColumn;
    const bool ascending = m_ascending;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const int order = m_rows[a][sortColumn].Compare(m_rows[b][sortColumn]);
        return ascending ? order < 0 : order > 0;
    });
    if (positions) {
        // This inverts m_order: {2,0,1} gives positionOf {1,2,0}, so row 0 is now found at
        // position 1.
        std::vector<int> positionOf(m_rows.size(), -1);
        for (size_t i = 0; i < m_order.size(); ++i)
            positionOf[m_order[i]] = static_cast<int>(i);
        positions->clear();
        for (int row : rows)
            if (row >= 0) positions->push_back(positionOf[row]);
    }
    return true;
}

bool CBrandListModel::RemoveFromBookmark(const std::vector<int>& positions) {
    if (!m_bookmark || m_view != View::kBrands) return false;
    m_bookmark->Remove(GetBrands(positions));
    // The rows stay when the file keeps their brands.
    if (!SaveBookmark(*m_bookmark)) return false;
    std::vector<bool> drop(m_order.size(), false);
    for (int position : positions)
        if (RowAt(position) >= 0) drop[position] = true;
    size_t kept = 0;
    for (size_t i = 0; i < m_order.size(); ++i)
        if (!drop[i]) m_order[kept++] = m_order[i];
    m_order.resize(kept);
    return true;
}

void CBrandListModel::FillCsvTable(CCsvTable& table) const {
    std::vector<CCsvTable::Row>& rows = table.GetRows();
    rows.clear();
    if (m_columns.empty()) return;
    CCsvTable::Row header;
    for (const BrandListColumn& column : m_columns)
        header.emplace_back(column.name);
    rows.push_back(std::move(header));
    const int count = GetRowCount();
    for (int position = 0; position < count; ++position) {
        CCsvTable::Row row(m_columns.size());
        for (size_t column = 0; column < m_columns.size(); ++column)
            row[column].SetCString(GetCellText(position, static_cast<int>(column)).c_str());
        rows.push_back(std::move(row));
    }
}
