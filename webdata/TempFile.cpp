// CTempFile: names from a counter in the private folder; deletion limited to
// that folder, so a path from elsewhere is never removed by mistake.
#include "webdata/TempFile.h"

#include "platform/folders.h"
#include "platform/fs.h"

#include <atomic>

String CTempFile::FreshName() {
    static std::atomic<unsigned> counter{0};
    const std::string folder = platform::folders::PrivateTempFolder();
    if (folder.empty()) return String();
    return FormatText("%stmp%u", folder.c_str(), ++counter);
}

bool CTempFile::IsPrivatePath(const String& path) {
    const std::string folder = platform::folders::PrivateTempFolder();
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder))
        return false;
    const std::string_view name = std::string_view(path).substr(folder.size());
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

CTempFile::CTempFile(const String& path) : String(path.empty() ? FreshName() : path) {}

CTempFile::~CTempFile() {
    RemoveFile();
}

void CTempFile::RemoveFile() {
    if (!empty() && IsPrivatePath(*this)) platform::fs::Remove(*this);
}

const String& CTempFile::SetPath(const String& path) {
    RemoveFile();
    String::operator=(path.empty() ? FreshName() : path);
    return *this;
}

const String& CTempFile::NewName() {
    String::operator=(FreshName());
    return *this;
}
