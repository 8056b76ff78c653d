// A tool in the middle of a save, for the tests of what a later start
// removes: it holds its private folder with a download in it and writes the
// file given through the library's writer up to the rename, says its folder
// and waits. A line on its input lets it finish the save and end; a kill
// ends it where it is.
#include "platform/folders.h"
#include "platform/fs.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string folder = platform::folders::PrivateTempFolder();
    if (folder.empty() || !platform::fs::WriteFileAtomic(folder + "tmpprice.bin", "archive"))
        return 3;
    platform::fs::AtomicWriter save;
    if (!save.Open(argv[1]) || !save.Write(argv[2]) || !save.Flush()) return 4;
    std::printf("%s\n", folder.c_str());
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) == 1 && c != '\n') {
    }
    return save.Commit() ? 0 : 5;
}
