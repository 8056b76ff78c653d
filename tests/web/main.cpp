// Test entry of the browser panes and printing: starts wx without a main loop
// (under xvfb-run), with WebKit's user folders in a scratch folder so that a
// download that slipped through would land where the tests look for it.
#include "WebFixture.h"

#include <gtest/gtest.h>

#include "../common/WxTestMain.h"

#include <cstdlib>

namespace {

ScratchFolder* g_userFolders = nullptr;

} // namespace

std::string DownloadFolder() {
    return g_userFolders->File("downloads");
}

int main(int argc, char** argv) {
    ScratchFolder userFolders;
    g_userFolders = &userFolders;
    // Before anything asks GLib for these folders: it keeps the first answer.
    platform::fs::MakeDirectory(userFolders.File("config"));
    platform::fs::MakeDirectory(DownloadFolder());
    userFolders.Write("config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + DownloadFolder() + "\"\n");
    ::setenv("XDG_CONFIG_HOME", userFolders.File("config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", userFolders.File("cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", userFolders.File("data").c_str(), 1);
    return RunWxTests(argc, argv);
}
