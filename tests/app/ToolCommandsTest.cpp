// The outside tools' command lines, the update-command table and what a
// successful command drops from the stock pool, without any window.
#include "../library/ScratchFolder.h"
#include "app/ToolCommands.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "platform/process.h"
#include "tools/samplegen/SampleData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Line = std::vector<std::string>;

// One case of the update tool's line: `config` entries are set on top of the base settings, then
// `mode`, `brand` and `years` go to UpdateToolLine unchanged.
struct UpdateLineCase {
    const char* name;
    std::vector<std::pair<const char*, CVariant>> config;
    int mode;
    const char* brand;
    int years;
    Line arguments; // after the tool's path and the data folder
};

// The cases expect markets (-m) only when no brand is given, and -na when QuilletUseArchive is 0,
// whether stored as a number or as text. An absent value or "2" adds nothing. For example, mode
// 10, brand 7203 and 3 years give "10 -b 7203 -y 3 -na", and IncludeMarkets is dropped.
const UpdateLineCase kUpdateLines[] = {
    {"AutoCheck", {}, 13, "", 0, {"13"}},
    {"MarketsWhenNoBrand",
     {{"IncludeMarkets", "東証1部;マザーズ"}},
     1,
     "",
     0,
     {"1", "-m", "東証1部;マザーズ"}},
    {"BrandBeforeMarketsYearsWithoutArchive",
     {{"IncludeMarkets", "東証1部"}, {"QuilletUseArchive", 1}},
     10,
     "7203",
     3,
     {"10", "-b", "7203", "-y", "3", "-na"}},
    {"ArchiveOffAsNumber", {{"QuilletUseArchive", 0}}, 6, "", 0, {"6", "-na"}},
    {"ArchiveOffAsText", {{"QuilletUseArchive", "0"}}, 14, "", 0, {"14", "-na"}},
    {"ArchiveOnAsText", {{"QuilletUseArchive", "2"}}, 14, "", 0, {"14"}},
};

// Cases print as their names (ctest lists each one).
void PrintTo(const UpdateLineCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateLineTest : public ::testing::TestWithParam<UpdateLineCase> {};

TEST_P(UpdateLineTest, FollowsTheArgumentRules) {
    CVariantMap config;
    // The blank in the data folder must stay inside one argument, and the trailing slash of
    // QuilletDir must not be doubled: the tool is expected at "/opt/tools/Quillet".
    config.Set("DBFolder", "/data/my stocks");
    config.Set("QuilletDir", "/opt/tools/");
    for (const auto& [key, value] : GetParam().config)
        config.Set(key, value);
    // The last two arguments are the program folder and the data folder that is used when DBFolder
    // is not set, as the next test shows.
    const CToolCommands tools(config, "/program", "/home/u/data2");
    Line expected{"/opt/tools/Quillet", "/data/my stocks"};
    expected.insert(expected.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const StringList line =
        tools.UpdateToolLine(GetParam().mode, GetParam().brand, GetParam().years);
    EXPECT_EQ(Line(line.begin(), line.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateLineTest, ::testing::ValuesIn(kUpdateLines),
                         [](const ::testing::TestParamInfo<UpdateLineCase>& info) {
                             return std::string(info.param.name);
                         });

// With no *Dir keys each tool is looked for in "/program", and with no DBFolder "/home/u/data2" is
// passed. "/editor//" still gives "/editor/Ranzel", so repeated trailing slashes are dropped.
TEST(ToolCommandsTest, ToolsAreLookedForInTheirFoldersOrTheProgramFolder) {
    CVariantMap config;
    CToolCommands defaults(config, "/program", "/home/u/data2");
    EXPECT_EQ(defaults.SetupToolLine(), (StringList{"/program/Orvalle", "/home/u/data2"}));
    EXPECT_EQ(defaults.DatabaseToolLine(), (StringList{"/program/Ranzel", "/home/u/data2"}));
    EXPECT_EQ(defaults.UpdateToolLine(13, "", 0)[0], "/program/Quillet");
    config.Set("DBFolder", "/d");
    config.Set("OrvalleDir", "/setup");
    config.Set("DBEditorDir", "/editor//");
    CToolCommands set(config, "/program", "/home/u/data2");
    EXPECT_EQ(set.SetupToolLine(), (StringList{"/setup/Orvalle", "/d"}));
    EXPECT_EQ(set.DatabaseToolLine(), (StringList{"/editor/Ranzel", "/d"}));
}

TEST(ToolCommandsTest, UpdateCommandTableRows) {
    // command is the menu id to look up; the rest is what its table entry must hold, with brand
    // telling whether the charted brand is passed.
    struct Row {
        int command, mode;
        bool brand;
        int years;
        unsigned effects;
    };
    for (const Row& row : std::initializer_list<Row>{
             {10000, 13, false, 0, kClearCharts | kReloadQuickFile},
             {10001, 4, true, 0, kClearDivideOfBrand | kClearChartOfBrand},
             {10004, 3, false, 0, kClearAllBrands},
             {10009, 7, false, 0, kClearCurrencyCharts},
             {10013, 10, true, 10, kClearChartOfBrand},
             {10014, 12, true, 1, kClearMarginOfBrand},
             {32820, 1, false, 0, 0},
             {32822, 15, false, 0, 0},
         }) {
        const CUpdateCommand* entry = CToolCommands::FindUpdateCommand(row.command);
        ASSERT_NE(entry, nullptr) << row.command;
        EXPECT_EQ(entry->mode, row.mode) << row.command;
        EXPECT_EQ(entry->chartedBrand, row.brand) << row.command;
        EXPECT_EQ(entry->years, row.years) << row.command;
        EXPECT_EQ(entry->effects, row.effects) << row.command;
    }
    // Ids outside the table, even ones that lie between known ids, find no entry.
    EXPECT_EQ(CToolCommands::FindUpdateCommand(10018), nullptr);
    EXPECT_EQ(CToolCommands::FindUpdateCommand(32810), nullptr);
}

TEST(ToolCommandsTest, LinesOfMoreThan259CharactersAreNotStarted) {
    // "/bin/true" and a blank leave 249 characters for the argument.
    const String fits(249, 'x');
    const int pid = StartProcess({"/bin/true", fits});
    ASSERT_GT(pid, 0);
    // Waiting reaps the started process and shows that it really ran.
    EXPECT_EQ(platform::process::Wait(pid), 0);
    // One character more, 260 in all, is refused before any process starts, with -1.
    EXPECT_EQ(StartProcess({"/bin/true", fits + "x"}), -1);
}

TEST(ToolCommandsTest, EffectsDropOnlyWhatTheCommandNames) {
    ScratchFolder folder;
    SampleDataOptions options;
    options.brands = 3;
    options.years = 1;
    ASSERT_TRUE(WriteSampleDataFolder(folder.Path(), options));
    CRanzel3 database;
    ASSERT_TRUE(database.OpenDatabase(folder.File("stock.mdb")));
    CStockPool pool(database);
    pool.priceFolder = folder.File("daily");
    pool.marginFolder = folder.File("margin");
    StringList codes;
    ASSERT_TRUE(pool.GetCodes(codes, 1300, 9999));
    ASSERT_GE(codes.size(), 2u);
    // The chart pointers are kept, so a dropped chart shows as a different pointer on the next
    // GetDailyChart, while a kept one comes back as the same pointer.
    const ChartPtr first = pool.GetDailyChart(codes[0], 0);
    const ChartPtr second = pool.GetDailyChart(codes[1], 0);

    // The price history of one brand ("-y 1" for the charted brand).
    EXPECT_TRUE(
        CToolCommands::ApplyEffects(*CToolCommands::FindUpdateCommand(10010), codes[0], pool));
    EXPECT_NE(pool.GetDailyChart(codes[0], 0), first);
    EXPECT_EQ(pool.GetDailyChart(codes[1], 0), second);

    // The automatic check reads the quick file again, and says when it cannot.
    EXPECT_TRUE(CToolCommands::ApplyEffects(*CToolCommands::FindUpdateCommand(10000), "", pool));
    ASSERT_TRUE(platform::fs::Remove(folder.File("daily/quick2.dat")));
    // Once the quick file is gone, the same command's effects report failure with false.
    EXPECT_FALSE(CToolCommands::ApplyEffects(*CToolCommands::FindUpdateCommand(10000), "", pool));
}

} // namespace
