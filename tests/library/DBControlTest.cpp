// CDBControl on real database files: path rules, bound values, whole-result
// fetches, diagnostics, and a database that another connection has locked.
#include "core/DBControl.h"

#include "ScratchFolder.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets a new database file in its own scratch folder, holding one table with a text
// column and an integer column. m_path is built from m_folder, so m_folder has to stay declared
// above m_path: members are initialised in the order they are declared.
class DBControlTest : public ::testing::Test {
protected:
    // The file is created before it is opened because Connect refuses a missing file (see the path
    // cases). An ASSERT failing inside SetUp stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(CDBControl::CreateDatabase(m_path));
        ASSERT_TRUE(m_db.OpenDatabase(m_path));
        ASSERT_TRUE(m_db.Execute("CREATE TABLE 表(名前 VARCHAR(64), 数 INTEGER)"));
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return from the function, and
    // this function returns a value. The first argument to Fetch matches the number of selected
    // columns here and in every other fetch in this file.
    std::vector<String> Names() {
        CDBRows rows;
        EXPECT_TRUE(m_db.Execute("SELECT 名前 FROM 表 ORDER BY 名前"));
        EXPECT_TRUE(m_db.Fetch(1, rows));
        std::vector<String> names;
        for (auto& row : rows)
            names.push_back(row[0].GetText());
        return names;
    }

    ScratchFolder m_folder;
    std::string m_path = m_folder.File("stock.mdb");
    CDBControl m_db;
};

} // namespace

TEST(DBControlPaths, FileNamesAndConnectionTexts) {
    ScratchFolder folder;
    // "ボ" and "マ" have '{' and '}' as their second CP932 byte: not refused.
    ASSERT_TRUE(platform::fs::MakeDirectory(folder.File("株価ボマ")));
    const std::string good = folder.File("株価ボマ/stock.mdb");
    ASSERT_TRUE(CDBControl::CreateDatabase(good));

    CDBControl db;
    EXPECT_TRUE(db.Connect(good));
    EXPECT_TRUE(db.IsConnected());
    EXPECT_TRUE(db.OpenDatabase(good));

    struct Case {
        std::string text;
        const char* why;
    };
    const Case refused[] = {
        {good.substr(0, good.size() - 3) + "MDB", "upper-case extension: a connection text"},
        {"a.m", "shorter than four bytes: a connection text"},
        {folder.File("missing.mdb"), "missing file"},
        {folder.File("a;Database=x.mdb"), "';' would add a connection field"},
        {folder.File("a{b.mdb"), "'{'"},
        {folder.File("a}b.mdb"), "'}'"},
    };
    // Reconnecting to the good file before each refused text shows that a refused Connect also
    // drops a connection that was already open. It must also leave an error text and create no
    // file.
    for (const Case& c : refused) {
        ASSERT_TRUE(db.Connect(good));
        EXPECT_FALSE(db.Connect(c.text)) << c.why;
        EXPECT_FALSE(db.IsConnected()) << c.why;
        String error;
        db.GetLastError(&error);
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_FALSE(platform::fs::Exists(c.text)) << c.why << ": no file may appear";
    }
    // Refused even when the files exist: the driver would read a different
    // connection text out of them ("a;b.mdb" names "a").
    for (const char* name : {"a;b.mdb", "a{b.mdb", "a}b.mdb"}) {
        // CreateDatabase refuses these names while no such file exists yet. Writing empty files
        // afterwards lets the next loop check that they are still refused once they exist.
        EXPECT_FALSE(CDBControl::CreateDatabase(folder.File(name))) << name;
        folder.Write(name, "");
    }
    // Creates the file "a" that "a;b.mdb" would point at, so the refusal cannot come from the
    // target being missing.
    folder.Write("a", "");
    for (const char* name : {"a;b.mdb", "a{b.mdb", "a}b.mdb"}) {
        EXPECT_FALSE(db.OpenDatabase(folder.File(name))) << name;
        EXPECT_FALSE(db.Connect(folder.File(name))) << name;
    }
}

// The row stored first is still the only row after the refused create, so the existing file was
// neither replaced nor emptied.
TEST_F(DBControlTest, CreateDatabaseNeverTouchesAnExistingFile) {
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"残る", 1}));
    EXPECT_FALSE(CDBControl::CreateDatabase(m_path));
    EXPECT_EQ(Names(), std::vector<String>{"残る"});
}

// rows starts with one entry to show that a failing Fetch still empties it. "08003" is the ODBC
// SQLSTATE for a connection that is not open.
TEST(DBControlUnconnected, FailsWithoutCallingTheDriver) {
    CDBControl db;
    CDBRows rows{{CDBVar("x")}};
    EXPECT_FALSE(db.Execute("SELECT 1"));
    EXPECT_FALSE(db.Fetch(1, rows));
    EXPECT_TRUE(rows.empty());
    String error;
    db.GetLastError(&error);
    EXPECT_EQ(error.substr(0, 5), "08003");
    db.Disconnect(); // harmless when unconnected
}

// Quotes, semicolons, braces, the empty text and a fragment that looks like SQL are all sent as
// bound parameters. Every one comes back unchanged, and the table still exists afterwards.
TEST_F(DBControlTest, BoundValuesStayData) {
    const char* texts[] = {"日本語のテキスト", "O'Neil", "x'); DROP TABLE 表; --", "a;b{c}", ""};
    for (const char* t : texts)
        ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {t, 1})) << t;
    // The database orders by its own (UTF-8) bytes: compare as sets.
    std::vector<String> expected(std::begin(texts), std::end(texts));
    std::sort(expected.begin(), expected.end());
    std::vector<String> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);

    CDBRows rows;
    // Looking up by the SQL-like text finds exactly its row, so the bound value was compared as
    // plain data.
    ASSERT_TRUE(m_db.Execute("SELECT 数 FROM 表 WHERE 名前 = ?", {"x'); DROP TABLE 表; --"}));
    ASSERT_TRUE(m_db.Fetch(1, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].GetInt(), 1);
}

TEST_F(DBControlTest, ValueKindsRoundTrip) {
    ASSERT_TRUE(m_db.Execute("CREATE TABLE 値(t VARCHAR(10), i INTEGER, d DOUBLE, dt DATETIME)"));
    // The minimum int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before it is negated.
    ASSERT_TRUE(m_db.Execute("INSERT INTO 値 VALUES(?, ?, ?, ?)",
                             {"株", -2147483647 - 1, 1234567.25, CDate(20240305)}));
    CDBRows rows;
    // The date is bound again in the WHERE clause, so one row coming back shows that a date
    // written as a parameter compares equal to the same date read as a parameter.
    ASSERT_TRUE(m_db.Execute("SELECT t, i, d, dt, NULL FROM 値 WHERE dt = ?", {CDate(20240305)}));
    ASSERT_TRUE(m_db.Fetch(5, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].GetText(), "株");
    EXPECT_EQ(rows[0][1].GetInt(), -2147483647 - 1);
    EXPECT_DOUBLE_EQ(rows[0][2].GetDouble(), 1234567.25);
    EXPECT_EQ(rows[0][3].GetDate(), 20240305);
    EXPECT_EQ(rows[0][4].GetText(), "") << "NULL arrives as the empty text";
}

// The three "old" rows are replaced by the two fetched rows rather than added to. Cells are cut to
// 255 bytes: 300 'a' become 255. For 254 'b' followed by a two-byte character, keeping that
// character would end at byte 256, so it is dropped and 254 bytes remain.
TEST_F(DBControlTest, FetchReplacesTheListAndCutsLongCells) {
    const std::string ascii(300, 'a');
    // 254 bytes and then a double-byte character: the cut may not split it.
    const std::string splitAt255 = std::string(254, 'b') + "株式";
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, 1)", {ascii}));
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, 2)", {splitAt255}));

    CDBRows rows{{CDBVar("old")}, {CDBVar("old")}, {CDBVar("old")}};
    ASSERT_TRUE(m_db.Execute("SELECT 名前 FROM 表 ORDER BY 数"));
    ASSERT_TRUE(m_db.Fetch(1, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].GetText(), ascii.substr(0, 255));
    EXPECT_EQ(rows[1][0].GetText(), std::string(254, 'b'));

    // A query that matches nothing still succeeds and leaves the list empty.
    ASSERT_TRUE(m_db.Execute("SELECT 名前 FROM 表 WHERE 数 > 5"));
    EXPECT_TRUE(m_db.Fetch(1, rows));
    EXPECT_TRUE(rows.empty());
}

// The changed-row count follows the last statement: 1 after the insert, and 0 after an update or
// delete that matches nothing, even though both of those succeed.
TEST_F(DBControlTest, ChangedRowsAndDiagnostics) {
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"a", 1}));
    EXPECT_EQ(m_db.GetChangedRows(), 1);
    EXPECT_TRUE(m_db.Execute("UPDATE 表 SET 数 = 2 WHERE 名前 = ?", {"none"}));
    EXPECT_EQ(m_db.GetChangedRows(), 0);
    EXPECT_TRUE(m_db.Execute("DELETE FROM 表 WHERE 名前 = ?", {"none"}));
    EXPECT_EQ(m_db.GetChangedRows(), 0);

    EXPECT_FALSE(m_db.Execute("SELECT 列 FROM 無い表"));
    String error;
    // GetLastError returns the native error number and fills in the text. The text starts with the
    // five-character state, and the number appears in parentheses at offset 5.
    int native = m_db.GetLastError(&error);
    EXPECT_EQ(error.find(FormatText("(%d)", native)), 5u) << error;
    EXPECT_NE(error.find("無い表"), std::string::npos) << "the message comes back as CP932";
    // An invalid CP932 parameter is refused, not stored garbled.
    EXPECT_FALSE(m_db.Execute("INSERT INTO 表 VALUES(?, 3)", {"\x81"}));
}

// One connection holds an exclusive transaction. A second connection's read and write both fail,
// and once the holder commits, only the row stored before the lock is there.
TEST_F(DBControlTest, LockedDatabaseFailsAndLosesNothing) {
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"stored", 1}));
    CDBControl holder;
    ASSERT_TRUE(holder.Connect(QuickConnectionText(m_path)));
    ASSERT_TRUE(holder.Execute("BEGIN EXCLUSIVE"));

    CDBControl other;
    ASSERT_TRUE(other.Connect(QuickConnectionText(m_path)));
    CDBRows rows;
    EXPECT_FALSE(other.Execute("SELECT 名前 FROM 表"));
    EXPECT_FALSE(other.Execute("INSERT INTO 表 VALUES(?, ?)", {"lost", 2}));
    EXPECT_NE(other.GetLastError(), 0);

    ASSERT_TRUE(holder.Execute("COMMIT"));
    EXPECT_EQ(Names(), std::vector<String>{"stored"});
}

// Rows of the table as another connection (the chart program) sees them.
static long CountSeenBy(const std::string& path) {
    // A separate connection reports only committed rows. -1 keeps a failed connect or query apart
    // from a table that really has zero rows.
    CDBControl reader;
    if (!reader.Connect(QuickConnectionText(path))) return -1;
    CDBRows rows;
    if (!reader.Execute("SELECT COUNT(*) FROM 表") || !reader.Fetch(1, rows) || rows.size() != 1)
        return -1;
    return rows[0][0].GetInt();
}

// Commit and Rollback return false while no transaction is open.
TEST_F(DBControlTest, TransactionsCommitOrLeaveNothing) {
    EXPECT_FALSE(m_db.Commit()) << "no transaction open";
    EXPECT_FALSE(m_db.Rollback());

    ASSERT_TRUE(m_db.BeginTransaction());
    EXPECT_TRUE(m_db.InTransaction());
    EXPECT_FALSE(m_db.BeginTransaction()) << "transactions do not nest";
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"dropped", 1}));
    EXPECT_EQ(Names(), std::vector<String>{"dropped"}) << "the writer sees its own rows";
    EXPECT_EQ(CountSeenBy(m_path), 0) << "others do not, before the commit";
    ASSERT_TRUE(m_db.Rollback());
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_TRUE(Names().empty());

    ASSERT_TRUE(m_db.BeginTransaction());
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"kept", 2}));
    ASSERT_TRUE(m_db.Commit());
    EXPECT_EQ(CountSeenBy(m_path), 1);
    // Autocommit is back on: this row is stored at once.
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"later", 3}));
    EXPECT_EQ(CountSeenBy(m_path), 2);

    // A transaction left open when the connection closes is rolled back.
    ASSERT_TRUE(m_db.BeginTransaction());
    ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"unfinished", 4}));
    // Disconnecting with the transaction still open drops "unfinished". After reopening, only the
    // committed "kept" and the autocommitted "later" remain.
    m_db.Disconnect();
    EXPECT_FALSE(m_db.BeginTransaction()) << "unconnected";
    ASSERT_TRUE(m_db.OpenDatabase(m_path));
    EXPECT_EQ(Names(), (std::vector<String>{"kept", "later"}));
}

// 1,200 rows in batches of 500, then a statement fails: every committed
// batch stays; the open one is kept by Finish and dropped by Discard.
TEST_F(DBControlTest, BatchesKeepWhatWasCommittedAtAFailure) {
    struct Case {
        bool discard;
        long kept;
    };
    for (const Case c : {Case{false, 1200}, Case{true, 1000}}) {
        ASSERT_TRUE(m_db.Execute("DELETE FROM 表"));
        // The batch commits on every 500th Add. Counts are sampled after every 100 rows: rows 100
        // to 400 show 0, row 500 shows 500, and rows 1000 to 1200 show 1000, leaving 200 rows
        // uncommitted when the bad statement runs.
        CDBBatch batch(m_db, 500);
        std::vector<long> seen;
        for (int i = 0; i < 1200; ++i) {
            ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"row", i}));
            ASSERT_TRUE(batch.Add());
            if (i % 100 == 99) seen.push_back(CountSeenBy(m_path));
        }
        EXPECT_EQ(seen, (std::vector<long>{0, 0, 0, 0, 500, 500, 500, 500, 500, 1000, 1000, 1000}))
            << "readers see whole batches only";
        EXPECT_FALSE(m_db.Execute("INSERT INTO 無い表 VALUES(?)", {1}));
        // Finish commits the 200 open rows, giving 1200 in all. Discard drops them, leaving the
        // 1000 from the two committed batches.
        EXPECT_TRUE(c.discard ? batch.Discard() : batch.Finish());
        EXPECT_FALSE(m_db.InTransaction());
        EXPECT_EQ(CountSeenBy(m_path), c.kept) << "discard " << c.discard;
        EXPECT_TRUE(batch.Finish()) << "ended: nothing more to commit";
    }
    {
        // The table still holds 1000 rows from the Discard case, so committing this one row in the
        // destructor gives 1001.
        CDBBatch unfinished(m_db, 500);
        ASSERT_TRUE(m_db.Execute("INSERT INTO 表 VALUES(?, ?)", {"row", 0}));
        ASSERT_TRUE(unfinished.Add());
    }
    EXPECT_EQ(CountSeenBy(m_path), 1001) << "a batch going out of scope is committed";
    m_db.Disconnect();
    // Uses the batch size the constructor supplies by default. Add fails because m_db was
    // disconnected just above.
    CDBBatch unconnected(m_db);
    EXPECT_FALSE(unconnected.Add());
}

// Only trailing spaces are trimmed: leading spaces, a tab, and text made only of spaces are kept.
// GetInt stops at the first character that is not a digit ("1e3" gives 1, while GetDouble reads
// 1000). GetDate accepts "2024-03-05" and eight plain digits and gives 0 for everything else here.
TEST(DBVar, ReadsTheCellText) {
    struct Case {
        const char* text;
        const char* trimmed;
        int i;
        double d;
        int date;
    };
    const Case cases[] = {
        {"ABC   ", "ABC", 0, 0, 0},
        {"   ", "   ", 0, 0, 0},
        {" A ", " A", 0, 0, 0},
        {"A\t", "A\t", 0, 0, 0},
        {"12.9", "12.9", 12, 12.9, 0},
        {"x", "x", 0, 0, 0},
        {"1e3", "1e3", 1, 1000, 0},
        {" -7 ", " -7", -7, -7, 0},
        {"2024-03-05", "2024-03-05", 2024, 2024, 20240305},
        {"20240305", "20240305", 20240305, 20240305, 20240305},
        {"", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        CDBVar v(c.text);
        EXPECT_EQ(v.GetText(), c.trimmed) << '[' << c.text << ']';
        EXPECT_EQ(v.GetInt(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(v.GetDouble(), c.d) << c.text;
        EXPECT_EQ(v.GetDate(), c.date) << c.text;
    }
}
