// Paths, file names, folder listings, the program's folders and the text form
// of rectangles.
#include "core/FilePath.h"
#include "core/Rect.h"
#include "core/Variant.h"

#include "platform/fs.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Each case pairs a raw path with the parts CFilePath is expected to split it into. Surrounding
// whitespace is trimmed. A last component without a dot is taken as a folder, so its name and
// extension stay empty and the full path gains a trailing '/'. A path with no folder gets "." as
// its folder. A dot inside the folder part is not an extension: "/a.b/file" is a folder, while
// "/p/.qf4" has an empty name and the extension qf4.
TEST(FilePath, SetPathSplitsFolderNameAndExtension) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* full;
    };
    const Case cases[] = {
        {"/data/profile/0.qf1", "/data/profile", "0", "qf1", "/data/profile/0.qf1"},
        {"/data/sub", "/data/sub", "", "", "/data/sub/"}, // no extension: a folder
        {"/a.b/file.txt", "/a.b", "file", "txt", "/a.b/file.txt"},
        {"/a.b/file", "/a.b/file", "", "", "/a.b/file/"},
        {"x.y", ".", "x", "y", "./x.y"},
        {"x", "./x", "", "", "./x/"},
        {" \t/d/n.e \r\n", "/d", "n", "e", "/d/n.e"},
        {"", "", "", "", "./"},
        {"/x.txt", "/", "x", "txt", "/x.txt"}, // the root keeps its separator
        {"/tmp", "/tmp", "", "", "/tmp/"},
        {"/p/.qf4", "/p", "", "qf4", "/p/.qf4"},
        {"日本/ソ表.txt", "日本", "ソ表", "txt", "日本/ソ表.txt"}, // trail bytes 0x5C
    };
    for (const auto& c : cases) {
        CFilePath path(c.path);
        EXPECT_EQ(path.GetFolder(), c.folder) << c.path;
        EXPECT_EQ(path.GetName(), c.name) << c.path;
        EXPECT_EQ(path.GetExtension(), c.extension) << c.path;
        EXPECT_EQ(path.GetFullPath(), c.full) << c.path;
    }
    // Assign must replace the old folder too: the relative "d.e" gets "." instead of keeping "/a".
    CFilePath reused("/a/b.c");
    reused.Assign("d.e");
    EXPECT_EQ(reused.GetFullPath(), "./d.e");
}

// The three-part form trims each part and uses "." for an empty folder. It leaves out the dot when
// the extension is empty and adds no second '/' after the root.
TEST(FilePath, PartsAreTrimmedAndJoined) {
    EXPECT_EQ(CFilePath(" /data ", "abc", "qf4").GetFullPath(), "/data/abc.qf4");
    EXPECT_EQ(CFilePath("", "abc", "qf4").GetFullPath(), "./abc.qf4");
    EXPECT_EQ(CFilePath("/d", "\tname\r\n", "").GetFullPath(), "/d/name");
    EXPECT_EQ(CFilePath("/", "x", "dat").GetFullPath(), "/x.dat");
}

// GetNameFromPath follows CFilePath's folder rule, so a dotless last component gives an empty
// name. GetFileStem drops only the last extension ("a.b.c" gives "a.b") and ignores dots in the
// folder part.
TEST(FilePath, NamesStemsAndTrailingSeparators) {
    EXPECT_EQ(GetNameFromPath("/p/My Screen.qf4"), "My Screen");
    EXPECT_EQ(GetNameFromPath("/data/sub"), "");
    EXPECT_EQ(GetFileStem("/x/a.b.c"), "a.b");
    EXPECT_EQ(GetFileStem("/x.d/file"), "file");
    EXPECT_EQ(GetFileStem("noext"), "noext");
    EXPECT_EQ(GetFileStem(".hidden"), "");
    // Whitespace is trimmed before trailing '/' are stripped. A path made only of separators is
    // returned unchanged, so the root never becomes empty.
    EXPECT_EQ(RemoveTrailingBackslashes(" /data// \n"), "/data");
    EXPECT_EQ(RemoveTrailingBackslashes("///"), "///");
    EXPECT_EQ(RemoveTrailingBackslashes(""), "");
}

// A name is refused when it is empty, "." or "..", ends in a dot or space, or holds any listed
// reserved character. A leading space is allowed. The multibyte case is refused as well, so the
// check looks at raw bytes, not characters.
TEST(FilePath, ValidFileNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"abc.def", true}, {"新しいスクリーニング", true},
        {"", false},       {".", false},
        {"..", false},     {"a?b", false},
        {"abc.", false},   {"abc ", false},
        {"a/b", false},    {"a\\b", false},
        {"a:b", false},    {"a|b", false},
        {"a*b", false},    {"a<b", false},
        {"a>b", false},    {"a\"b", false},
        {"ソ", false}, // its trail byte is 0x5C
        {" lead", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
}

// A user name must be non-empty and not exactly "(null)". It may not start or end with a half- or
// full-width blank, be wholly wrapped in "[...]" or "<...>", or contain '?'. "a[b]" and "[a" pass
// because the brackets must both open at the start and close at the end.
TEST(FilePath, AcceptableUserNames) {
    struct Case {
        const char* name;
        bool acceptable;
    };
    const Case cases[] = {
        {"お気に入り", true},  {"a[b]", true},       {"[a", true},
        {"(null)x", true},     {"中　間", true},     {"ａ@", true}, // bytes 82 81 40: ends in a blank's bytes, not a blank
        {"", false},           {"(null)", false},    {" lead", false},
        {"trail ", false},     {"　全角", false},    {"全角　", false},
        {"[Config]", false},   {"<Table>", false},   {"a?b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptableUserName(c.name), c.acceptable) << c.name;
}

// The process id in the folder name keeps parallel runs apart. "sub.qf4" is a folder and still
// appears in the listing. "x.qf4x" and the bare "qf4" do not, because the extension must match
// exactly after a dot.
TEST(FilePath, ListFilesByExtensionInByteOrder) {
    std::string folder = "/tmp/filepath_test_" + std::to_string(getpid());
    ASSERT_TRUE(platform::fs::MakeDirectories(folder + "/sub.qf4"));
    for (const char* name : {"b.qf4", "c.qf5", "x.qf4x", "a.qf4", "qf4"})
        ASSERT_TRUE(platform::fs::WriteFileAtomic(folder + "/" + name, "1"));

    // The list starts with a stale entry to show that ListFiles clears it first. A missing folder
    // then leaves it empty instead of keeping the previous results.
    StringList files{"stale"};
    ListFiles(folder, "qf4", files);
    EXPECT_EQ(files, (StringList{folder + "/a.qf4", folder + "/b.qf4", folder + "/sub.qf4"}));
    ListFiles(folder + "/missing", "qf4", files);
    EXPECT_TRUE(files.empty());

    // The empty name removes the folder itself, last, after its entries are gone.
    for (const char* name : {"b.qf4", "c.qf5", "x.qf4x", "a.qf4", "qf4", "sub.qf4", ""})
        platform::fs::Remove(folder + "/" + name);
}

TEST(FilePath, ProgramAndUserFolders) {
    String path = GetModulePath();
    String folder = GetModuleFolder();
    ASSERT_FALSE(folder.empty());
    // The program path equals its folder plus its stem, so the path is expected to have no
    // extension.
    EXPECT_EQ(path, folder + "/" + GetFileStem(path));
    EXPECT_EQ(GetModuleFolderWithSlash(), folder + "/");
    EXPECT_EQ(GetModuleTimeText().size(), 19u);
    EXPECT_TRUE(GetTempFolder().ends_with('/'));

    // The value is copied into a std::string before setenv, which may invalidate the pointer
    // getenv returned. It is restored or unset afterwards so later tests see the original
    // environment.
    const char* saved = std::getenv("XDG_DATA_HOME");
    std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-data/", 1);
    EXPECT_EQ(GetAppDataFolder(), "/tmp/xdg-data"); // not cached, no trailing '/'
    if (saved)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// RectFromString accepts commas or semicolons and leaves missing fields at 0. RectToString writes
// semicolons, and negative coordinates survive the round trip.
TEST(Rect, TextFormsRoundTrip) {
    EXPECT_EQ(RectFromString("100,100,400,400"), (CRect{100, 100, 400, 400}));
    EXPECT_EQ(RectFromString("5;6"), (CRect{5, 6, 0, 0}));
    EXPECT_EQ(RectFromString(""), (CRect{}));
    EXPECT_EQ(RectToString({1, 2, 3, 4}), "1;2;3;4");
    CRect negative{-1920, -8, 0, 1072};
    EXPECT_EQ(RectFromString(RectToString(negative)), negative);

    CRect rect{1, 2, 3, 4};
    // ParseRect overwrites only the fields the text supplies: "7" changes left alone.
    ParseRect(rect, "7");
    EXPECT_EQ(rect, (CRect{7, 2, 3, 4}));
    ParseRect(rect, "x::9;8;1;2;3"); // empty fields vanish, extra fields are ignored
    // After empty fields are dropped, the fields are x, 9, 8, 1, 2, 3. The non-number x reads as 0
    // and the last two are unused, giving {0, 9, 8, 1}.
    EXPECT_EQ(rect, (CRect{0, 9, 8, 1}));

    // RectToVariant stores the semicolon text, not numbers.
    CVariant value = RectToVariant({10, 20, 30, 40});
    EXPECT_TRUE(value.IsText());
    EXPECT_EQ(value.ToString(), "10;20;30;40");
}
