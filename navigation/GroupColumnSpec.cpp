// Group-view column specs: their statistics, formats and files.
#include "navigation/GroupColumnSpec.h"

#include "core/FilePath.h"
#include "core/UserFolders.h"
#include "navigation/BrandColumnSpec.h"
#include "navigation/ColumnSpecFile.h"

namespace {

// The group formats are the list formats 0, 2, 4, 5, 6, 7 and 8 renumbered.
int ListFormat(int groupFormat) {
    // Group format n reads the list format at index n here, so group format 2 becomes list format
    // 4 and group format 6 becomes list format 8.
    static const int kListFormats[] = {0, 2, 4, 5, 6, 7, 8};
    // A code below 0 or above 6 falls back to list format 5, the same format that group format 3
    // maps to.
    if (groupFormat < 0 || groupFormat >= static_cast<int>(std::size(kListFormats))) return 5;
    return kListFormats[groupFormat];
}

} // namespace

// Only the exact text "GroupName" yields the list's own name as text; every other statistic text
// goes to the list's GetStatistic unchanged.
CVariant CGroupColumnItem::Evaluate(const CBrandList& list) const {
    if (statistic == "GroupName") {
        CVariant name;
        name.SetText(list.name);
        return name;
    }
    return list.GetStatistic(statistic);
}

// An empty path leaves the spec with no columns and touches no file; the result of Load is not
// checked here.
CGroupColumnSpec::CGroupColumnSpec(const String& path) {
    if (!path.empty()) Load(path);
}

// The base vector starts empty because a vector of unique_ptr cannot be copied; Assign then fills
// it from the other spec.
CGroupColumnSpec::CGroupColumnSpec(const CGroupColumnSpec& other)
    : std::vector<std::unique_ptr<CGroupColumnItem>>() {
    Assign(other);
}

CGroupColumnSpec& CGroupColumnSpec::Assign(const CGroupColumnSpec& other) {
    // The self check keeps CopyColumnSpec from reading the spec it is rewriting.
    if (&other != this)
        CopyColumnSpec(*this, m_name, m_document, other, other.m_name, other.m_document);
    return *this;
}

// A function-local static: built empty on the first call and shared by every caller until the
// program exits.
CGroupColumnSpec& CGroupColumnSpec::MarketView() {
    static CGroupColumnSpec instance;
    return instance;
}

CGroupColumnSpec& CGroupColumnSpec::BusinessView() {
    static CGroupColumnSpec instance;
    return instance;
}

// The path is rebuilt from the profile folder on every call, not cached.
String CGroupColumnSpec::MarketViewPath() {
    return CFilePath(GetProfileFolder(), "市場ビュー", "qf6").GetFullPath();
}

String CGroupColumnSpec::BusinessViewPath() {
    return CFilePath(GetProfileFolder(), "業種ビュー", "qf6").GetFullPath();
}

bool CGroupColumnSpec::Load(const String& path) {
    return LoadColumnSpecFile(*this, m_document, m_name, path);
}

// The lambda supplies each column's statistic text, which is what the file keeps for that column.
bool CGroupColumnSpec::Save(const String& path) {
    return SaveColumnSpecFile(*this, m_document, path,
                              [](const CGroupColumnItem& item) { return item.statistic; });
}

// Always true: names, statistics and duplicates are taken as given, and a width of -1 leaves the
// choice to the list.
bool CGroupColumnSpec::AddColumn(const String& name, const String& statistic, int format, int width,
                                 int alignment) {
    auto item = std::make_unique<CGroupColumnItem>();
    item->name = name;
    item->statistic = statistic;
    item->format = format;
    item->width = width;
    item->alignment = alignment;
    push_back(std::move(item));
    return true;
}

// The group code is turned into a list code first, so group format 1 is formatted as list format
// 2.
String CGroupColumnSpec::FormatValue(int format, const CVariant& value) {
    return CBrandColumnSpec::FormatValue(ListFormat(format), value);
}

String CGroupColumnSpec::FormatCell(int index, const CBrandList& list, CVariant& value) const {
    // For an index of -1 or of size() or more, the empty text comes back and value keeps what it
    // held.
    if (index < 0 || static_cast<size_t>(index) >= size()) return String();
    // The raw value is written before formatting, so the caller gets both the value and its text.
    value = (*this)[index]->Evaluate(list);
    return FormatValue((*this)[index]->format, value);
}
