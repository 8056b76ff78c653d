// CUserFilterManager: the process-wide list of the user's own filters, the
// screenings ("qf4") and bookmarks ("qf3") of the profile folder.
#pragma once

#include "engine/BrandFilter.h"

#include <memory>
#include <vector>

class CUserFilterManager : public std::vector<std::unique_ptr<CBrandFilter>> {
public:
    virtual ~CUserFilterManager() = default;

    static CUserFilterManager& Instance();

    // Appends the screenings of the folder's "qf4" files, then the bookmarks
    // of its "qf3" files, each in file-name order and only when it loads;
    // true when the list is then not empty.
    bool LoadAll(const String& folder);
    // The first bookmark whose display name is exactly the text, or null.
    CFilterBookmark* FindBookmark(const String& name) const;
};
