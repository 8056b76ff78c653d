// Reads one brand's splits from the stock database, either the process-wide
// one or a database file of its own; the database tool uses it.
#pragma once

#include "core/Divide.h"
#include "core/String.h"

class CDivideLoaderDB2 : public CDivideLoader {
public:
    // An empty path means the process-wide stock database.
    CDivideLoaderDB2(const std::string& databasePath, const std::string& code)
        : m_databasePath(databasePath), m_code(code) {}

    // 0 with the splits in date order; -1 when the database at the path cannot
    // be connected; -2 when the query fails. The list is untouched on failure.
    int Load(CDivide& divide) override;

private:
    String m_databasePath;
    String m_code;
};
