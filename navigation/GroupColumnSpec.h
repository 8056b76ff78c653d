// CGroupColumnSpec: the columns of the brand list's group view (one row per
// market or business), each a statistic of the group's brand list, kept in a
// "qf6" file of the same form as a list-view column spec. The two instances
// belong to the tree's market and business groups.
#pragma once

#include "core/BrandList.h"
#include "core/SettingsDocument.h"
#include "core/String.h"
#include "core/Variant.h"

#include <memory>
#include <vector>

struct CGroupColumnItem {
    String name;
    // "GroupName", or a statistic of CBrandList::GetStatistic such as "Up(5)".
    String statistic;
    int width = -1; // -1: the list chooses
    int format = 0;
    int alignment = 0; // 0 left, 1 right, 2 centre

    // The list's name for "GroupName" (exactly so), else the statistic.
    CVariant Evaluate(const CBrandList& list) const;
};

class CGroupColumnSpec : public std::vector<std::unique_ptr<CGroupColumnItem>> {
public:
    // Empty; with a non-empty path, then loaded from it.
    explicit CGroupColumnSpec(const String& path = String());
    CGroupColumnSpec(const CGroupColumnSpec& other);
    CGroupColumnSpec& operator=(const CGroupColumnSpec& other) { return Assign(other); }
    virtual ~CGroupColumnSpec() = default;

    CGroupColumnSpec& Assign(const CGroupColumnSpec& other);

    // The market view spec ("市場ビュー.qf6") and the business view spec
    // ("業種ビュー.qf6"), made empty on first use; the tree view loads them.
    static CGroupColumnSpec& MarketView();
    static CGroupColumnSpec& BusinessView();
    // Where the instance's file lives: the profile folder and its name.
    static String MarketViewPath();
    static String BusinessViewPath();

    String GetName() const { return m_name; }
    const CSettingsDocument& GetDocument() const { return m_document; }

    // As CBrandColumnSpec::Load and Save; no column is refused.
    bool Load(const String& path);
    bool Save(const String& path = String());
    bool AddColumn(const String& name, const String& statistic, int format, int width,
                   int alignment);
    void Clear() { clear(); }

    // The text of a value under a group format code (0 to 6); "---" for null.
    static String FormatValue(int format, const CVariant& value);
    // Evaluates the column for the list (value out) and formats it; the empty
    // text, value untouched, for an index outside the columns.
    String FormatCell(int index, const CBrandList& list, CVariant& value) const;

private:
    String m_name;
    CSettingsDocument m_document;
};
