// The per-user folders of both programs and the default profile copy.
#include "core/UserFolders.h"

#include "core/FilePath.h"
#include "platform/fs.h"

String GetUserFolder() {
    // The folder is built from GetAppDataFolder with no trailing slash, so callers add "/" before
    // file names.
    return GetAppDataFolder() + "/Nuvolo/Tessaro";
}

String GetDatabaseToolFolder() {
    return GetAppDataFolder() + "/Nuvolo/Ranzel";
}

String GetSettingsFilePath() {
    return GetUserFolder() + "/Tessaro.ini";
}

String GetProfileFolder() {
    return GetUserFolder() + "/profile";
}

String GetDefaultDataFolder() {
    return GetUserFolder() + "/data2";
}

String GetDefaultProfileFolder() {
    // This is under the program's own folder rather than the per-user folder.
    return GetModuleFolder() + "/profile";
}

bool InstallDefaultProfile(const String& source, const String& profile) {
    namespace fs = platform::fs;
    // An existing folder counts as installed even if it is empty, so the user's edited files are
    // never overwritten.
    if (fs::IsDirectory(profile)) return true;
    if (!fs::MakeDirectories(profile)) return false;
    bool copied = true;
    for (const std::string& name : fs::ListDirectory(source)) {
        const String from = source + "/" + name;
        std::string data;
        // Only regular files are copied; subfolders of the source are skipped.
        if (!fs::IsRegularFile(from)) continue;
        // A failed copy does not stop the loop, so the remaining files are still copied and only
        // the result reports the failure.
        if (!fs::ReadFile(from, data) || !fs::WriteFileAtomic(profile + "/" + name, data))
            copied = false;
    }
    return copied;
}
