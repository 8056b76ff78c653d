// Bookmark actions where the profile folder cannot be synced (a NAS share
// that answers EINVAL, a gocryptfs mount that answers ENOTSUP): each is kept,
// nothing is told, and the settings and the files agree at the next start.
// Where one sync fails as a failing disk's does (EIO), the next start shows
// what the box said. A name where anything stands is refused for a rename,
// a new bookmark and a copy alike, and a note of a name the program gave up
// leaves the settings on disk: the next start keeps every file of the user's.
#include "../common/FolderSyncs.h"
#include "../common/KillAtWrite.h"
#include "../library/ScratchFolder.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/BrandTreeModel.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class Nodes : public CBrandTreeNodes {
public:
    void AddNode(CBrandTreeItem& item, const String&, CBTIGroup*) override { item.SetNode(&item); }
    void RemoveNode(CBrandTreeItem& item) override { item.SetNode(nullptr); }
};

class BookmarkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        SetSettingsWriter([this] { return Settings().Save(Ini().c_str()); });
        SetTreeFailureReport([this](const String& message) {
            told.push_back(message);
            for (const String& name : NotedOnDisk())
                if (!platform::fs::Exists(m_profile.File(name + ".qf3")))
                    notedMissingAtBox.push_back(name);
        });
    }
    void TearDown() override {
        SetSettingsWriter({});
        SetTreeFailureReport({});
        CUserFilterManager::Instance().Clear();
        CColumnSpecManager::Instance().Clear();
        Settings().Load(m_profile.File("none.ini"));
    }
    static CSettingsDocument& Settings() { return CSettingsDocument::GetInstance(); }
    std::string Ini() const { return m_profile.File("Tessaro.ini"); }
    void Load() {
        CUserFilterManager::Instance().Clear();
        CColumnSpecManager::Instance().Clear();
        ASSERT_TRUE(CColumnSpecManager::Instance().LoadAll(m_profile.Path()));
        ASSERT_TRUE(CUserFilterManager::Instance().LoadAll(m_profile.Path()));
    }

    // The bookmarks the next start shows, each with its codes, after the
    // start has done what it does to the profile.
    std::map<String, std::string> NextStart() {
        std::map<String, std::string> shown;
        EXPECT_TRUE(Settings().Load(Ini()));
        // A profile without bookmark files loads no filter.
        CUserFilterManager::Instance().Clear();
        CUserFilterManager::Instance().LoadAll(m_profile.Path());
        Nodes next;
        CBrandTreeModel model(next);
        model.Build();
        for (const CBrandTreeItem* item : model.GetBookmarkGroup().GetChildren()) {
            const auto* bookmark = dynamic_cast<const CBTIBookmarkItem*>(item);
            std::string codes;
            for (const CBrand& brand : *bookmark->GetBookmark())
                codes += brand.Code() + "\r\n";
            shown[bookmark->GetName()] = codes;
        }
        return shown;
    }
    // The names of files the settings on disk note as a bookmark action's.
    std::vector<String> NotedOnDisk() const {
        CSettingsDocument written;
        std::vector<String> names;
        if (written.Load(Ini()))
            for (const CCsvTable::Row& row : written.GetList("PendingBookmarkFile").GetRows())
                names.push_back(row.front().ToString());
        return names;
    }
    // A profile of one bookmark "mark", and settings on disk naming it.
    void Reset() {
        for (const std::string& name : platform::fs::ListDirectory(m_profile.Path()))
            platform::fs::Remove(m_profile.File(name));
        m_profile.Write("0.qf5", "<Columns>\r\n");
        m_profile.Write("mark.qf3", "7203\r\n1301\r\n");
        Settings().Load(m_profile.File("none.ini"));
        Settings().GetList("Bookmark").AddRow(CVariant("mark"), 2);
        ASSERT_TRUE(Settings().Save(Ini().c_str()));
        Load();
        told.clear();
        notedMissingAtBox.clear();
    }
    // The files of the profile: the settings, the spec and one per bookmark shown.
    std::set<std::string> FilesOf(const std::map<String, std::string>& shown) const {
        std::set<std::string> files{"0.qf5", "Tessaro.ini"};
        for (const auto& [name, codes] : shown)
            files.insert(name + ".qf3");
        return files;
    }
    std::set<std::string> Listed() const {
        const std::vector<std::string> names = platform::fs::ListDirectory(m_profile.Path());
        return std::set<std::string>(names.begin(), names.end());
    }

    ScratchFolder m_profile;
    Nodes nodes;
    std::vector<String> told;
    // Noted on disk as the box told, without a file: a note that outlived
    // the failed step it was written for.
    std::vector<String> notedMissingAtBox;
};

class FolderSyncTest : public BookmarkFolderTest, public ::testing::WithParamInterface<int> {};

// Made, copied, renamed and given brands: the next start (the settings and
// the profile read again) shows each bookmark with its brands.
TEST_P(FolderSyncTest, BookmarkActionsAreKeptAndTheNextStartShowsThem) {
    {
        const FolderSyncs syncs(GetParam());
        CBrandTreeModel model(nodes);
        model.Build();
        ASSERT_NE(model.NewBookmark(), nullptr);
        CBTIBookmarkItem* copy = model.CopyBookmark("mark");
        ASSERT_NE(copy, nullptr);
        model.SetPendingRename(copy);
        String label;
        EXPECT_EQ(model.EndRename("kept", false, label), TreeNameCheck::kAccepted);
        CBrandList dropped;
        dropped.Add("6501");
        EXPECT_TRUE(CBrandTreeModel::DropBrands(copy, dropped));
        EXPECT_GE(syncs.CountOf(m_profile.Path().c_str()), 5);
    }
    EXPECT_EQ(told, std::vector<String>());

    ASSERT_TRUE(Settings().Load(Ini()));
    Load();
    std::map<String, size_t> shown;
    for (const CCsvTable::Row& row : Settings().GetList("Bookmark").GetRows()) {
        const String name = row.front().ToString();
        const CFilterBookmark* bookmark = CUserFilterManager::Instance().FindBookmark(name);
        shown[name] = bookmark ? bookmark->size() : size_t(-1);
    }
    EXPECT_EQ(shown, (std::map<String, size_t>{{"kept", 3}, {"mark", 2}, {"新規お気に入り", 0}}));
    EXPECT_EQ(m_profile.Read("kept.qf3"), "7203\r\n1301\r\n6501\r\n");
    EXPECT_FALSE(platform::fs::Exists(m_profile.File("mark(2).qf3")));
}

INSTANTIATE_TEST_SUITE_P(Refused, FolderSyncTest, ::testing::Values(EINVAL, ENOTSUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == EINVAL ? "EINVAL" : "ENOTSUP";
                         });

void RenameMark(CBrandTreeModel& model, const char* name) {
    model.SetPendingRename(model.FindBookmarkItem("mark"));
    String label;
    EXPECT_EQ(model.EndRename(name, false, label), TreeNameCheck::kAccepted);
}

// One folder sync of a bookmark action fails with EIO (the first, the
// second, ... until the action has no more), and the program is killed
// after the action, before it writes the settings again: the next start
// shows the bookmarks as before the action where the box told it was not
// saved, and as after it where nothing was told, each with its brands and
// its file, and no other file.
TEST_F(BookmarkFolderTest, AFailingFolderSyncLeavesTheNextStartAsTheBoxSaid) {
    using Tree = std::map<String, std::string>;
    const Tree before{{"mark", "7203\r\n1301\r\n"}};
    const struct {
        const char* name;
        std::function<void(CBrandTreeModel&)> act;
        Tree after;
    } cases[] = {
        {"new",
         [](CBrandTreeModel& model) { model.NewBookmark(); },
         {{"mark", "7203\r\n1301\r\n"}, {"新規お気に入り", ""}}},
        {"copy",
         [](CBrandTreeModel& model) { model.CopyBookmark("mark"); },
         {{"mark", "7203\r\n1301\r\n"}, {"mark(2)", "7203\r\n1301\r\n"}}},
        {"rename",
         [](CBrandTreeModel& model) { RenameMark(model, "r1"); },
         {{"r1", "7203\r\n1301\r\n"}}},
        {"delete", [](CBrandTreeModel& model) { model.DeleteBookmark("mark"); }, {}},
    };
    for (const auto& c : cases) {
        int failed = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", folder sync " + std::to_string(step) + " failed");
            Reset();
            size_t syncs = 0;
            {
                CBrandTreeModel model(nodes);
                model.Build();
                const FolderSyncs failing(EIO, step);
                c.act(model);
                syncs = failing.Synced().size();
            }
            const Tree shown = NextStart();
            if (syncs < size_t(step)) {
                // No sync failed: the action was kept without a word.
                EXPECT_EQ(told, std::vector<String>());
                EXPECT_EQ(shown, c.after);
                EXPECT_EQ(Listed(), FilesOf(c.after));
                break;
            }
            ++failed;
            EXPECT_LE(told.size(), 1u);
            EXPECT_EQ(notedMissingAtBox, std::vector<String>());
            EXPECT_EQ(shown, told.empty() ? c.after : before) << testing::PrintToString(told);
            EXPECT_EQ(Listed(), FilesOf(shown));
        }
        EXPECT_GE(failed, 1) << c.name;
    }
}

// A rename refused after a folder sync failed (EIO), or after two in a row
// (the settings' write and its write-back, which leave the file's second
// name in place while it is unsure which settings the disk holds), leaves
// nothing in the way: the same rename, with the disk well again, is kept,
// and after a normal end no other name of the file stays.
TEST_F(BookmarkFolderTest, ARenameRefusedByFailingSyncsCanBeMadeAgain) {
    const std::map<String, std::string> after{{"r1", "7203\r\n1301\r\n"}};
    for (const int inARow : {1, 2}) {
        int refused = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::to_string(inARow) + " folder syncs failed from " +
                         std::to_string(step));
            Reset();
            {
                CBrandTreeModel model(nodes);
                model.Build();
                size_t syncs = 0;
                {
                    const FolderSyncs failing(EIO, step, inARow);
                    RenameMark(model, "r1");
                    syncs = failing.Synced().size();
                }
                if (syncs < size_t(step)) break;
                if (told.empty()) continue;
                ++refused;
                EXPECT_EQ(notedMissingAtBox, std::vector<String>());
                ASSERT_NE(model.FindBookmarkItem("mark"), nullptr);
                told.clear();
                RenameMark(model, "r1");
                EXPECT_EQ(told, std::vector<String>());
                ASSERT_NE(model.FindBookmarkItem("r1"), nullptr);
                // The end writes the settings as they stand.
                ASSERT_TRUE(WriteSettingsNow());
            }
            EXPECT_EQ(NextStart(), after);
            EXPECT_EQ(Listed(), FilesOf(after));
        }
        EXPECT_GE(refused, 1) << inARow;
    }
}

// Folder syncs fail with EIO from the n-th on, two in a row, as a rename of
// mark (7203 1301) to kx is written, until one leaves kx.qf3 as its file's
// second name while unsure which settings the disk holds; then mark is
// given 1305 and renamed ky (in either order), or only given 1305, and the
// program ends. The given-up name goes, its file and its note, with the
// rename that replaced it, else at the next start, which shows the bookmark
// alone with its brands and its file.
TEST_F(BookmarkFolderTest, ASecondNameGivenUpWhileUnsureGoesWithTheRenameThatReplacesIt) {
    const auto add = [](CBrandTreeModel& model, const char* name) {
        CBrandList added;
        added.Add("1305");
        EXPECT_TRUE(CBrandTreeModel::DropBrands(model.FindBookmarkItem(name), added));
    };
    const std::string codes = "7203\r\n1301\r\n1305\r\n";
    const struct {
        const char* what;
        std::function<void(CBrandTreeModel&)> act;
        std::map<String, std::string> after;
    } cases[] = {
        {"renamed ky, then given 1305",
         [&](CBrandTreeModel& model) {
             RenameMark(model, "ky");
             add(model, "ky");
         },
         {{"ky", codes}}},
        {"given 1305, then renamed ky",
         [&](CBrandTreeModel& model) {
             add(model, "mark");
             RenameMark(model, "ky");
         },
         {{"ky", codes}}},
        {"given 1305", [&](CBrandTreeModel& model) { add(model, "mark"); }, {{"mark", codes}}},
    };
    for (const auto& c : cases) {
        int givenUp = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.what) + ", 2 folder syncs failed from " +
                         std::to_string(step));
            Reset();
            {
                CBrandTreeModel model(nodes);
                model.Build();
                size_t syncs = 0;
                {
                    const FolderSyncs failing(EIO, step, 2);
                    RenameMark(model, "kx");
                    syncs = failing.Synced().size();
                }
                if (syncs < size_t(step)) break;
                // Refused, and kx.qf3 kept while unsure.
                if (told.empty() || !platform::fs::StandsAt(m_profile.File("kx.qf3"))) continue;
                ++givenUp;
                c.act(model);
                const bool renamed = c.after.contains("ky");
                ASSERT_EQ(model.FindBookmarkItem("ky") != nullptr, renamed);
                EXPECT_EQ(platform::fs::StandsAt(m_profile.File("kx.qf3")), !renamed);
                if (renamed) {
                    EXPECT_EQ(NotedOnDisk(), std::vector<String>());
                }
                // The end writes the settings as they stand.
                ASSERT_TRUE(WriteSettingsNow());
            }
            EXPECT_EQ(told.size(), 1u);
            EXPECT_EQ(NextStart(), c.after);
            EXPECT_EQ(Listed(), FilesOf(c.after));
            EXPECT_EQ(NotedOnDisk(), std::vector<String>());
        }
        EXPECT_GE(givenUp, 1) << c.what;
    }
}

// A name that leads to the bookmark's own file, by a link of the user's
// either way or by a hard link kept by hand, is in use: the rename is
// refused before anything is written, and a kill then (the settings not
// written again) leaves the next start every file and link as it was and
// the bookmark with its brands.
TEST_F(BookmarkFolderTest, ANameThatLeadsToTheBookmarksOwnFileIsRefusedAndKeptAsItWas) {
    const std::string codes = "7203\r\n1301\r\n";
    // The row is 銘柄b30; the typed name is the other name of its file.
    const struct {
        const char* file; // the regular file
        const char* link; // its other name
        bool symbolic;
        const char* typed;
    } cases[] = {
        {"shared", "銘柄b30", true, "shared"},
        {"銘柄b30", "backup", false, "backup"},
        {"銘柄b30", "alias", true, "alias"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("renamed to ") + c.typed);
        Reset();
        platform::fs::Remove(m_profile.File("mark.qf3"));
        const std::string fileName = std::string(c.file) + ".qf3";
        const std::string linkName = std::string(c.link) + ".qf3";
        m_profile.Write(fileName, codes);
        const std::string link = platform::fs::NativePath(m_profile.File(linkName));
        if (c.symbolic) {
            ASSERT_EQ(::symlink(platform::fs::NativePath(fileName).c_str(), link.c_str()), 0);
        } else {
            const std::string file = platform::fs::NativePath(m_profile.File(fileName));
            ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
        }
        Settings().GetList("Bookmark").GetRows().clear();
        Settings().GetList("Bookmark").AddRow(CVariant("銘柄b30"), 2);
        ASSERT_TRUE(WriteSettingsNow());
        Load();
        {
            CBrandTreeModel model(nodes);
            model.Build();
            CBTIBookmarkItem* item = model.FindBookmarkItem("銘柄b30");
            ASSERT_NE(item, nullptr);
            model.SetPendingRename(item);
            String label;
            EXPECT_EQ(model.EndRename(c.typed, false, label), TreeNameCheck::kInUse);
            EXPECT_EQ(label, c.typed);
            EXPECT_EQ(model.GetPendingRename(), item);
            EXPECT_EQ(item->GetName(), "銘柄b30");
        }
        EXPECT_EQ(told, std::vector<String>());
        EXPECT_EQ(NotedOnDisk(), std::vector<String>());

        EXPECT_EQ(NextStart(), (std::map<String, std::string>{{"銘柄b30", codes}}));
        EXPECT_EQ(Listed(), (std::set<std::string>{"0.qf5", "Tessaro.ini", fileName, linkName}));
        EXPECT_EQ(m_profile.Read(fileName), codes);
        EXPECT_EQ(m_profile.Read(linkName), codes);
        struct stat linkStat {};
        EXPECT_TRUE(::lstat(link.c_str(), &linkStat) == 0 &&
                    S_ISLNK(linkStat.st_mode) == c.symbolic);
        struct stat fileStat {};
        struct stat reached {};
        ASSERT_EQ(::stat(platform::fs::NativePath(m_profile.File(fileName)).c_str(), &fileStat), 0);
        ASSERT_EQ(::stat(link.c_str(), &reached), 0);
        EXPECT_EQ(fileStat.st_ino, reached.st_ino);
    }
}

// Settings that note the file a bookmark's symbolic link leads to (as a
// rename onto that name once left them before a kill): the start keeps the
// file, and the bookmark its brands.
TEST_F(BookmarkFolderTest, AStartKeepsTheFileABookmarksLinkLeadsToThoughItIsNoted) {
    const std::string codes = "7203\r\n1301\r\n";
    platform::fs::Remove(m_profile.File("mark.qf3"));
    m_profile.Write("shared.qf3", codes);
    ASSERT_EQ(::symlink("shared.qf3", platform::fs::NativePath(m_profile.File("mark.qf3")).c_str()),
              0);
    // As an older version noted it.
    Settings().GetList("PendingBookmarkFile").AddRow(CVariant("shared"), 1);
    ASSERT_TRUE(WriteSettingsNow());

    EXPECT_EQ(NextStart(), (std::map<String, std::string>{{"mark", codes}}));
    EXPECT_EQ(Listed(), (std::set<std::string>{"0.qf5", "Tessaro.ini", "mark.qf3", "shared.qf3"}));
    EXPECT_EQ(m_profile.Read("shared.qf3"), codes);
}

// Every entry of the profile but the settings: a file by its bytes, a
// symbolic link by where it leads ("-> target"), whether that exists or not.
std::map<std::string, std::string> Entries(const ScratchFolder& profile) {
    std::map<std::string, std::string> entries;
    for (const std::string& name : platform::fs::ListDirectory(profile.Path())) {
        if (name == "Tessaro.ini") continue;
        const std::string native = platform::fs::NativePath(profile.File(name));
        char target[512];
        const ssize_t length = ::readlink(native.c_str(), target, sizeof target);
        entries[name] =
            length >= 0 ? "-> " + std::string(target, size_t(length)) : profile.Read(name);
    }
    return entries;
}

void MakeLink(const ScratchFolder& profile, const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlink(platform::fs::NativePath(target).c_str(),
                        platform::fs::NativePath(profile.File(name)).c_str()),
              0);
}

// A bookmark whose file is a symbolic link, leading nowhere (its target on a
// medium not mounted) or to its file, is renamed: the link takes the new
// name as it is, nothing is told or noted, and once the target is there the
// next start shows the renamed bookmark with its brands.
TEST_F(BookmarkFolderTest, ARenameTakesTheBookmarksLinkAlongWhereverItLeads) {
    const std::string codes = "1410\r\n1425\r\n";
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "a link leading nowhere" : "a live link");
        Reset();
        platform::fs::Remove(m_profile.File("mark.qf3"));
        platform::fs::Remove(m_profile.File("nowhere.qf3"));
        if (!dangling) m_profile.Write("nowhere.qf3", codes);
        const std::string link = platform::fs::NativePath(m_profile.File("銘柄b30.qf3"));
        ASSERT_EQ(::symlink("nowhere.qf3", link.c_str()), 0);
        Settings().GetList("Bookmark").GetRows().clear();
        Settings().GetList("Bookmark").AddRow(CVariant("銘柄b30"), 2);
        ASSERT_TRUE(WriteSettingsNow());
        // Without the target no filter loads.
        CUserFilterManager::Instance().Clear();
        CUserFilterManager::Instance().LoadAll(m_profile.Path());
        {
            CBrandTreeModel model(nodes);
            model.Build();
            model.SetPendingRename(model.FindBookmarkItem("銘柄b30"));
            String label;
            EXPECT_EQ(model.EndRename("r1", false, label), TreeNameCheck::kAccepted);
            EXPECT_EQ(label, "r1");
            ASSERT_NE(model.FindBookmarkItem("r1"), nullptr);
            ASSERT_TRUE(WriteSettingsNow());
        }
        EXPECT_EQ(told, std::vector<String>());
        EXPECT_EQ(NotedOnDisk(), std::vector<String>());
        std::map<std::string, std::string> entries{{"0.qf5", "<Columns>\r\n"},
                                                   {"r1.qf3", "-> nowhere.qf3"}};
        if (!dangling) entries["nowhere.qf3"] = codes;
        EXPECT_EQ(Entries(m_profile), entries);

        // The target is back.
        if (dangling) m_profile.Write("nowhere.qf3", codes);
        EXPECT_EQ(NextStart(), (std::map<String, std::string>{{"r1", codes}}));
    }
}

// Rows rd and re, and something of the user's at a name a bookmark is
// given (typed for a rename, proposed for a new bookmark or a copy, then
// typed for it): the name is in use, and nothing is written. Then brands are
// dropped on every row, re is deleted and the program ends: the next start
// shows each row with its own brands, and every file and link of the user's
// is as it was (a link to re's file now leading nowhere).
TEST_F(BookmarkFolderTest, ANameWhereAnythingStandsIsInUseForRenameNewAndCopy) {
    const std::string rd = "1380\r\n1395\r\n";
    const std::string re = "1410\r\n1425\r\n";
    const struct {
        const char* what;
        // Puts the user's entries at `name`; the file that holds rd's brands.
        std::function<std::string(const ScratchFolder&, const std::string& name)> plant;
    } obstacles[] = {
        {"a link to another row's file",
         [](const ScratchFolder& profile, const std::string& name) {
             MakeLink(profile, name + ".qf3", "re.qf3");
             return std::string("rd.qf3");
         }},
        {"a link to the target of a row's own link",
         [&](const ScratchFolder& profile, const std::string& name) {
             platform::fs::Remove(profile.File("rd.qf3"));
             profile.Write("tgt.qf3", rd);
             MakeLink(profile, "rd.qf3", "tgt.qf3");
             MakeLink(profile, name + ".qf3", "tgt.qf3");
             return std::string("tgt.qf3");
         }},
        {"the target of a row's own link",
         [&](const ScratchFolder& profile, const std::string& name) {
             platform::fs::Remove(profile.File("rd.qf3"));
             profile.Write(name + ".qf3", rd);
             MakeLink(profile, "rd.qf3", name + ".qf3");
             return name + ".qf3";
         }},
        {"a user's link to a row's file",
         [](const ScratchFolder& profile, const std::string& name) {
             MakeLink(profile, name + ".qf3", "rd.qf3");
             return std::string("rd.qf3");
         }},
        {"a link leading nowhere",
         [](const ScratchFolder& profile, const std::string& name) {
             MakeLink(profile, name + ".qf3", "gone.qf3");
             return std::string("rd.qf3");
         }},
        {"a plain file",
         [](const ScratchFolder& profile, const std::string& name) {
             profile.Write(name + ".qf3", "9984\r\n");
             return std::string("rd.qf3");
         }},
    };
    const struct {
        const char* what;
        const char* taken;    // the name the user's entry stands at
        const char* accepted; // the row's name in the end
        std::function<CBTIBookmarkItem*(CBrandTreeModel&)> act;
        std::string codes; // of the acting row, before the drop
    } actions[] = {
        {"rename", "other", "rd",
         [](CBrandTreeModel& model) { return model.FindBookmarkItem("rd"); }, rd},
        {"new", "新規お気に入り", "新規お気に入り(2)",
         [](CBrandTreeModel& model) { return model.NewBookmark(); }, ""},
        {"copy", "rd(2)", "rd(3)", [](CBrandTreeModel& model) { return model.CopyBookmark("rd"); },
         rd},
    };
    for (const auto& action : actions) {
        for (const auto& obstacle : obstacles) {
            SCOPED_TRACE(std::string(action.what) + " onto " + obstacle.what);
            Reset();
            platform::fs::Remove(m_profile.File("mark.qf3"));
            m_profile.Write("rd.qf3", rd);
            m_profile.Write("re.qf3", re);
            const std::string holder = obstacle.plant(m_profile, action.taken);
            Settings().GetList("Bookmark").GetRows().clear();
            for (const char* row : {"rd", "re"})
                Settings().GetList("Bookmark").AddRow(CVariant(row), 2);
            ASSERT_TRUE(WriteSettingsNow());
            Load();
            std::map<std::string, std::string> files = Entries(m_profile);
            {
                CBrandTreeModel model(nodes);
                model.Build();
                CBTIBookmarkItem* item = action.act(model);
                ASSERT_NE(item, nullptr);
                const String proposed = item->GetName();
                EXPECT_EQ(proposed, action.accepted);
                if (proposed != "rd") files[proposed + ".qf3"] = action.codes;
                model.SetPendingRename(item);
                String label;
                EXPECT_EQ(model.EndRename(action.taken, false, label), TreeNameCheck::kInUse);
                EXPECT_EQ(label, action.taken);
                EXPECT_EQ(model.GetPendingRename(), item);
                EXPECT_EQ(Entries(m_profile), files);
                EXPECT_EQ(model.EndRename(proposed, false, label), TreeNameCheck::kAccepted);

                const std::map<String, const char*> drops{
                    {"rd", "6501"}, {"re", "7203"}, {action.accepted, "8306"}};
                for (const auto& [name, code] : drops) {
                    CBrandList dropped;
                    dropped.Add(code);
                    EXPECT_TRUE(CBrandTreeModel::DropBrands(model.FindBookmarkItem(name), dropped));
                }
                EXPECT_TRUE(model.DeleteBookmark("re"));
                // The end.
                ASSERT_TRUE(WriteSettingsNow());
            }
            EXPECT_EQ(told, std::vector<String>());
            EXPECT_EQ(NotedOnDisk(), std::vector<String>());

            std::map<String, std::string> shown{{"rd", rd + "6501\r\n"}};
            if (String(action.accepted) != "rd") shown[action.accepted] = action.codes + "8306\r\n";
            EXPECT_EQ(NextStart(), shown);
            files[holder] = rd + "6501\r\n";
            if (String(action.accepted) != "rd")
                files[std::string(action.accepted) + ".qf3"] = action.codes + "8306\r\n";
            files.erase("re.qf3");
            EXPECT_EQ(Entries(m_profile), files);
        }
    }
}

// A rename, a new bookmark or a copy given its name, and a delete, killed at
// each step or once it has ended (the settings not written again): a file
// the user then puts at the name the action gave up, where nothing stands,
// is still there after the next start, byte for byte, and the settings on
// disk note nothing once that start has run.
TEST_F(BookmarkFolderTest, AFileTheUserPutsAtAGivenUpNameOutlivesAKillAndTheNextStart) {
    const std::string users = "9984\r\n";
    const auto renameTo = [](CBrandTreeModel& model, CBTIBookmarkItem* item, const char* name) {
        model.SetPendingRename(item);
        String label;
        model.EndRename(name, false, label);
    };
    const struct {
        const char* what;
        const char* givenUp;
        std::function<void(CBrandTreeModel&)> act;
    } cases[] = {
        {"rename", "mark",
         [&](CBrandTreeModel& model) { renameTo(model, model.FindBookmarkItem("mark"), "r1"); }},
        {"new", "新規お気に入り",
         [&](CBrandTreeModel& model) { renameTo(model, model.NewBookmark(), "mine"); }},
        {"copy", "mark(2)",
         [&](CBrandTreeModel& model) { renameTo(model, model.CopyBookmark("mark"), "mine"); }},
        {"delete", "mark", [](CBrandTreeModel& model) { model.DeleteBookmark("mark"); }},
    };
    for (const auto& c : cases) {
        int putBack = 0;
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.what) + ", killed at step " + std::to_string(step));
            Reset();
            std::unique_ptr<CBrandTreeModel> model;
            const bool killed = KillAtWrite(
                step,
                [&] {
                    model = std::make_unique<CBrandTreeModel>(nodes);
                    model->Build();
                },
                [&] { c.act(*model); });
            const std::string file = std::string(c.givenUp) + ".qf3";
            struct stat entry {};
            const bool free =
                ::lstat(platform::fs::NativePath(m_profile.File(file)).c_str(), &entry) != 0;
            if (free) {
                m_profile.Write(file, users);
                ++putBack;
            }
            const std::map<String, std::string> shown = NextStart();
            if (free) {
                EXPECT_EQ(m_profile.Read(file), users);
                EXPECT_FALSE(shown.contains(c.givenUp));
            }
            EXPECT_EQ(NotedOnDisk(), std::vector<String>());
            if (!killed) break;
        }
        EXPECT_GT(putBack, 1) << c.what;
    }
}

} // namespace
