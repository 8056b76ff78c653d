// The file form shared by list-view ("qf5") and group-view ("qf6") column
// specs: a settings document whose table "Columns" holds one row of five
// cells per column (name, formula or statistic, format, width, alignment).
#pragma once

#include "core/FilePath.h"
#include "core/SettingsDocument.h"
#include "core/String.h"

inline constexpr char kColumnsTable[] = "Columns";

// Replaces the spec's columns by the file's, adding each row through the
// spec's AddColumn. False, with no columns and the name as it was, when the
// file cannot be read or a row of "Columns" is not five cells long.
template <typename Spec>
bool LoadColumnSpecFile(Spec& spec, CSettingsDocument& document, String& name, const String& path) {
    spec.clear();
    if (!document.Load(path)) return false;
    name = GetNameFromPath(path);
    const CCsvTable& columns = document.GetList(kColumnsTable);
    if (!columns.GetRows().empty() && columns.GetColumnCount() != 5) return false;
    for (const CCsvTable::Row& row : columns.GetRows())
        spec.AddColumn(row[0].ToString(), row[1].ToString(), row[2].ToInt(), row[3].ToInt(),
                       row[4].ToInt());
    return true;
}

// Rewrites "Columns" from the items (the second cell from `text` of each)
// and writes the whole document to the path, or to its stored path when empty.
template <typename Spec, typename Text>
bool SaveColumnSpecFile(const Spec& spec, CSettingsDocument& document, const String& path,
                        Text text) {
    CCsvTable& columns = document.GetList(kColumnsTable);
    columns.GetRows().clear();
    for (const auto& item : spec) {
        CCsvTable::Row row(5);
        row[0].SetText(item->name);
        row[1].SetText(text(*item));
        row[2].SetInt(item->format);
        row[3].SetInt(item->width);
        row[4].SetInt(item->alignment);
        columns.GetRows().push_back(std::move(row));
    }
    return document.Save(path.empty() ? nullptr : path.c_str());
}

// Copies another spec's name, document and columns (each item copied).
template <typename Spec>
void CopyColumnSpec(Spec& spec, String& name, CSettingsDocument& document, const Spec& other,
                    const String& otherName, const CSettingsDocument& otherDocument) {
    spec.clear();
    name = otherName;
    document = otherDocument;
    spec.reserve(other.size());
    for (const auto& item : other)
        spec.push_back(std::make_unique<typename Spec::value_type::element_type>(*item));
}
