// CScreeningEditor: what the screening filter editor does to the user's
// screenings (select, save a condition, create, delete, keep the easy
// answers), apart from its window so that each rule can be tested.
#pragma once

#include "core/String.h"
#include "core/VariantMap.h"

#include <string_view>
#include <vector>

class CFilterScreening;
class CUserFilterManager;

class CScreeningEditor {
public:
    // The longest condition in bytes; a longer text is cut there.
    static constexpr size_t kMaxConditionBytes = 510;

    enum class SaveResult {
        kSaved,
        kNoFilter,     // nothing selected: nothing to save, which is no failure
        kBadCondition, // blank or does not parse; nothing changed
        kWriteFailed,  // the condition is taken, its file could not be written
    };
    enum class DeleteResult { kNoFilter, kDeleted, kFailed };
    enum class CreateResult {
        kCreated,
        kIgnored,     // an empty name or one a user filter already has
        kNameRefused, // fails the name rule, or a file of that name exists
    };

    // The filter (may be null) is the one selected first; new screenings go
    // to the manager's folder.
    CScreeningEditor(CUserFilterManager& manager, CFilterScreening* filter);

    // The manager's screenings, the last in its list first.
    std::vector<CFilterScreening*> ListFilters() const;
    CFilterScreening* GetCurrent() const { return m_current; }
    void Select(CFilterScreening* filter) { m_current = filter; }
    // The selected filter's condition, or empty.
    String GetConditionText() const;

    SaveResult Save(std::string_view text);
    // Removes the selected filter's file; the filter stays listed until the
    // program starts again.
    DeleteResult Delete();
    // A new screening with the condition "0", appended to the manager,
    // written to "name.qf4" of its folder and selected. It never replaces a
    // file that is already there.
    CreateResult Create(const String& name);

    // The selected filter's "EasyConfig" section (made empty when missing);
    // null with no filter selected.
    const CVariantMap* GetEasyAnswers();
    // Replaces that section and writes the filter's file; false when the
    // file cannot be written. The condition is left as it is.
    bool StoreEasyAnswers(const CVariantMap& answers);

private:
    CUserFilterManager& m_manager;
    CFilterScreening* m_current;
};
