// The entries of the filter and column-spec lists that the tree item
// property dialog and the column-spec editor show, apart from their windows.
#pragma once

#include <vector>

class CBrandColumnSpec;
class CBrandFilter;
class CColumnSpecManager;
class CUserFilterManager;

// A list's entries from top to bottom and the selected one (-1 for none).
template <typename Entry> struct ChoiceList {
    std::vector<Entry*> entries;
    int selected = -1;
};

// The user's screenings, the last of the manager's first, with the current
// filter selected. A current filter that is no user screening (a built-in
// filter, a ranking, a bookmark) goes on top, selected.
ChoiceList<CBrandFilter> ListFilterChoices(const CUserFilterManager& manager,
                                           CBrandFilter* current);
// Every held spec, the last of the manager's first, with the current one
// selected; a spec the manager does not hold selects nothing.
ChoiceList<CBrandColumnSpec> ListSpecChoices(const CColumnSpecManager& manager,
                                             const CBrandColumnSpec* current);
