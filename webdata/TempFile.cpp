// CTempFile: names from a counter in the private folder; deletion limited to
// that folder, so a path from elsewhere is never removed by mistake.
#include "webdata/TempFile.h"

#include "platform/folders.h"
#include "platform/fs.h"

#include <atomic>
#include <cerrno>

String CTempFile::FreshName() {
    // One counter serves the whole process and is shared by threads; the increment before use
    // gives tmp1, tmp2 and so on, never repeating within a run.
    static std::atomic<unsigned> counter{0};
    const std::string folder = platform::folders::PrivateTempFolder();
    if (folder.empty()) return String();
    return FormatText("%stmp%u", folder.c_str(), ++counter);
}

bool CTempFile::IsPrivatePath(const String& path) {
    const std::string folder = platform::folders::PrivateTempFolder();
    // The path must begin with the folder's text and be longer than it.
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder))
        return false;
    const std::string_view name = std::string_view(path).substr(folder.size());
    // What follows must be a single name with no '/', and neither "." nor "..", so the folder
    // itself and anything in its subfolders are never deleted.
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

String CTempFile::FolderErrorText(int error) {
    String folder = platform::folders::TempFolder();
    // Drops the folder's last character for the message; a one-character path is kept whole.
    if (folder.size() > 1) folder.pop_back();
    const char* reason = nullptr;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        reason = "フォルダがありません";
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        reason = "書き込みが許可されていません";
        break;
    case ENOSPC:
    case EDQUOT:
        reason = "空き領域がありません";
        break;
    }
    // An errno not listed above is shown as its number.
    const String why = reason ? String(reason) : FormatText("エラー番号%d", error);
    return FormatText("環境変数TMPDIRの一時フォルダ%sを使用できません(%s)。", folder.c_str(),
                      why.c_str());
}

CTempFile::CTempFile(const String& path) : String(path.empty() ? FreshName() : path) {}

CTempFile::~CTempFile() {
    RemoveFile();
}

void CTempFile::RemoveFile() {
    // A path outside the private folder is left alone, including one handed to the constructor or
    // to SetPath.
    if (!empty() && IsPrivatePath(*this)) platform::fs::Remove(*this);
}

const String& CTempFile::SetPath(const String& path) {
    RemoveFile();
    String::operator=(path.empty() ? FreshName() : path);
    return *this;
}

const String& CTempFile::NewName() {
    // The file under the old name is neither deleted nor tracked after this.
    String::operator=(FreshName());
    return *this;
}
