// The process-wide user filter list: loading, searching, creating and
// removing the user's screenings and bookmarks.
#include "navigation/UserFilterManager.h"

#include "core/FilePath.h"
#include "core/UserFolders.h"
#include "platform/fs.h"

#include <algorithm>

namespace {

// A filter whose Load fails is dropped, and its unique_ptr destroys it at the end of the pass.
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

// The dynamic_cast passes over filters of the other kind; with CBrandFilter every entry qualifies,
// so only the name decides.
template <typename Filter>
Filter* FindTyped(const std::vector<std::unique_ptr<CBrandFilter>>& list, const String& name) {
    for (const auto& filter : list) {
        auto* typed = dynamic_cast<Filter*>(filter.get());
        if (typed && typed->GetName() == name) return typed;
    }
    return nullptr;
}

} // namespace

// Pops from the back without calling Remove, so observers hear nothing, unlike Clear.
CUserFilterManager::~CUserFilterManager() {
    while (!empty())
        pop_back();
}

CUserFilterManager& CUserFilterManager::Instance() {
    static CUserFilterManager instance;
    return instance;
}

// The list is not emptied first, so filters already held stay ahead of the new ones; the folder is
// remembered even when nothing loads.
bool CUserFilterManager::LoadAll(const String& folder) {
    LoadFilters<CFilterScreening>(folder, "qf4", *this);
    LoadFilters<CFilterBookmark>(folder, "qf3", *this);
    m_folder = folder;
    return !empty();
}

String CUserFilterManager::GetFolder() const {
    // An empty m_folder means no LoadAll has given a folder yet.
    return m_folder.empty() ? GetProfileFolder() : m_folder;
}

String CUserFilterManager::GetFilePath(const String& name, const char* extension) const {
    // The empty text signals refusal, and CreateScreening treats it so.
    if (!IsAcceptableUserName(name)) return String();
    return CFilePath(GetFolder(), name, extension).GetFullPath();
}

CBrandFilter* CUserFilterManager::FindFilter(const String& name) const {
    return FindTyped<CBrandFilter>(*this, name);
}

CFilterBookmark* CUserFilterManager::FindBookmark(const String& name) const {
    return FindTyped<CFilterBookmark>(*this, name);
}

CFilterScreening* CUserFilterManager::FindScreening(const String& name) const {
    return FindTyped<CFilterScreening>(*this, name);
}

bool CUserFilterManager::Holds(const CBrandFilter* filter) const {
    return std::any_of(begin(), end(),
                       [filter](const auto& entry) { return entry.get() == filter; });
}

void CUserFilterManager::GetScreeningFilters(std::vector<CFilterScreening*>& filters) const {
    filters.clear();
    for (const auto& filter : *this)
        if (auto* screening = dynamic_cast<CFilterScreening*>(filter.get()))
            filters.push_back(screening);
}

CFilterScreening* CUserFilterManager::CreateScreening(const String& name) {
    const String path = GetFilePath(name, "qf4");
    // FindFilter looks at both kinds, so a bookmark of the same name also blocks the screening,
    // and the Exists check covers a file that failed to load.
    if (path.empty() || FindFilter(name) || platform::fs::Exists(path)) return nullptr;
    // The screening is appended before the write, and the result of Save is not checked, so the
    // list keeps it either way.
    auto* screening = Append(std::make_unique<CFilterScreening>("0", name.c_str()));
    screening->Save(path);
    return screening;
}

bool CUserFilterManager::Remove(const CBrandFilter* filter) {
    // The Holds check comes first, so an unknown pointer reaches no observer.
    if (!Holds(filter)) return false;
    // Observers may unregister while being told.
    const std::vector<CUserFilterObserver*> observers = m_observers;
    // Each observer in the copy is checked again, so one removed by an earlier callback is not
    // called.
    for (CUserFilterObserver* observer : observers)
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            observer->OnFilterRemoving(filter);
    // Looked up again: an observer may have changed the list.
    const auto it =
        std::find_if(begin(), end(), [filter](const auto& entry) { return entry.get() == filter; });
    // An observer may already have taken the filter out; then nothing is erased, yet the result is
    // still true.
    if (it != end()) {
        // Moving the pointer out keeps the filter alive until after erase, so it is destroyed only
        // once it is out of the list.
        const std::unique_ptr<CBrandFilter> owned = std::move(*it);
        erase(it);
    }
    return true;
}

void CUserFilterManager::Clear() {
    // Each pass removes the current last entry through Remove, so the observers hear of every
    // filter.
    while (!empty())
        Remove(back().get());
}

void CUserFilterManager::AddObserver(CUserFilterObserver* observer) {
    // A repeated registration is ignored, so an observer is told only once per removal.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CUserFilterManager::RemoveObserver(CUserFilterObserver* observer) {
    // Erase-remove drops every copy of the pointer; an unknown observer leaves the list unchanged.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}
