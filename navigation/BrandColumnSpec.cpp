// Loading a list-view column spec from its settings document.
#include "navigation/BrandColumnSpec.h"

#include "core/FilePath.h"

bool CBrandColumnSpec::Load(const String& path) {
    clear();
    if (!m_document.Load(path)) return false;
    m_name = GetNameFromPath(path);
    const CCsvTable& columns = m_document.GetList("Columns");
    if (!columns.GetRows().empty() && columns.GetColumnCount() != 5) return false;
    for (const CCsvTable::Row& row : columns.GetRows())
        AddColumn(row[0].ToString(), row[1].ToString(), row[2].ToInt(), row[3].ToInt(),
                  row[4].ToInt());
    return true;
}

bool CBrandColumnSpec::AddColumn(const String& name, const String& formula, int format, int width,
                                 int alignment) {
    auto item = std::make_unique<CBrandColumnItem>();
    if (!item->compiled.SetExpression(formula.c_str())) return false;
    item->name = name;
    item->formula = formula;
    item->format = format;
    item->width = width;
    item->alignment = alignment;
    push_back(std::move(item));
    return true;
}
