// The screening filter editor's rules on the user filter manager and the
// screening files of the profile folder.
#include "dialogs/ScreeningEditor.h"

#include "core/FilePath.h"
#include "core/TextUtil.h"
#include "engine/BrandFilter.h"
#include "navigation/UserFilterManager.h"
#include "platform/fs.h"

#include <memory>

CScreeningEditor::CScreeningEditor(CUserFilterManager& manager, String folder,
                                   CFilterScreening* filter)
    : m_manager(manager), m_folder(std::move(folder)), m_current(filter) {}

std::vector<CFilterScreening*> CScreeningEditor::ListFilters() const {
    std::vector<CFilterScreening*> filters;
    for (auto it = m_manager.rbegin(); it != m_manager.rend(); ++it)
        if (auto* screening = dynamic_cast<CFilterScreening*>(it->get()))
            filters.push_back(screening);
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
    if (name.empty()) return CreateResult::kIgnored;
    for (const auto& filter : m_manager)
        if (filter->GetName() == name) return CreateResult::kIgnored;
    if (!IsAcceptableUserName(name)) return CreateResult::kNameRefused;
    const String path = CFilePath(m_folder, name, "qf4").GetFullPath();
    if (platform::fs::Exists(path)) return CreateResult::kNameRefused;
    auto filter = std::make_unique<CFilterScreening>("0", name.c_str());
    CFilterScreening* created = filter.get();
    m_manager.push_back(std::move(filter));
    // A failed write is not reported: the next save writes the file.
    created->Save(path);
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
