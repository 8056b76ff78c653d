// CDivideLoaderDB2: the split table's rows of one brand as a CDivide.
#include "core/DivideLoaderDB2.h"

#include "core/Ranzel3.h"

int CDivideLoaderDB2::Load(CDivide& divide) {
    std::vector<CDivideRow> rows;
    if (m_databasePath.empty()) {
        if (!CRanzel3::GetInstance().GetDivides(m_code, rows)) return -2;
    } else {
        // A connection of its own, closed when the call ends.
        CRanzel3 database;
        if (!database.Connect(m_databasePath)) return -1;
        if (!database.GetDivides(m_code, rows)) return -2;
    }
    divide.clear();
    for (const CDivideRow& row : rows)
        divide.push_back({row.date, row.ratio});
    return 0;
}
