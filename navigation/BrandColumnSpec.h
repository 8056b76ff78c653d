// CBrandColumnSpec: a named list of brand-list columns (header, formula,
// format, width, alignment) kept in a "qf5" settings document whose table
// "Columns" holds one row of five cells per column, and the cell formats.
#pragma once

#include "core/SettingsDocument.h"
#include "core/String.h"
#include "core/Variant.h"
#include "engine/ScreeningCalculator.h"

#include <memory>
#include <utility>
#include <vector>

struct CBrandColumnItem {
    CBrandColumnItem() = default;
    // The copy compiles its formula text afresh: the editor changes the text
    // in place, and a copy must evaluate what it shows.
    CBrandColumnItem(const CBrandColumnItem& other);
    CBrandColumnItem& operator=(const CBrandColumnItem&) = delete;

    String name;
    String formula;
    int width = -1; // -1: the list chooses
    int format = 0;
    int alignment = 0; // 0 left, 1 right, 2 centre
    CScreeningCalculator compiled;
};

class CBrandColumnSpec : public std::vector<std::unique_ptr<CBrandColumnItem>> {
public:
    // Empty; with a non-empty path, then loaded from it (the result is not kept).
    explicit CBrandColumnSpec(const String& path = String());
    CBrandColumnSpec(const CBrandColumnSpec& other);
    CBrandColumnSpec& operator=(const CBrandColumnSpec& other) { return Assign(other); }
    virtual ~CBrandColumnSpec() = default;

    // Name, document and copies of every column.
    CBrandColumnSpec& Assign(const CBrandColumnSpec& other);

    // The file's base name, or the name the manager gave a new spec.
    String GetName() const { return m_name; }
    void SetName(const String& name) { m_name = name; }
    const CSettingsDocument& GetDocument() const { return m_document; }
    // The file the spec was loaded from or last saved to; empty for none.
    const String& GetPath() const { return m_document.GetPath(); }
    // Deletes the file at that path; the spec in memory stays.
    bool DeleteFile() { return m_document.DeleteFile(); }

    // Replaces the columns by the file's. False, with no columns, when the
    // file cannot be read or a row of "Columns" is not five cells long; rows
    // whose formula does not compile are left out.
    bool Load(const String& path);
    // Rewrites the table "Columns" and writes the whole document to the path,
    // or to the stored path when it is empty; a given path becomes the stored one.
    bool Save(const String& path = String());

    // Appends the column when its formula compiles.
    bool AddColumn(const String& name, const String& formula, int format, int width, int alignment);
    // An index outside the columns removes nothing.
    void RemoveColumn(int index);
    // Nothing when either index is outside the columns or both are equal.
    void SwapColumns(int first, int second);
    void Clear() { clear(); }

    // The nine format codes 0 to 8 with their labels, in code order.
    static void GetFormats(std::vector<std::pair<int, String>>& formats);
    // The text of a value under a format code: "---" for null, the text form
    // for a code outside the table.
    static String FormatValue(int format, const CVariant& value);
    // Evaluates the column for the brand (value out) and formats it; the empty
    // text, value untouched, for an index outside the columns.
    String FormatCell(int index, const String& code, CVariant& value) const;

private:
    String m_name;
    CSettingsDocument m_document;
};
