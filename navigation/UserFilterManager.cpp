// The process-wide user filter list and its loading.
#include "navigation/UserFilterManager.h"

#include "core/FilePath.h"

namespace {

template <typename Filter>
void LoadFilters(const String& folder, const char* extension,
                 std::vector<std::unique_ptr<CBrandFilter>>& list) {
    StringList files;
    ListFiles(folder, extension, files);
    for (const String& file : files) {
        auto filter = std::make_unique<Filter>();
        if (filter->Load(file)) list.push_back(std::move(filter));
    }
}

} // namespace

CUserFilterManager& CUserFilterManager::Instance() {
    static CUserFilterManager instance;
    return instance;
}

bool CUserFilterManager::LoadAll(const String& folder) {
    LoadFilters<CFilterScreening>(folder, "qf4", *this);
    LoadFilters<CFilterBookmark>(folder, "qf3", *this);
    return !empty();
}

CFilterBookmark* CUserFilterManager::FindBookmark(const String& name) const {
    for (const auto& filter : *this) {
        auto* bookmark = dynamic_cast<CFilterBookmark*>(filter.get());
        if (bookmark && bookmark->GetName() == name) return bookmark;
    }
    return nullptr;
}
