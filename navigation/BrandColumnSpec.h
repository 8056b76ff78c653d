// CBrandColumnSpec: a named list of brand-list columns (header, formula,
// format, width, alignment) kept in a "qf5" settings document whose table
// "Columns" holds one row of five cells per column.
#pragma once

#include "core/SettingsDocument.h"
#include "core/String.h"
#include "engine/ScreeningCalculator.h"

#include <memory>
#include <vector>

struct CBrandColumnItem {
    String name;
    String formula;
    int width = -1; // -1: the list chooses
    int format = 0;
    int alignment = 0; // 0 left, 1 right, 2 centre
    CScreeningCalculator compiled;
};

class CBrandColumnSpec : public std::vector<std::unique_ptr<CBrandColumnItem>> {
public:
    virtual ~CBrandColumnSpec() = default;

    // The file's base name.
    String GetName() const { return m_name; }
    const CSettingsDocument& GetDocument() const { return m_document; }

    // Replaces the columns by the file's. False, with no columns, when the
    // file cannot be read or a row of "Columns" is not five cells long; rows
    // whose formula does not compile are left out.
    bool Load(const String& path);
    // Appends the column when its formula compiles.
    bool AddColumn(const String& name, const String& formula, int format, int width, int alignment);

private:
    String m_name;
    CSettingsDocument m_document;
};
