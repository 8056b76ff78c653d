// Brand filters: the interface every tree item's filter implements, the
// user's bookmark ("qf3") and screening ("qf4") filters, and the base of the
// rankings, which keep only stocks and order them.
#pragma once

#include "core/Brand.h"
#include "core/BrandList.h"
#include "core/SettingsDocument.h"
#include "core/String.h"
#include "engine/ScreeningCalculator.h"

class CBrandFilter {
public:
    virtual ~CBrandFilter() = default;
    virtual String GetName() const = 0;
    // Replaces the result's brands (its name and path stay) with the source's
    // matching brands in source order, a brand listed twice matching twice.
    // The source may be the result itself.
    virtual void Apply(const CBrandList& source, CBrandList& result) const;
    virtual bool IsMatch(const CBrand& brand) const;
};

// A bookmark: its brands, list name and file path are the inherited list;
// the display name is the file's name without folder and extension.
class CFilterBookmark : public CBrandFilter, public CBrandList {
public:
    explicit CFilterBookmark(const char* name = nullptr);
    // A copy of the other's brands, list name and path (none for null).
    CFilterBookmark(const char* name, const CFilterBookmark* other);

    String GetName() const override { return m_name; }
    // The display name only; the file keeps its name (the tree renames it).
    void SetName(const String& name) { m_name = name; }
    // The brand's code is in the list, byte for byte.
    bool IsMatch(const CBrand& brand) const override;

    // The display name is taken from the path even when the file cannot be
    // read. Saving is the list's own CBrandList::Save.
    bool Load(const String& path);

private:
    String m_name;
};

// A user screening: a condition, a display name and the settings document of
// its file, whose other sections (such as "EasyConfig") every save keeps.
class CFilterScreening : public CBrandFilter {
public:
    enum class LoadStatus {
        kLoaded,
        kUnreadable,   // not a readable settings file; the filter is unchanged
        kIncomplete,   // "Name" or "CondExpr" missing or empty
        kBadCondition, // complete, but the condition does not parse
    };

    // The condition is parsed at once; the document starts empty, without a path.
    explicit CFilterScreening(const char* expression = nullptr, const char* name = nullptr);

    String GetName() const override { return m_name; }
    // The condition's value is true; a null value (or an invalid condition) is false.
    bool IsMatch(const CBrand& brand) const override;

    // True only for a complete file whose condition parses. On kBadCondition
    // the name, the document and the condition's text are set, so the filter
    // can still be listed and its text corrected in the editor; it matches
    // no brand until then.
    bool Load(const String& path) { return LoadFile(path) == LoadStatus::kLoaded; }
    LoadStatus LoadFile(const String& path);
    // Stores "Name" and "CondExpr" in section "Config" and writes the whole
    // document; an empty path means the document's own path.
    bool Save(const String& path = String());

    // The screening editor sets the condition and edits the document directly.
    CScreeningCalculator& GetCondition() { return m_condition; }
    const CScreeningCalculator& GetCondition() const { return m_condition; }
    CSettingsDocument& GetDocument() { return m_document; }

private:
    CScreeningCalculator m_condition;
    String m_name;
    CSettingsDocument m_document;
};

// The rankings: Apply keeps the source's stocks (category 1) in source order,
// then Sort orders them by the ranking's own figure, adding or removing none.
class CFilterRanking : public CBrandFilter {
public:
    // The ranking's name followed by "ランキング", the tree node's label.
    String GetName() const override;
    void Apply(const CBrandList& source, CBrandList& result) const override;
    virtual String GetRankingName() const { return String(); }
    virtual void Sort(CBrandList& list) const = 0;
};
