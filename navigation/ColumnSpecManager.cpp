// The process-wide column-spec list: loading, creating, copying and removing
// specs, and deleting the files of removed ones when the list is cleared.
#include "navigation/ColumnSpecManager.h"

#include "core/FilePath.h"
#include "platform/text.h"

#include <algorithm>

namespace {

// Spec files are told apart without regard to letter case, as on the
// system's other platform; trail bytes of double-byte characters stay.
String FoldCase(const String& path) {
    String folded = path;
    for (size_t i = 0; i < folded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(folded[i]);
        if (platform::text::IsLeadByte(c)) {
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

} // namespace

CColumnSpecManager::~CColumnSpecManager() {
    Clear();
}

CColumnSpecManager& CColumnSpecManager::Instance() {
    static CColumnSpecManager instance;
    return instance;
}

bool CColumnSpecManager::LoadAll(const String& folder) {
    StringList files;
    ListFiles(folder, "qf5", files);
    for (const String& file : files) {
        auto spec = std::make_unique<CBrandColumnSpec>();
        if (spec->Load(file)) push_back(std::move(spec));
    }
    m_folder = folder;
    return !empty();
}

bool CColumnSpecManager::Reload() {
    Clear();
    return LoadAll(m_folder);
}

void CColumnSpecManager::Clear() {
    ++m_generation;
    // A spec created under a removed spec's name owns that file now.
    std::vector<String> heldFiles;
    for (const auto& spec : *this)
        heldFiles.push_back(spec->GetPath());
    while (!empty())
        pop_back();
    while (!m_removed.empty()) {
        CBrandColumnSpec& spec = *m_removed.back();
        if (std::find(heldFiles.begin(), heldFiles.end(), spec.GetPath()) == heldFiles.end())
            spec.DeleteFile();
        m_removed.pop_back();
    }
}

bool CColumnSpecManager::CreateNew(const String& name) {
    return Create(name, std::make_unique<CBrandColumnSpec>());
}

bool CColumnSpecManager::CreateCopy(const String& name, const CBrandColumnSpec& source) {
    return Create(name, std::make_unique<CBrandColumnSpec>(source));
}

bool CColumnSpecManager::Create(const String& name, std::unique_ptr<CBrandColumnSpec> spec) {
    if (!IsAcceptableUserName(name) || Find(name)) return false;
    const String path = CFilePath(m_folder, name, "qf5").GetFullPath();
    if (IsHeldFile(path)) return false;
    spec->SetName(name);
    // A spec without a file would vanish at the next reload: keep none.
    if (!spec->Save(path)) return false;
    push_back(std::move(spec));
    return true;
}

bool CColumnSpecManager::IsHeldFile(const String& path) const {
    const String folded = FoldCase(path);
    return std::any_of(begin(), end(),
                       [&](const auto& spec) { return FoldCase(spec->GetPath()) == folded; });
}

void CColumnSpecManager::Remove(const String& name) {
    for (auto it = begin(); it != end();) {
        if ((*it)->GetName() == name) {
            m_removed.push_back(std::move(*it));
            it = erase(it);
        } else {
            ++it;
        }
    }
}

CBrandColumnSpec* CColumnSpecManager::Find(const String& name) const {
    for (const auto& spec : *this)
        if (spec->GetName() == name) return spec.get();
    return nullptr;
}

void CColumnSpecManager::GetAll(std::vector<CBrandColumnSpec*>& specs) const {
    specs.clear();
    for (const auto& spec : *this)
        specs.push_back(spec.get());
}
