// The library's saves where the folder cannot be synced (a file system that
// answers EINVAL or ENOTSUP, as SMB, some Ceph mounts and gocryptfs do): each
// lands and says so, as it does on a disk that syncs; a disk's real error
// (EIO) is told.
#include "core/BrandList.h"
#include "core/QuickDB.h"
#include "core/SettingsDocument.h"
#include "core/VariantMap.h"
#include "engine/BrandFilter.h"

#include "../common/FolderSyncs.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

// Builds count bars on successive business days with every price at 100 + i, so each bar differs
// from the others.
CChart Days(int count) {
    CChart chart;
    CDate date(20240301);
    for (int i = 0; i < count; ++i, date.NextBusinessDay()) {
        CDayRecord bar;
        bar.date = date;
        bar.open = bar.high = bar.low = bar.close = bar.rawClose = 100 + i;
        bar.volume = 1000;
        chart.push_back(bar);
    }
    return chart;
}

// Builds weekly margin entries whose buy value is 1000 + i, so each entry can be told apart.
CMargin Weeks(int count) {
    CMargin margin;
    CDate date(20240301);
    for (int i = 0; i < count; ++i, date.AddDays(7)) {
        CMarginRecord entry;
        entry.date = date;
        entry.buy = 1000 + i;
        entry.sell = 500;
        margin.push_back(entry);
    }
    return margin;
}

// A save, and the check that reads back what it wrote.
struct Save {
    const char* name;
    // Returns what the save itself reported; readBack then checks the file's contents with
    // assertions.
    std::function<bool(const ScratchFolder&)> save;
    std::function<void(const ScratchFolder&)> readBack;
};

// Each entry writes one kind of library file into the scratch folder and reads it back through the
// same library.
const Save kSaves[] = {
    {"settings",
     [](const ScratchFolder& folder) {
         CSettingsDocument settings;
         settings.GetSection("Config").Set("DBFolder", CVariant("/data"));
         return settings.Save(folder.File("Tessaro.ini").c_str());
     },
     [](const ScratchFolder& folder) {
         CSettingsDocument settings;
         ASSERT_TRUE(settings.Load(folder.File("Tessaro.ini")));
         EXPECT_EQ(settings.GetSection("Config").Get("DBFolder").ToString(), "/data");
     }},
    {"user setting",
     [](const ScratchFolder& folder) {
         CVariantMap values;
         values.Set("Up", CVariant(7));
         return values.SaveFile(folder.File("0.qf1"));
     },
     [](const ScratchFolder& folder) {
         CVariantMap values;
         ASSERT_TRUE(values.LoadFile(folder.File("0.qf1"), false));
         EXPECT_EQ(values.Get("Up").ToInt(), 7);
     }},
    {"bookmark",
     [](const ScratchFolder& folder) {
         CBrandList list;
         list.emplace_back("7203");
         list.emplace_back("1301");
         // Saving and then renaming means both the write and the rename touch the folder. The read
         // back checks that the old name is gone and that the lines end in CRLF.
         return list.Save(folder.File("b.qf3")) && list.RenameFile(folder.File("c.qf3"));
     },
     [](const ScratchFolder& folder) {
         EXPECT_FALSE(platform::fs::Exists(folder.File("b.qf3")));
         EXPECT_EQ(folder.Read("c.qf3"), "7203\r\n1301\r\n");
     }},
    {"screening",
     [](const ScratchFolder& folder) {
         CFilterScreening filter("1", "S1");
         return filter.Save(folder.File("S1.qf4"));
     },
     [](const ScratchFolder& folder) {
         CFilterScreening filter;
         ASSERT_TRUE(filter.Load(folder.File("S1.qf4")));
         EXPECT_EQ(filter.GetName(), "S1");
     }},
    {"quick files",
     [](const ScratchFolder& folder) {
         const std::map<String, CChart> charts{{"7203", Days(12)}};
         const std::map<String, CMargin> margins{{"7203", Weeks(12)}};
         // Twelve records go in per code, but the read back expects 10, so the 10 passed here
         // limits how many are kept.
         return CQuickDB2::Create(folder.File("quick2.dat"), charts, 10, 0) == 0 &&
                CQuickMarginDB2::Create(folder.File("quickmg2.dat"), margins, 10) == 0;
     },
     [](const ScratchFolder& folder) {
         std::map<String, CChart> charts;
         std::map<String, CMargin> margins;
         ASSERT_EQ(CQuickDB2::LoadValues(folder.File("quick2.dat"), charts), 0);
         ASSERT_EQ(CQuickMarginDB2::LoadValues(folder.File("quickmg2.dat"), margins), 0);
         EXPECT_EQ(charts["7203"].size(), 10u);
         EXPECT_EQ(margins["7203"].size(), 10u);
     }},
};

// For each error answer, every save runs in a fresh scratch folder. FolderSyncs is held only while
// the save runs, so the read back uses normal file operations.
TEST(FolderSync, SavesLandWhereTheFolderCannotBeSyncedAndARealErrorIsTold) {
    for (const int answer : {EINVAL, ENOTSUP, EIO}) {
        for (const Save& save : kSaves) {
            SCOPED_TRACE(std::string(save.name) + " " + std::to_string(answer));
            ScratchFolder folder;
            bool saved;
            {
                const FolderSyncs syncs(answer);
                saved = save.save(folder);
                // The folder sync must actually be attempted, so a save cannot pass by skipping
                // it.
                EXPECT_GE(syncs.CountOf(folder.Path().c_str()), 1);
            }
            // A real disk error must make the save report failure; nothing is read back then.
            if (answer == EIO) {
                EXPECT_FALSE(saved);
                continue;
            }
            // EINVAL and ENOTSUP must not fail the save, and the file must read back intact.
            EXPECT_TRUE(saved);
            save.readBack(folder);
        }
    }
}

} // namespace
