// The process-wide column-spec list and its loading.
#include "navigation/ColumnSpecManager.h"

#include "core/FilePath.h"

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
    clear();
    return LoadAll(m_folder);
}
