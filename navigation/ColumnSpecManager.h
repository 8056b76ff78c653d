// CColumnSpecManager: the process-wide list of the user's list-view column
// specs, loaded from the profile folder's "qf5" files at start.
#pragma once

#include "navigation/BrandColumnSpec.h"

#include <memory>
#include <vector>

class CColumnSpecManager : public std::vector<std::unique_ptr<CBrandColumnSpec>> {
public:
    virtual ~CColumnSpecManager() = default;

    static CColumnSpecManager& Instance();

    // Appends every spec of the folder's "qf5" files that loads, in file-name
    // order, and remembers the folder; true when the list is then not empty.
    bool LoadAll(const String& folder);
    // Drops every spec and loads the remembered folder again.
    bool Reload();

private:
    String m_folder;
};
