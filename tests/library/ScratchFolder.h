// A fresh folder under the temporary folder for one test, removed with all
// it holds when the test ends, so tests never see each other's files.
#pragma once

#include "platform/folders.h"
#include "platform/fs.h"

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = platform::folders::TempFolder() + "tessaro-test-XXXXXX";
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchFolder() {
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(std::string_view name) const { return m_path + "/" + std::string(name); }

    std::string Read(std::string_view name) const {
        std::string data;
        platform::fs::ReadFile(File(name), data);
        return data;
    }
    void Write(std::string_view name, std::string_view data) const {
        platform::fs::WriteFileAtomic(File(name), data);
    }

    // Takes every write permission from a file of the folder; saves refuse
    // such a file, also for root.
    bool MakeReadOnly(std::string_view name) const {
        return ::chmod(File(name).c_str(), 0444) == 0;
    }

private:
    std::string m_path;
};
