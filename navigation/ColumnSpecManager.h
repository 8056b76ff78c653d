// CColumnSpecManager: the process-wide list of the user's list-view column
// specs, loaded from the profile folder's "qf5" files at start; the editor
// creates, copies and removes specs through it.
#pragma once

#include "navigation/BrandColumnSpec.h"

#include <memory>
#include <vector>

class CColumnSpecManager : public std::vector<std::unique_ptr<CBrandColumnSpec>> {
public:
    CColumnSpecManager() = default;
    CColumnSpecManager(const CColumnSpecManager&) = delete;
    CColumnSpecManager& operator=(const CColumnSpecManager&) = delete;
    // Clears, so that removed specs' files are deleted at exit.
    virtual ~CColumnSpecManager();

    static CColumnSpecManager& Instance();

    // Appends every spec of the folder's "qf5" files that loads, in file-name
    // order, and remembers the folder; true when the list is then not empty.
    bool LoadAll(const String& folder);
    // Clear, then LoadAll of the remembered folder.
    bool Reload();
    // Drops every held spec, then deletes the file of every removed spec
    // (unless a spec held at the start uses that file) and the spec.
    void Clear();

    // An empty spec, or a copy of the source, under the name, appended and
    // saved as "<folder>/<name>.qf5". False, changing nothing, when the name
    // is not one a user may give (IsAcceptableUserName), a held spec has it,
    // its file is a held spec's file (letter case aside), or the file cannot
    // be written.
    bool CreateNew(const String& name);
    bool CreateCopy(const String& name, const CBrandColumnSpec& source);
    // Moves every spec of the name to the removed specs; their files stay
    // until the next Clear.
    void Remove(const String& name);
    // The first held spec of exactly that name, or null.
    CBrandColumnSpec* Find(const String& name) const;
    // Every held spec in list order.
    void GetAll(std::vector<CBrandColumnSpec*>& specs) const;

    const String& GetFolder() const { return m_folder; }
    // Counts the Clears: a spec pointer taken before the last one is gone.
    unsigned GetGeneration() const { return m_generation; }

private:
    bool Create(const String& name, std::unique_ptr<CBrandColumnSpec> spec);
    bool IsHeldFile(const String& path) const;

    std::vector<std::unique_ptr<CBrandColumnSpec>> m_removed;
    String m_folder;
    unsigned m_generation = 0;
};
