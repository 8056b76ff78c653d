// Filling the filter and column-spec lists: each manager's entries inserted
// at the top one after the other, so the newest shows first.
#include "navigation/PropertyChoices.h"

#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"

namespace {

// Walks held from the back, so held A, B, C with current B gives entries C, B, A and selected 1;
// only the first match is selected.
template <typename Entry, typename Source>
ChoiceList<Entry> NewestFirst(const std::vector<Source*>& held, const Entry* current) {
    ChoiceList<Entry> list;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (*it == current && list.selected < 0)
            list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(*it);
    }
    return list;
}

} // namespace

ChoiceList<CBrandFilter> ListFilterChoices(const CUserFilterManager& manager,
                                           CBrandFilter* current) {
    std::vector<CFilterScreening*> screenings;
    manager.GetScreeningFilters(screenings);
    ChoiceList<CBrandFilter> list = NewestFirst<CBrandFilter>(screenings, current);
    // A current filter that was not found is put at index 0 and selected; a null current leaves
    // selected at -1.
    if (current && list.selected < 0) {
        list.entries.insert(list.entries.begin(), current);
        list.selected = 0;
    }
    return list;
}

// Nothing is inserted here, so a spec the manager does not hold leaves selected at -1.
ChoiceList<CBrandColumnSpec> ListSpecChoices(const CColumnSpecManager& manager,
                                             const CBrandColumnSpec* current) {
    std::vector<CBrandColumnSpec*> specs;
    manager.GetAll(specs);
    return NewestFirst<CBrandColumnSpec>(specs, current);
}
