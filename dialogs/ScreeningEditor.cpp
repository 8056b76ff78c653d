// The screening filter editor's rules on the user filter manager and the
// screening files of the profile folder.
#include "dialogs/ScreeningEditor.h"

#include "core/TextUtil.h"
#include "engine/BrandFilter.h"
#include "navigation/UserFilterManager.h"

#include <algorithm>

CScreeningEditor::CScreeningEditor(CUserFilterManager& manager, CFilterScreening* filter)
    : m_manager(manager), m_current(filter) {}

std::vector<CFilterScreening*> CScreeningEditor::ListFilters() const {
    std::vector<CFilterScreening*> filters;
    m_manager.GetScreeningFilters(filters);
    std::reverse(filters.begin(), filters.end());
    return filters;
}

String CScreeningEditor::GetConditionText() const {
    return m_current ? m_current->GetCondition().GetExpression() : String();
}

CScreeningEditor::SaveResult CScreeningEditor::Save(std::string_view typed) {
    if (!m_current) return SaveResult::kNoFilter;
    const String text = CutCp932(typed, kMaxConditionBytes);
    // A blank condition would make a file the manager never loads again.
    if (text.find_first_not_of(kBlanks) == String::npos) return SaveResult::kBadCondition;
    CScreeningCalculator check;
    if (!check.SetExpression(text.c_str())) return SaveResult::kBadCondition;
    m_current->GetCondition().SetExpression(text.c_str());
    return m_current->Save() ? SaveResult::kSaved : SaveResult::kWriteFailed;
}

CScreeningEditor::DeleteResult CScreeningEditor::Delete() {
    if (!m_current) return DeleteResult::kNoFilter;
    CSettingsDocument& document = m_current->GetDocument();
    if (document.GetPath().empty() || !document.DeleteFile()) return DeleteResult::kFailed;
    return DeleteResult::kDeleted;
}

CScreeningEditor::CreateResult CScreeningEditor::Create(const String& name) {
    // An empty or used name is passed over in silence, as the editor always
    // has; the name rule and an existing file are the manager's refusals.
    if (name.empty() || m_manager.FindFilter(name)) return CreateResult::kIgnored;
    CFilterScreening* created = m_manager.CreateScreening(name);
    if (!created) return CreateResult::kNameRefused;
    m_current = created;
    return CreateResult::kCreated;
}

const CVariantMap* CScreeningEditor::GetEasyAnswers() {
    if (!m_current) return nullptr;
    return &m_current->GetDocument().GetSection("EasyConfig");
}

bool CScreeningEditor::StoreEasyAnswers(const CVariantMap& answers) {
    if (!m_current) return false;
    m_current->GetDocument().GetSection("EasyConfig") = answers;
    return m_current->Save();
}
