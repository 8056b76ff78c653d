// Path splitting and the folder look-ups; '/' and '.' never occur as CP932
// trail bytes, so paths are split byte by byte.
#include "core/FilePath.h"

#include "core/TextUtil.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <functional>
#include <mutex>

namespace {

// Strips blanks from both ends. Every folder, name, extension and path that CFilePath takes in
// passes through here, so stray spaces never reach the stored parts.
String Trimmed(std::string_view text) {
    return TrimRightCopy(TrimLeftCopy(text));
}

// Joins without doubling the separator after the root folder "/".
String JoinPath(const String& folder, const String& name) {
    // JoinPath("/", "a") gives "/a" and JoinPath("/data", "a") gives "/data/a". An empty name
    // still gets the separator, so "/data" and "" give "/data/".
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A process-wide result kept from its first success; failures are retried.
class CachedText {
public:
    explicit CachedText(std::function<String()> load) : m_load(std::move(load)) {}
    String Get() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The empty text marks "not loaded yet", so a loader that returns empty is called again on
        // the next Get. The lock keeps two threads from loading at once.
        if (m_value.empty()) m_value = m_load();
        return m_value;
    }

private:
    std::function<String()> m_load;
    std::mutex m_mutex;
    String m_value;
};

} // namespace

CFilePath::CFilePath(std::string_view folder, std::string_view name, std::string_view extension) {
    SetParts(folder, name, extension);
}

CFilePath::CFilePath(std::string_view path) {
    SetPath(path);
}

void CFilePath::SetParts(std::string_view folder, std::string_view name,
                         std::string_view extension) {
    m_folder = Trimmed(folder);
    m_name = Trimmed(name);
    m_extension = Trimmed(extension);
}

void CFilePath::SetPath(std::string_view path) {
    m_folder.clear();
    m_name.clear();
    m_extension.clear();
    // An empty path leaves all three parts empty. A path of blanks alone passes this test, trims
    // to nothing and ends up with the folder ".".
    if (path.empty()) return;
    String trimmed = Trimmed(path);
    size_t slash = trimmed.rfind('/');
    String rest;
    // With no '/', the path is taken as relative to the current folder ".".
    if (slash == String::npos) {
        m_folder = ".";
        rest = trimmed;
    } else {
        // An absolute path at the root keeps "/" as its folder.
        m_folder = trimmed.substr(0, slash == 0 ? 1 : slash);
        rest = trimmed.substr(slash + 1);
    }
    // The last '.' splits name and extension: "a.tar.gz" gives name "a.tar" and extension "gz",
    // and ".profile" gives an empty name with extension "profile".
    size_t dot = rest.rfind('.');
    if (dot == String::npos) {
        m_name = rest;
    } else {
        m_name = rest.substr(0, dot);
        m_extension = rest.substr(dot + 1);
    }
    // A last component with no '.' is folded into the folder. "/data/sub" ends as folder
    // "/data/sub" with no name, and "file" ends as folder "./file".
    if (!m_folder.empty() && !m_name.empty() && m_extension.empty()) {
        m_folder = JoinPath(m_folder, m_name);
        m_name.clear();
    }
}

String CFilePath::GetFullPath() const {
    // After SetPath("/data/sub") this yields "/data/sub/", because the empty name is still joined.
    // "/a.txt" comes back as "/a.txt" because the root folder already ends in '/'.
    String path = JoinPath(m_folder.empty() ? String(".") : m_folder, m_name);
    if (!m_extension.empty()) path += "." + m_extension;
    return path;
}

String GetNameFromPath(std::string_view path) {
    return CFilePath(path).GetName();
}

// Unlike GetNameFromPath, nothing is trimmed and a last component without '.' is returned whole:
// "/data/sub" gives "sub" here but an empty name there.
String GetFileStem(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view rest = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return String(rest.substr(0, rest.rfind('.')));
}

String RemoveTrailingBackslashes(std::string_view path) {
    String trimmed = Trimmed(path);
    // For "/data//" the last byte that is not '/' is the 'a', so "/data" remains. "/" alone has no
    // such byte and is returned unchanged.
    size_t last = trimmed.find_last_not_of('/');
    if (last != String::npos) trimmed.erase(last + 1);
    return trimmed;
}

String GetAppDataFolder() {
    return platform::folders::UserDataRoot();
}

String GetModulePath() {
    // The program path is asked for only until it first comes back non-empty, and then kept for
    // the rest of the process.
    static CachedText cache([] { return String(platform::folders::ProgramPath()); });
    return cache.Get();
}

String GetModuleFolder() {
    // Built on GetModulePath, so it stays empty while that is empty. A path with no '/' also gives
    // an empty folder.
    static CachedText cache([] {
        String path = GetModulePath();
        size_t slash = path.rfind('/');
        return slash == String::npos ? String() : String(path.substr(0, slash));
    });
    return cache.Get();
}

String GetModuleFolderWithSlash() {
    static CachedText cache([] {
        String folder = GetModuleFolder();
        // An empty folder stays empty rather than becoming "/", which would name the root.
        return folder.empty() ? folder : folder + "/";
    });
    return cache.Get();
}

String GetModuleTimeText() {
    String path = GetModulePath();
    std::tm local{};
    if (path.empty() || !platform::fs::ModifiedTime(path, local)) return String();
    return FormatTimestamp(local);
}

String GetTempFolder() {
    return platform::folders::TempFolder();
}

void ListFiles(std::string_view folder, std::string_view extension, StringList& files) {
    files.clear();
    // The leading '.' keeps "txt" from matching a name such as "notestxt". An empty extension
    // matches only names ending in '.'.
    String suffix = "." + String(extension);
    String base(folder);
    for (const std::string& name : platform::fs::ListDirectory(base)) {
        if (name.ends_with(suffix)) files.push_back(base + "/" + name);
    }
}

bool IsValidFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of("<>:\"/\\|?*") != std::string_view::npos) return false;
    return name.back() != ' ' && name.back() != '.';
}

bool IsAcceptableUserName(std::string_view name) {
    // IsValidFileName has already refused empty names, so front() and back() below always have a
    // byte to read.
    if (!IsValidFileName(name) || name == "(null)") return false;
    static const std::string_view kWideBlank = "　";
    if (name.front() == ' ' || name.starts_with(kWideBlank)) return false;
    // The last two bytes are a full-width blank only when they start a character.
    if (name.size() >= 2 && name.ends_with(kWideBlank)) {
        // Steps through whole characters from the start, two bytes at each lead byte, until fewer
        // than three bytes remain. For "A" followed by the full-width blank (3 bytes) it stops at
        // 1, which is size - 2, so the name is refused. Two final bytes that straddle a preceding
        // double-byte character are not stopped on.
        std::size_t i = 0;
        while (i + 2 < name.size()) i += platform::text::IsLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
        if (i == name.size() - 2) return false;
    }
    // Only a name framed at both ends counts; a single '[' or '<' at the start alone is allowed.
    const bool header = (name.front() == '[' && name.back() == ']') ||
                        (name.front() == '<' && name.back() == '>');
    return !header;
}
