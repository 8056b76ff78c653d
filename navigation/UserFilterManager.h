// CUserFilterManager: the process-wide list of the user's own filters, the
// screenings ("qf4") and bookmarks ("qf3") of the profile folder. It owns
// them; tree items and views hold pointers and are told before one goes.
#pragma once

#include "engine/BrandFilter.h"

#include <memory>
#include <vector>

// Whoever keeps pointers to user filters (the tree view for its items, the
// list view) registers to forget a filter before it is destroyed.
class CUserFilterObserver {
public:
    virtual ~CUserFilterObserver() = default;
    virtual void OnFilterRemoving(const CBrandFilter* filter) = 0;
};

class CUserFilterManager : public std::vector<std::unique_ptr<CBrandFilter>> {
public:
    CUserFilterManager() = default;
    CUserFilterManager(const CUserFilterManager&) = delete;
    CUserFilterManager& operator=(const CUserFilterManager&) = delete;
    // Destroys the filters from the last to the first.
    virtual ~CUserFilterManager();

    static CUserFilterManager& Instance();

    // Appends the screenings of the folder's "qf4" files, then the bookmarks
    // of its "qf3" files, each in file-name order and only when it loads (a
    // screening whose condition does not parse is left out, its file
    // untouched), and remembers the folder; true when the list is then not empty.
    bool LoadAll(const String& folder);
    // The folder of the last LoadAll; the profile folder before any.
    String GetFolder() const;
    // "<folder>/<name>.<extension>", or the empty text for a name a user may
    // not give (IsAcceptableUserName), so no name reaches outside the folder.
    String GetFilePath(const String& name, const char* extension) const;

    // The first filter whose display name is exactly the text, or null; the
    // typed searches pass over filters of the other kind.
    CBrandFilter* FindFilter(const String& name) const;
    CFilterBookmark* FindBookmark(const String& name) const;
    CFilterScreening* FindScreening(const String& name) const;
    // Whether the list holds this very filter.
    bool Holds(const CBrandFilter* filter) const;
    // Every screening filter in list order (the vector is emptied first).
    void GetScreeningFilters(std::vector<CFilterScreening*>& filters) const;

    // Takes the filter over at the end of the list.
    template <typename Filter> Filter* Append(std::unique_ptr<Filter> filter) {
        Filter* appended = filter.get();
        push_back(std::move(filter));
        return appended;
    }
    // A new screening of the condition "0" under the name, appended and
    // written to its file; null when the name is not acceptable, a user filter
    // has it, or its file exists already (a file that did not load stays).
    // A failed write is not refused: the next save writes the file.
    CFilterScreening* CreateScreening(const String& name);
    // Tells the observers, takes every occurrence out of the list and
    // destroys the filter; false when the list does not hold it.
    bool Remove(const CBrandFilter* filter);
    // Removes every filter, last first, telling the observers of each.
    void Clear();

    void AddObserver(CUserFilterObserver* observer);
    void RemoveObserver(CUserFilterObserver* observer);

private:
    String m_folder;
    std::vector<CUserFilterObserver*> m_observers;
};
