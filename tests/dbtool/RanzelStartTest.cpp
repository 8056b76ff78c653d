// The database tool's wx-free start logic: the command line, the brand
// selection of a command, the new database, the display rows and the job
// thread with the figures its dialog shows.
#include "dbtool/BrandSelection.h"
#include "dbtool/NewDatabase.h"
#include "dbtool/RanzelArguments.h"
#include "dbtool/TableDisplay.h"
#include "dbtool/WorkerThread.h"
#include "tools/samplegen/SampleData.h"

#include "core/PrivateBrand.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"
#include "core/TextUtil.h"

#include "../library/ScratchFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

struct ArgumentCase {
    const char* name;
    std::vector<const char*> argv;
    std::string folder;
    int tolerance;
};

class RanzelArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// The argc passed is the vector's size, so argv[0] ("Ranzel") is counted and handed to Parse just
// as main would get it, and the folder is the second item.
TEST_P(RanzelArgumentsTest, TakesFolderAndTolerance) {
    const ArgumentCase& c = GetParam();
    const CRanzelArguments arguments =
        CRanzelArguments::Parse(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(arguments.dataFolder, c.folder);
    EXPECT_EQ(arguments.fragmentTolerance, c.tolerance);
}

// The rows pin the rules down: no folder leaves the folder empty and the tolerance at 20, a third
// item replaces 20, "abc" gives 0 while "7x" gives 7 (only a leading number is read), and items
// after the third are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, RanzelArgumentsTest,
    ::testing::Values(
        ArgumentCase{"NoArgument", {"Ranzel"}, "", 20},
        ArgumentCase{"FolderOnly", {"Ranzel", "/data/x"}, "/data/x", 20},
        // The chart program passes the folder as one item; its blanks stay.
        ArgumentCase{"FolderWithBlanks", {"Ranzel", "/my data/a  b"}, "/my data/a  b", 20},
        ArgumentCase{"Tolerance", {"Ranzel", "/d", "35"}, "/d", 35},
        ArgumentCase{"ToleranceNotANumber", {"Ranzel", "/d", "abc", "ignored"}, "/d", 0},
        ArgumentCase{"ToleranceLeadingNumber", {"Ranzel", "/d", "7x"}, "/d", 7}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) {
        // The case name becomes the gtest parameter name, so each row's name must be unique and
        // made only of letters, digits and underscores.
        return std::string(info.param.name);
    });

// One generated data folder for the tests that only read it.
class RanzelSampleTest : public ::testing::Test {
protected:
    // Runs once before the fixture's first test and writes one year of 12 brands; a failure is
    // only recorded here, and SetUp reports it in each test instead.
    static void SetUpTestSuite() {
        // The folder is held through a static pointer so it lives from suite setup to suite
        // teardown, across every test of the fixture.
        s_scratch = new ScratchFolder;
        s_folder = s_scratch->File("data");
        SampleDataOptions options;
        options.brands = 12;
        options.years = 1;
        s_written = WriteSampleDataFolder(s_folder, options, &s_error);
    }
    static void TearDownTestSuite() { delete s_scratch; }
    // Fails each test at once with the generator's error text, rather than later on a missing
    // file.
    void SetUp() override { ASSERT_TRUE(s_written) << s_error; }

    static std::string Database() { return s_folder + "/stock.mdb"; }
    // A listed brand with a price file and a margin file.
    static String Listed() {
        // Walks the codes from "1300" upward in the order the database returns them and takes the
        // first that has a margin file mg<code>.dat; if none has one, the result is an empty
        // String.
        for (const String& code : Codes("1300"))
            if (platform::fs::Exists(s_folder + "/margin/mg" + code + ".dat")) return code;
        return String();
    }
    // Opens a fresh database each call; EXPECT rather than ASSERT because a static helper that
    // returns a value cannot use ASSERT, so a failed open is recorded and whatever codes holds is
    // returned.
    static StringList Codes(const std::string& first) {
        CRanzel3 db;
        StringList codes;
        EXPECT_TRUE(db.OpenDatabase(Database()));
        EXPECT_TRUE(db.GetCodesFrom(first, codes));
        return codes;
    }

    // Inline static members need no definitions outside the class, unlike the fixture in the
    // sample data tests.
    static inline ScratchFolder* s_scratch = nullptr;
    static inline std::string s_folder;
    static inline bool s_written = false;
    static inline String s_error;
};

// Keeps list order and duplicates, so the comparisons below check order and repeats, not just
// membership.
std::vector<std::string> CodesOf(const CBrandList& brands) {
    std::vector<std::string> codes;
    for (const CBrand& brand : brands)
        codes.push_back(brand.Code());
    return codes;
}

TEST_F(RanzelSampleTest, BrandSelectionReadsEachChoice) {
    using Choice = CBrandSelection::Choice;
    ScratchFolder files;
    // One code per line; text after a blank on a line is dropped, as the expected "6758" without
    // its name shows.
    files.Write("brands.txt", "7203\n6758 ソニー\n");
    CBrandSelection selection;
    selection.dataFolder = s_folder;
    // 9999 appears in no expected list, so each Read must replace the list rather than add to it.
    CBrandList brands{CBrand("9999")};
    String message;

    selection.choice = Choice::Typed;
    // Commas and blanks both separate codes, a run of blanks counting once, and a repeated code is
    // kept: this gives 1301, 7203, 7203.
    selection.typedCodes = "1301, 7203  7203";
    ASSERT_TRUE(selection.Read(brands, message));
    EXPECT_EQ(CodesOf(brands), (std::vector<std::string>{"1301", "7203", "7203"}));

    selection.choice = Choice::File;
    selection.brandFile = files.File("brands.txt");
    ASSERT_TRUE(selection.Read(brands, message));
    EXPECT_EQ(CodesOf(brands), (std::vector<std::string>{"7203", "6758"}));

    // The expected list comes from the same GetCodesFrom query, so the selection must keep the
    // database's order.
    const StringList fromCodes = Codes("1300");
    ASSERT_FALSE(fromCodes.empty());
    selection.choice = Choice::FromCode;
    selection.lowerBound = "1300";
    ASSERT_TRUE(selection.Read(brands, message));
    EXPECT_EQ(CodesOf(brands), std::vector<std::string>(fromCodes.begin(), fromCodes.end()));

    const StringList allCodes = Codes("");
    selection.choice = Choice::AllListed;
    ASSERT_TRUE(selection.Read(brands, message));
    EXPECT_EQ(CodesOf(brands), std::vector<std::string>(allCodes.begin(), allCodes.end()));

    // The header's codes come as a std::set, sorted and unique, and the selection must give them
    // in that order.
    std::set<String> quickCodes;
    ASSERT_TRUE(
        CQuickDB2::ReadHeader(s_folder + "/daily/quick2.dat", nullptr, nullptr, &quickCodes));
    selection.choice = Choice::QuickFile;
    ASSERT_TRUE(selection.Read(brands, message));
    EXPECT_EQ(CodesOf(brands), std::vector<std::string>(quickCodes.begin(), quickCodes.end()));
}

TEST_F(RanzelSampleTest, BrandSelectionFailuresEmptyTheListAndSayWhy) {
    using Choice = CBrandSelection::Choice;
    // An empty folder stands for a data folder with no stock.mdb and no quick file.
    ScratchFolder empty;
    struct Case {
        Choice choice;
        std::string typed, file, bound, folder, message;
    };
    const Case cases[] = {
        {Choice::Typed, " , ", "", "", s_folder, "銘柄コードが入力されていません"},
        {Choice::File, "", "", "", s_folder, "銘柄ファイルが入力されていません"},
        {Choice::File, "", empty.File("none.txt"), "", s_folder,
         "銘柄ファイルの読み込みに失敗しました"},
        {Choice::FromCode, "", "", "", s_folder, "銘柄コードの下限値が入力されていません"},
        {Choice::FromCode, "", "", "1000", empty.Path(), "データベースへの接続ができませんでした"},
        // A database that cannot be opened is reported, not read as no brands.
        {Choice::AllListed, "", "", "", empty.Path(), "データベースへの接続ができませんでした"},
        {Choice::QuickFile, "", "", "", empty.Path(), "クイックDBを読み込めませんでした"},
        {Choice::None, "", "", "", s_folder, "銘柄リストが指定されていません"},
    };
    // Each case starts from a fresh selection, so no field is left over from an earlier case.
    for (const Case& c : cases) {
        CBrandSelection selection;
        selection.choice = c.choice;
        selection.typedCodes = c.typed;
        selection.brandFile = c.file;
        selection.lowerBound = c.bound;
        selection.dataFolder = c.folder;
        // The 9999 sentinel shows that a failure empties the list instead of leaving the old
        // brands in it.
        CBrandList brands{CBrand("9999")};
        String message;
        EXPECT_FALSE(selection.Read(brands, message)) << c.message;
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(brands.empty()) << c.message;
    }
}

// Create asks through the callback before it writes anything, and returns the message it shows, or
// an empty string when the answer is no.
TEST(NewDatabaseTest, CreatesFoldersTablesAndPseudoBrandsOnlyAfterYes) {
    ScratchFolder scratch;
    const std::string folder = scratch.File("new db");
    int asked = 0;
    // The comma operator counts the question and then answers no.
    EXPECT_EQ(CNewDatabase::Create(folder, [&] { return ++asked, false; }), "");
    EXPECT_EQ(asked, 1);
    // After a no, not even the database folder exists.
    EXPECT_FALSE(platform::fs::Exists(folder));

    EXPECT_EQ(CNewDatabase::Create(folder, [&] { return ++asked, true; }), "DBを新規作成しました");
    EXPECT_TRUE(platform::fs::IsDirectory(folder + "/daily"));
    EXPECT_TRUE(platform::fs::IsDirectory(folder + "/margin"));
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(folder + "/stock.mdb"));
    std::vector<CBrandRecord> brands;
    ASSERT_TRUE(db.GetAllBrands(brands));
    // The new database must hold one brand row per pseudo brand; the test expects the first row to
    // be the pseudo brand with the smallest number, since a std::map begins with its smallest key,
    // and its trade unit to be 1.
    std::map<int, CPrivateBrandEntry> pseudo;
    CPrivateBrand::GetInstance().GetAll(pseudo);
    ASSERT_EQ(brands.size(), pseudo.size());
    EXPECT_EQ(brands.front().code, IntToString(pseudo.begin()->first));
    EXPECT_EQ(brands.front().name, pseudo.begin()->second.name);
    EXPECT_EQ(brands.front().tradeUnit, 1);
    std::vector<CDivideRow> divides;
    // The divide table must exist and be readable, even if it has no rows.
    EXPECT_TRUE(db.GetAllDivides(divides));
    db.Disconnect();

    // Never over an existing database: the file and its rows stay.
    const int64_t size = platform::fs::FileSize(folder + "/stock.mdb");
    // This callback does not count, so asked staying at 2 only confirms that each earlier call
    // asked once.
    EXPECT_EQ(CNewDatabase::Create(folder, [] { return true; }),
              "DBファイルを作成できませんでした");
    EXPECT_EQ(platform::fs::FileSize(folder + "/stock.mdb"), size);
    EXPECT_EQ(asked, 2);
}

// Existing daily and margin folders are reused, and files already in them are kept.
TEST(NewDatabaseTest, KeepsExistingSubFoldersAndReportsAFolderItCannotMake) {
    ScratchFolder scratch;
    ASSERT_TRUE(platform::fs::MakeDirectory(scratch.File("daily")));
    scratch.Write("daily/7203.dat", "x");
    ASSERT_TRUE(platform::fs::MakeDirectory(scratch.File("margin")));
    EXPECT_EQ(CNewDatabase::Create(scratch.Path(), [] { return true; }), "DBを新規作成しました");
    EXPECT_EQ(scratch.Read("daily/7203.dat"), "x");

    // A parent that does not exist: one level only is made.
    EXPECT_EQ(CNewDatabase::Create(scratch.File("a/b"), [] { return true; }),
              "DBフォルダを作成できませんでした");
}

TEST_F(RanzelSampleTest, DisplayRowsOfEachTable) {
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(Database()));
    std::vector<CBrandRecord> brands;
    ASSERT_TRUE(db.GetAllBrands(brands));
    std::vector<CDivideRow> divides;
    ASSERT_TRUE(db.GetAllDivides(divides));
    ASSERT_FALSE(divides.empty());
    const String splitCode = divides.front().code;
    String message;

    // The brand table ignores the code given to Load; column 0 numbers the rows from 1, so the
    // last row's number equals the brand count, column 1 is the code and column 6 is the trade
    // unit formatted with %u.
    CTableDisplay brandTable(CTableDisplay::Kind::Brand, Database());
    ASSERT_TRUE(brandTable.Load("ignored", message)) << message;
    ASSERT_EQ(brandTable.GetRows().size(), brands.size());
    const CTableDisplay::Row& first = brandTable.GetRows().front();
    ASSERT_EQ(first.size(), brandTable.GetColumns().size());
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], brands.front().code);
    EXPECT_EQ(first[6], FormatText("%u株", static_cast<unsigned>(brands.front().tradeUnit)));
    EXPECT_EQ(brandTable.GetRows().back()[0], FormatText("%zu", brands.size()));

    // A divide row shows code, name, the date as year/month/day without zero padding, and the
    // ratio with two decimals, for example 2.00.
    CTableDisplay divideTable(CTableDisplay::Kind::Divide, Database());
    ASSERT_TRUE(divideTable.Load(splitCode, message)) << message;
    const CTableDisplay::Row& split = divideTable.GetRows().front();
    EXPECT_EQ(split[0], splitCode);
    EXPECT_EQ(split[1], db.GetName(splitCode));
    EXPECT_EQ(split[2], FormatText("%d/%d/%d", divides.front().date.year,
                                   divides.front().date.month, divides.front().date.day));
    EXPECT_EQ(split[3], FormatText("%.2f", divides.front().ratio));

    const String code = Listed();
    // Price and margin tables also take the folder of the per-brand files; one year of daily data
    // gives over 200 rows of 8 columns, the second of which is the brand's name.
    CTableDisplay priceTable(CTableDisplay::Kind::Price, Database(), s_folder + "/daily");
    ASSERT_TRUE(priceTable.Load(code, message)) << message;
    EXPECT_GT(priceTable.GetRows().size(), 200u);
    EXPECT_EQ(priceTable.GetRows().front().size(), 8u);
    EXPECT_EQ(priceTable.GetRows().front()[1], db.GetName(code));

    // Margin data is weekly, so one year gives over 40 rows of 5 columns.
    CTableDisplay marginTable(CTableDisplay::Kind::Margin, Database(), s_folder + "/margin");
    ASSERT_TRUE(marginTable.Load(code, message)) << message;
    EXPECT_GT(marginTable.GetRows().size(), 40u);
    EXPECT_EQ(marginTable.GetRows().front().size(), 5u);
}

TEST_F(RanzelSampleTest, DisplayFailuresKeepTheRows) {
    String message;
    CTableDisplay prices(CTableDisplay::Kind::Price, Database(), s_folder + "/daily");
    ASSERT_TRUE(prices.Load(Listed(), message));
    const size_t rows = prices.GetRows().size();
    // An empty code is refused with its own message, while an unknown code and a path-like code
    // both get the message for missing data.
    const std::pair<const char*, const char*> cases[] = {
        {"", "銘柄コードを正しく入力してください"},
        {"0000", "DBの読み出しに失敗したか指定された銘柄の株価データは存在しません"},
        {"../7203", "DBの読み出しに失敗したか指定された銘柄の株価データは存在しません"}};
    for (const auto& [code, expected] : cases) {
        EXPECT_FALSE(prices.Load(code, message));
        EXPECT_EQ(message, expected);
        // A failed Load leaves the rows of the last good Load in place.
        EXPECT_EQ(prices.GetRows().size(), rows);
    }
    CTableDisplay margins(CTableDisplay::Kind::Margin, Database(), s_folder + "/margin");
    EXPECT_FALSE(margins.Load("0000", message));
    EXPECT_EQ(message, "DBの読み出しに失敗したか指定された銘柄の信用残データは存在しません");
    CTableDisplay divides(CTableDisplay::Kind::Divide, Database());
    EXPECT_FALSE(divides.Load("0000", message));
    EXPECT_EQ(message, "指定された銘柄の分割データは存在しません");

    ScratchFolder empty;
    // A stock.mdb that does not exist gives the same open failure for both kinds of table.
    for (auto kind : {CTableDisplay::Kind::Brand, CTableDisplay::Kind::Divide}) {
        CTableDisplay table(kind, empty.File("stock.mdb"));
        EXPECT_FALSE(table.Load("7203", message));
        EXPECT_EQ(message, "データベースを開くことができませんでした");
    }
}

// A database with tables but no brand rows is reported as a failure with its own message, not as
// an empty success.
TEST(TableDisplayTest, EmptyBrandTableIsReported) {
    ScratchFolder scratch;
    ASSERT_TRUE(CDBControl::CreateDatabase(scratch.File("stock.mdb")));
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(scratch.File("stock.mdb")));
    ASSERT_TRUE(db.CreateTables());
    String message;
    CTableDisplay table(CTableDisplay::Kind::Brand, scratch.File("stock.mdb"));
    EXPECT_FALSE(table.Load("", message));
    EXPECT_EQ(message, "銘柄データは存在しません");
}

} // namespace

// The percentage truncates (1 of 3 gives 33), is 0 when the total is 0, and is capped at 100; the
// remaining time is -1 with nothing done, elapsed / done × (total − done) truncated, and 0 once
// done passes the total.
TEST(WorkerFiguresTest, BarAndRemainingTime) {
    EXPECT_EQ(ProgressPercent(0, 0), 0);
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(3, 3), 100);
    EXPECT_EQ(ProgressPercent(5, 3), 100);
    EXPECT_EQ(RemainingSeconds(10, 0, 100), -1);
    EXPECT_EQ(RemainingSeconds(10, 3, 10), 23); // 10 / 3 x 7 = 23.3
    EXPECT_EQ(RemainingSeconds(10, 12, 10), 0);
}

// While an archive file arrives the bar and the remaining time follow its
// bytes, whatever the job's steps say; what cannot be known shows blank,
// never as a time of nothing left.
TEST(WorkerFiguresTest, WhileAFileArrives) {
    // Builds an active transfer from bytes received, bytes expected and seconds spent.
    auto file = [](uint64_t received, uint64_t expected, double seconds) {
        return CTransferProgress{true, received, expected, seconds};
    };
    // With a transfer active, the bar is received / expected: 149,760 of 2,330,868 is 6.4%, shown
    // as 6. For file(3, 100000, 1), 1 / 3 × 99,997 gives 33,332 s, and past an hour only hours and
    // minutes are shown. With no length the bar value is -1.
    const struct {
        CTransferProgress transfer;
        int bar;
        String remaining;
    } cases[] = {
        {{}, 30, "00分23秒"},                       // the job's steps: 30 of 100 in 10 s
        {file(0, 2330868, 3), 0, ""},               // no byte yet: unknown
        {file(149760, 2330868, 30), 6, "07分16秒"}, // 30 / 149,760 x 2,181,108
        {file(2330868, 2330868, 480), 100, "00分00秒"},
        {file(3, 100000, 1), 0, "09時間15分"},
        {file(12345, 0, 5), -1, ""}, // no length: the bar pulses
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.transfer.received) + "/" +
                     std::to_string(c.transfer.expected));
        EXPECT_EQ(BarPercent(30, 100, c.transfer), c.bar);
        EXPECT_EQ(RemainingText(10, 30, 100, c.transfer), c.remaining);
    }
    // No step done yet: no estimate, never a time of nothing left.
    EXPECT_EQ(RemainingText(10, 0, 100, {}), "");
    EXPECT_EQ(RemainingText(10, 0, 0, {}), "");

    // Receiving marks the transfer active with the latest counts; Received and Reset both mark it
    // inactive.
    CWorkerProgress progress;
    progress.Receiving(0, 2330868);
    progress.Receiving(149760, 2330868);
    EXPECT_TRUE(progress.GetTransfer().active);
    EXPECT_EQ(progress.GetTransfer().received, 149760u);
    progress.Received();
    EXPECT_FALSE(progress.GetTransfer().active);
    progress.Receiving(5, 10);
    progress.Reset();
    EXPECT_FALSE(progress.GetTransfer().active);
}

// A job that waits for the test before it returns.
class GatedJob : public CWorker {
public:
    // Records the mode and sets current to 5 under the lock, then blocks until Open; the wait
    // releases the mutex so Open can take it, and the predicate returns at once if Open came
    // first.
    void Run(CWorkerProgress* progress, int mode) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_mode = mode;
        progress->current = 5;
        m_gate.wait(lock, [this] { return m_open; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_gate.notify_all();
    }
    // Read under the mutex because Run writes m_mode on the worker thread.
    int Mode() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mode;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_open = false;
    int m_mode = -1;
};

// A second Start while a job runs is refused; HasEnded turns true only once Run returns and Join
// has waited for it, after which the job's writes to mode and progress can be read here.
TEST(WorkerThreadTest, RunsOneJobAtATimeAndJoins) {
    GatedJob job;
    CWorkerProgress progress;
    CWorkerThread thread;
    ASSERT_TRUE(thread.Start(job, progress, 1));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start(job, progress, 1));
    EXPECT_FALSE(thread.HasEnded());
    job.Open();
    thread.Join();
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(job.Mode(), 1);
    EXPECT_EQ(progress.current, 5);
}
