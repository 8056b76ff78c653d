// Quick files: the byte layout, the window a new file keeps, the data checks
// of Create and Append, failed writes that must leave the file as it was,
// and broken files.
#include "core/QuickDB.h"

#include "ScratchFolder.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Business days from `from` to `to`, both included; bar i closes at
// `base` + i.
CChart Days(int from, int to, double base = 100) {
    // A start on a non-business day moves forward to the next business day, and `to` is included.
    // Each price of bar i is base + i and its volume is 1000 + i, so any bar can be told by its
    // values.
    CChart chart;
    CDate date(from);
    if (!date.IsBusinessDay()) date.NextBusinessDay();
    for (int i = 0; date.ToInt() <= to; ++i, date.NextBusinessDay()) {
        CDayRecord bar;
        bar.date = date;
        bar.open = bar.high = bar.low = bar.close = bar.rawClose = base + i;
        bar.volume = 1000 + i;
        chart.push_back(bar);
    }
    return chart;
}

// Takes the chart by value and removes one day from the copy, which makes a gap.
CChart Without(CChart chart, int date) {
    chart.RemoveRange(CDate(date), CDate(date));
    return chart;
}

// Steps seven days from `from`, so every entry keeps the weekday of `from`. Entry i has buy base +
// i and sell base / 2 + i.
CMargin Fridays(int from, int to, double base = 1000) {
    CMargin margin;
    int i = 0;
    for (CDate date(from); date.ToInt() <= to; date.AddDays(7), ++i) {
        CMarginRecord entry;
        entry.date = date;
        entry.buy = base + i;
        entry.sell = base / 2 + i;
        margin.push_back(entry);
    }
    return margin;
}

std::vector<int> Dates(const CChart& chart) {
    std::vector<int> out;
    for (const CDayRecord& bar : chart)
        out.push_back(bar.date.ToInt());
    return out;
}

// memcpy reads four bytes at any offset without an alignment requirement. The value is taken in
// host byte order.
int32_t IntAt(const std::string& bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

float FloatAt(const std::string& bytes, size_t offset) {
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Four magic bytes followed by four 32-bit ints (version, begin, end, count) make the 20-byte
// header that the tests read back at offsets 4 to 16.
std::string Header(const char* magic, int version, int begin, int end, int count) {
    std::string out(magic, 4);
    for (int32_t v : {version, begin, end, count})
        out.append(reinterpret_cast<char*>(&v), 4);
    return out;
}

// March 2024: Fri 15, Mon 18, Tue 19, Wed 20 holiday, Thu 21, Fri 22.
constexpr int kFriday = 20240315;

TEST(QuickDB, CreateWritesTheLayoutByteForByte) {
    ScratchFolder folder;
    const String path = folder.File("quick2.dat");
    std::map<String, CChart> charts;
    charts["7203"] = Days(20240301, kFriday);
    charts["1301ABCDEF"] = Days(20240301, kFriday, 500); // cut to 8 bytes
    charts["9999"] = CChart();
    ASSERT_EQ(CQuickDB2::Create(path, charts, 10, 0), 0);

    const std::string bytes = folder.Read("quick2.dat");
    // 10 business days ending on the Friday start on Monday the 4th.
    const size_t records = 2 * 10;
    // The file is a 20-byte header, then 8 bytes per code, then 32 bytes per record. 9999 adds a
    // code but no records: 20 + 24 + 20 × 32 = 684 bytes.
    ASSERT_EQ(bytes.size(), 20 + 3 * 8 + records * 32);
    EXPECT_EQ(bytes.substr(0, 4), "QDB2");
    EXPECT_EQ(IntAt(bytes, 4), 1);
    EXPECT_EQ(IntAt(bytes, 8), 20240304);
    EXPECT_EQ(IntAt(bytes, 12), kFriday);
    EXPECT_EQ(IntAt(bytes, 16), 3);
    // The code table is sorted by code, and shorter codes are padded with zero bytes.
    EXPECT_EQ(bytes.substr(20, 8), "1301ABCD");
    EXPECT_EQ(bytes.substr(28, 8), std::string("7203\0\0\0\0", 8));
    EXPECT_EQ(bytes.substr(36, 8), std::string("9999\0\0\0\0", 8));
    // The records start after the header and three codes: 20 + 3 × 8 = 44. Each record is an
    // 8-byte code, a 4-byte date and five floats.
    const size_t first = 44;
    EXPECT_EQ(bytes.substr(first, 8), "1301ABCD");
    EXPECT_EQ(IntAt(bytes, first + 8), 20240304);
    EXPECT_EQ(FloatAt(bytes, first + 12), 501);  // open of the second bar
    EXPECT_EQ(FloatAt(bytes, first + 28), 1001); // its volume

    std::map<String, std::unique_ptr<CChart>> loaded;
    ASSERT_EQ(CQuickDB2::Load(path, loaded), 0);
    ASSERT_EQ(loaded.size(), 2u); // a brand without records gets no series
    ASSERT_TRUE(loaded.count("1301ABCD"));
    const CChart& toyota = *loaded["7203"];
    ASSERT_EQ(toyota.size(), 10u);
    EXPECT_EQ(toyota.front().date.ToInt(), 20240304);
    // Counting from 1 March, the 15th is business day index 10, so the close is 100 + 10. On load,
    // rawClose equals the close.
    EXPECT_EQ(toyota.back().close, 110);
    EXPECT_EQ(toyota.back().rawClose, 110);

    std::set<String> codes;
    CDate begin, end;
    ASSERT_TRUE(CQuickDB2::ReadHeader(path, &begin, &end, &codes));
    EXPECT_EQ(begin.ToInt(), 20240304);
    EXPECT_EQ(end.ToInt(), kFriday);
    // The header's code table still lists 9999, even though it has no records.
    EXPECT_EQ(codes, (std::set<String>{"1301ABCD", "7203", "9999"}));

    std::map<String, CChart> values;
    values["stale"] = CChart();
    // LoadValues should replace the map's contents. The "stale" key is gone and only the two
    // series with records remain.
    ASSERT_EQ(CQuickDB2::LoadValues(path, values), 0);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(Dates(values["7203"]), Dates(toyota));
}

TEST(QuickDB, CreateBeginsAtTheEarliestFirstBarInTheWindow) {
    ScratchFolder folder;
    const String path = folder.File("quick2.dat");
    std::map<String, CChart> charts;
    charts["1000"] = Days(20240306, kFriday);
    charts["2000"] = Days(20240305, kFriday);
    charts["3000"] = Days(20240307, kFriday);
    ASSERT_EQ(CQuickDB2::Create(path, charts, 10, 0), 0);
    CDate begin;
    ASSERT_TRUE(CQuickDB2::ReadHeader(path, &begin, nullptr, nullptr));
    // No series has a bar on the window's Monday, the 4th.
    EXPECT_EQ(begin.ToInt(), 20240305);
    std::map<String, std::unique_ptr<CChart>> loaded;
    ASSERT_EQ(CQuickDB2::Load(path, loaded), 0);
    EXPECT_EQ(loaded["1000"]->front().date.ToInt(), 20240306);
    EXPECT_EQ(loaded["2000"]->front().date.ToInt(), 20240305);
    EXPECT_EQ(loaded["3000"]->front().date.ToInt(), 20240307);

    // A series with a bar on the window's first day makes that day the begin.
    charts["4000"] = Days(20240201, kFriday);
    ASSERT_EQ(CQuickDB2::Create(path, charts, 10, 0), 0);
    ASSERT_TRUE(CQuickDB2::ReadHeader(path, &begin, nullptr, nullptr));
    EXPECT_EQ(begin.ToInt(), 20240304);
    ASSERT_EQ(CQuickDB2::Load(path, loaded), 0);
    // A series longer than the window is cut to the window's 10 days.
    EXPECT_EQ(loaded["4000"]->size(), 10u);
}

// A file of several megabytes, packed in blocks on several threads, holds the
// same bytes as one writer going series by series: series longer and shorter
// than the window, empty ones, and block ends falling inside series.
TEST(QuickDB, ManySeriesAreWrittenInOrderAcrossBlocks) {
    ScratchFolder folder;
    const String path = folder.File("quick2.dat");
    std::map<String, CChart> charts;
    for (int brand = 0; brand < 500; ++brand) {
        // Start dates vary by brand, so some series are shorter than the 300-day window and others
        // longer. Every fiftieth brand is empty. Codes are 1000 + 7 × brand, all four digits.
        const int start = brand % 7 == 0 ? 20230102 : brand % 3 == 0 ? 20240201 : 20221201;
        charts[std::to_string(1000 + brand * 7)] =
            brand % 50 == 49 ? CChart() : Days(start, kFriday, brand);
    }
    const int days = 300;
    ASSERT_EQ(CQuickDB2::Create(path, charts, days, 0), 0);

    const std::string bytes = folder.Read("quick2.dat");
    // Rebuilds the expected file by hand. The header is copied, the code table follows in map
    // order, and then come each series' records dated on or after the header's begin, series by
    // series.
    std::string expected = bytes.substr(0, 20);
    ASSERT_EQ(IntAt(bytes, 12), kFriday);
    ASSERT_EQ(IntAt(bytes, 16), int(charts.size()));
    const int begin = IntAt(bytes, 8);
    for (const auto& [code, chart] : charts)
        expected += code + std::string(8 - code.size(), '\0');
    for (const auto& [code, chart] : charts) {
        for (const CDayRecord& bar : chart) {
            if (bar.date.ToInt() < begin) continue;
            expected += code + std::string(8 - code.size(), '\0');
            const int32_t date = bar.date.ToInt();
            expected.append(reinterpret_cast<const char*>(&date), 4);
            for (double value : {bar.open, bar.high, bar.low, bar.close, bar.volume}) {
                const float f = float(value);
                expected.append(reinterpret_cast<const char*>(&f), 4);
            }
        }
    }
    // 3 << 20 is 3 MiB.
    ASSERT_GT(bytes.size(), size_t(3 << 20));
    ASSERT_EQ(bytes.size(), expected.size());
    // The strings are compared as a bool, so a failure does not print both multi-megabyte strings.
    EXPECT_TRUE(bytes == expected);
}

TEST(QuickDB, CreateRefusesBadDataAndKeepsTheOldFile) {
    ScratchFolder folder;
    const String path = folder.File("quick2.dat");
    // The old contents are seeded so each refused Create can be shown to leave them.
    folder.Write("quick2.dat", "old contents");
    const CChart full = Days(20240301, kFriday);

    std::map<String, CChart> gapFirst{{"1000", Without(full, 20240311)}, {"2000", full}};
    EXPECT_EQ(CQuickDB2::Create(path, gapFirst, 10, 0), 0) << "the first series is not tested";

    folder.Write("quick2.dat", "old contents");
    std::map<String, CChart> gapLater{
        {"1000", full}, {"2000", full}, {"3000", Without(full, 20240307)}};
    String error;
    // The error names the code and the missing day. With 1 as the fourth argument, the same
    // one-day gap is accepted.
    EXPECT_EQ(CQuickDB2::Create(path, gapLater, 10, 0, &error), -110);
    EXPECT_EQ(error, "fragmented data (3000:2024/3/7(木))");
    EXPECT_EQ(CQuickDB2::Create(path, gapLater, 10, 1, &error), 0);

    folder.Write("quick2.dat", "old contents");
    std::map<String, CChart> shortOne{{"1000", full}, {"2000", Days(20240301, 20240314)}};
    // A series ending a day before the others is refused with -100. With a 9-day window, the
    // gapped data gives -1.
    EXPECT_EQ(CQuickDB2::Create(path, shortOne, 10, 5), -100);
    EXPECT_EQ(CQuickDB2::Create(path, gapLater, 9, 5), -1);
    // The first bad series in code order decides, however far the save got.
    const CChart gap = Without(full, 20240307);
    const CChart early = Days(20240301, 20240314);
    std::map<String, CChart> gapThenShort{{"1000", full}, {"2000", gap}, {"3000", early}};
    EXPECT_EQ(CQuickDB2::Create(path, gapThenShort, 10, 0), -110);
    std::map<String, CChart> shortThenGap{{"1000", full}, {"2000", early}, {"3000", gap}};
    EXPECT_EQ(CQuickDB2::Create(path, shortThenGap, 10, 0), -100);
    // The successful creates at 764 and 772 were each followed by a rewrite of the old contents.
    // This therefore shows that the refusals at 776, 777, 782 and 784 all left the file untouched.
    EXPECT_EQ(folder.Read("quick2.dat"), "old contents");

    // A folder that does not exist gives -102.
    EXPECT_EQ(CQuickDB2::Create(folder.File("no/such/folder/quick2.dat"), gapFirst, 10, 0), -102);
}

// A quick file ending on Friday the 15th with two brands.
struct AppendFixture {
    ScratchFolder folder;
    String path = folder.File("quick2.dat");
    AppendFixture() {
        std::map<String, CChart> charts{{"1000", Days(20240301, kFriday)},
                                        {"2000", Days(20240301, kFriday, 500)}};
        // A 10-day window ending on the 15th keeps the 4th to the 15th. The two brands close from
        // 100 and 500.
        EXPECT_EQ(CQuickDB2::Create(path, charts, 10, 0), 0);
    }
};

TEST(QuickDB, AppendAddsTheDaysAfterTheEndDate) {
    struct Case {
        int from;
        int result;
        int firstAdded;
    };
    const Case cases[] = {
        {20240318, 0, 20240318}, // Monday: the first business day after the end
        {20240314, 0, 20240318}, // Thursday before: only Monday on is new
        {20240319, -123, 0},     // Tuesday: Monday would be missing
    };
    for (const Case& c : cases) {
        AppendFixture f;
        const std::string before = f.folder.Read("quick2.dat");
        // 5555 is not in the file, and only the two brands the file holds come back on load.
        std::map<String, CChart> more{{"1000", Days(c.from, 20240322)},
                                      {"2000", Days(c.from, 20240322, 900)},
                                      {"5555", Days(20240101, 20240322)}}; // not in the file
        EXPECT_EQ(CQuickDB2::Append(f.path, more, false), c.result) << c.from;
        if (c.result != 0) {
            EXPECT_EQ(f.folder.Read("quick2.dat"), before) << c.from;
            continue;
        }
        CDate begin, end;
        ASSERT_TRUE(CQuickDB2::ReadHeader(f.path, &begin, &end, nullptr));
        EXPECT_EQ(begin.ToInt(), 20240304);
        EXPECT_EQ(end.ToInt(), 20240322);
        std::map<String, std::unique_ptr<CChart>> loaded;
        ASSERT_EQ(CQuickDB2::Load(f.path, loaded), 0);
        EXPECT_EQ(loaded.size(), 2u);
        const CChart& second = *loaded["2000"];
        EXPECT_EQ(Dates(second), Dates(Days(20240304, 20240322)));
        EXPECT_EQ(second.capacity(), second.size()) << "sized once over both runs of records";
        EXPECT_FALSE(second.FindGap());
        EXPECT_EQ(second[10].date.ToInt(), c.firstAdded);
        // From the 14th, index 0 is the 14th, index 1 the 15th and index 2 the 18th, so Monday
        // closes at 902. From the 18th it closes at 900.
        EXPECT_EQ(second[10].close, 900 + (c.from == 20240314 ? 2 : 0));
    }
}

TEST(QuickDB, AppendDataChecksLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        std::map<String, CChart> charts;
        bool allowGaps;
        int result;
    };
    const CChart next = Days(20240318, 20240322);
    const Case cases[] = {
        {"ends elsewhere", {{"1000", next}, {"2000", Days(20240318, 20240321)}}, true, -100},
        {"empty after data", {{"1000", next}, {"2000", CChart()}}, true, -100},
        {"gap", {{"1000", next}, {"2000", Without(next, 20240319)}}, false, -101},
        {"no data", {{"1000", CChart()}, {"7777", next}}, true, -120},
        {"ends before the file", {{"1000", Days(20240311, 20240314)}}, true, -121},
    };
    for (const Case& c : cases) {
        AppendFixture f;
        const std::string before = f.folder.Read("quick2.dat");
        EXPECT_EQ(CQuickDB2::Append(f.path, c.charts, c.allowGaps), c.result) << c.name;
        EXPECT_EQ(f.folder.Read("quick2.dat"), before) << c.name;
    }
    AppendFixture f;
    std::map<String, CChart> gappy{{"1000", next}, {"2000", Without(next, 20240319)}};
    EXPECT_EQ(CQuickDB2::Append(f.path, gappy, true), 0);
    // A file that does not exist gives -1.
    EXPECT_EQ(CQuickDB2::Append(f.folder.File("missing.dat"), gappy, true), -1);
}

TEST(QuickDB, AFailedAppendCutsTheFileBack) {
    AppendFixture f;
    const std::string before = f.folder.Read("quick2.dat");
    std::map<String, CChart> more{{"1000", Days(20240318, 20240322)},
                                  {"2000", Days(20240318, 20240322)}};
    // The limit leaves 100 bytes of room, fewer than the 8 × 32 bytes the append writes. The write
    // therefore fails partway: Append must return -1111 and cut the file back to its old size.
    WithFileSizeLimit(before.size() + 100,
                      [&] { EXPECT_EQ(CQuickDB2::Append(f.path, more, false), -1111); });
    EXPECT_EQ(f.folder.Read("quick2.dat"), before);
}

// An append in a child process that dies (SIGXFSZ) once its writes pass
// `limit` bytes, as a kill or a power loss would stop it at that point.
void AppendDyingAt(const String& path, const std::map<String, CChart>& charts, rlim_t limit) {
    // The child lowers RLIMIT_FSIZE. A write past the limit raises SIGXFSZ, whose default action
    // kills the process. _exit keeps the child from running the test framework's shutdown.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit capped{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &capped);
        ::_exit(CQuickDB2::Append(path, charts, false) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Requires a real kill, so each limit must fall below the bytes the append writes.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << limit << ": " << status;
}

// The next append after a killed one, in a process of its own as after a
// restart; true when it succeeded.
bool AppendInNewProcess(const String& path, const std::map<String, CChart>& charts) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) ::_exit(CQuickDB2::Append(path, charts, false) == 0 ? 0 : 1);
    int status = 0;
    // True only for a normal exit with status 0.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(QuickDB, AnAppendKilledAnywhereIsDoneOnceByTheNextOne) {
    const std::map<String, CChart> more{{"1000", Days(20240318, 20240322)},
                                        {"2000", Days(20240318, 20240322, 900)}};
    AppendFixture reference;
    const size_t before = reference.folder.Read("quick2.dat").size();
    ASSERT_EQ(CQuickDB2::Append(reference.path, more, false), 0);
    const std::string expected = reference.folder.Read("quick2.dat");
    // Four new days (the 18th, 19th, 21st and 22nd; the 20th is a holiday) for two brands make 8
    // records of 32 bytes.
    ASSERT_EQ(expected.size(), before + 8 * 32);

    // Inside the header, at the old end, inside the first new record, at a
    // record's end, and one byte short of the whole file.
    for (rlim_t limit : {rlim_t(10), rlim_t(before), rlim_t(before + 17), rlim_t(before + 96),
                         rlim_t(expected.size() - 1)}) {
        AppendFixture f;
        AppendDyingAt(f.path, more, limit);
        // The next append must finish the interrupted one exactly once. The file then equals the
        // reference, and no other file is left in the folder.
        EXPECT_TRUE(AppendInNewProcess(f.path, more)) << limit;
        EXPECT_EQ(f.folder.Read("quick2.dat"), expected) << limit;
        EXPECT_EQ(platform::fs::ListDirectory(f.folder.Path()),
                  std::vector<std::string>{"quick2.dat"})
            << limit;
    }
}

TEST(QuickDB, BrokenFilesGiveTheirCodes) {
    ScratchFolder folder;
    std::map<String, CChart> charts{{"1000", Days(20240301, kFriday)}};
    ASSERT_EQ(CQuickDB2::Create(folder.File("good.dat"), charts, 10, 0), 0);
    const std::string good = folder.Read("good.dat");

    struct Case {
        const char* name;
        std::string bytes;
        int load;
        bool header;
        size_t bars;
    };
    // A record cut at the end drops only that record (9 bars). Header faults give -2 on Load and
    // false on ReadHeader. A code table shorter than the count, or an impossible count, gives -3.
    const Case cases[] = {
        {"cut last record", good.substr(0, good.size() - 5), 0, true, 9},
        {"empty", "", -2, false, 0},
        {"short header", good.substr(0, 19), -2, false, 0},
        {"wrong magic", "QMD2" + good.substr(4), -2, false, 0},
        {"wrong version", Header("QDB2", 2, 0, 0, 0), -2, false, 0},
        {"short table", Header("QDB2", 1, 0, 0, 3) + std::string(16, '1'), -3, false, 0},
        {"wild count", Header("QDB2", 1, 0, 0, 0x7fffffff), -3, false, 0},
        {"negative count", Header("QDB2", 1, 0, 0, -1), -2, false, 0},
        // Dates must be dates of four-digit years, in order, or both 0.
        {"end on the last date", Header("QDB2", 1, 20240301, 2147481231, 0), -2, false, 0},
        {"year 10000", Header("QDB2", 1, 20240301, 100000101, 0), -2, false, 0},
        {"dates reversed", Header("QDB2", 1, 20240315, 20240301, 0), -2, false, 0},
        {"month 13", Header("QDB2", 1, 20241301, 20241315, 0), -2, false, 0},
        {"begin only", Header("QDB2", 1, 20240301, 0, 0), -2, false, 0},
        {"negative begin", Header("QDB2", 1, -20240301, 20240315, 0), -2, false, 0},
        {"no span", Header("QDB2", 1, 0, 0, 0), 0, true, 0},
        {"one day", Header("QDB2", 1, 20240315, 20240315, 0), 0, true, 0},
        {"February 30", Header("QDB2", 1, 20240230, 99991231, 0), 0, true, 0},
    };
    for (const Case& c : cases) {
        folder.Write("quick2.dat", c.bytes);
        std::map<String, std::unique_ptr<CChart>> loaded;
        EXPECT_EQ(CQuickDB2::Load(folder.File("quick2.dat"), loaded), c.load) << c.name;
        EXPECT_EQ(loaded.count("1000") ? loaded["1000"]->size() : 0u, c.bars) << c.name;
        std::set<String> codes;
        EXPECT_EQ(CQuickDB2::ReadHeader(folder.File("quick2.dat"), nullptr, nullptr, &codes),
                  c.header)
            << c.name;
    }
    std::map<String, std::unique_ptr<CChart>> loaded;
    // A file that does not exist gives -1.
    EXPECT_EQ(CQuickDB2::Load(folder.File("missing.dat"), loaded), -1);
    EXPECT_FALSE(CQuickMarginDB2::ReadHeader(folder.File("good.dat")));
}

// A file large enough to be read by several threads, its records in runs as
// appends and hand edits leave them: a brand split across the body, runs that
// a thread's share cuts, one-record runs of appended days and records with
// broken dates. Each series must hold its brand's valid records in file order.
TEST(QuickDB, LargeFilesLoadEveryRunInFileOrder) {
    constexpr int kBrands = 3000;
    constexpr int kDays = 270;
    std::string bytes;
    std::map<String, std::vector<std::pair<int, float>>> expected;
    auto add = [&](int brand, int date, float close) {
        char code[8] = {};
        std::snprintf(code, sizeof code, "%d", 1000 + brand);
        bytes.append(code, 8);
        for (int32_t v : {date})
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        for (float v : {close - 1, close + 1, close - 2, close, close * 10})
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        // date % 10000 / 100 is the month. Records with a month above 12 are left out of the
        // expected series, so the loader must drop them.
        if (date % 10000 / 100 <= 12) expected[code].push_back({date, close});
    };
    // Uses 28 days per month: day 0 is 20200101, and day 269 is month 1 + 9, day 1 + 17, giving
    // 20201018.
    auto dateOf = [](int day) { return 20200000 + (1 + day / 28) * 100 + 1 + day % 28; };
    // Brand 0's first half opens the body and its second half closes it.
    for (int day = 0; day < kDays / 2; ++day)
        add(0, dateOf(day), float(day));
    for (int brand = kBrands - 1; brand > 0; --brand)
        for (int day = 0; day < kDays; ++day)
            add(brand, brand == 7 && day == 3 ? 20201301 : dateOf(day), float(brand + day));
    for (int day = kDays / 2; day < kDays; ++day)
        add(0, dateOf(day), float(day));
    // Three appended days hold one record per brand each, which leaves one-record runs at the end.
    for (int day = kDays; day < kDays + 3; ++day)
        for (int brand = 0; brand < kBrands; ++brand)
            add(brand, dateOf(day), float(-brand - day));
    // A cut record at the end is dropped.
    bytes.append(20, '\1');

    ScratchFolder folder;
    // With count 0 there is no code table, so the records start right after the 20-byte header.
    folder.Write("quick2.dat", Header("QDB2", 1, 0, 0, 0) + bytes);
    std::map<String, std::unique_ptr<CChart>> loaded;
    ASSERT_EQ(CQuickDB2::Load(folder.File("quick2.dat"), loaded), 0);
    ASSERT_EQ(loaded.size(), expected.size());
    for (const auto& [code, bars] : expected) {
        const CChart& chart = *loaded[code];
        ASSERT_EQ(chart.size(), bars.size()) << code;
        for (size_t i = 0; i < bars.size(); ++i) {
            ASSERT_EQ(chart[i].date.ToInt(), bars[i].first) << code << " " << i;
            ASSERT_EQ(chart[i].close, bars[i].second) << code << " " << i;
            // The volume was written as the float close × 10, and it must come back as that
            // float's value.
            ASSERT_EQ(chart[i].volume, double(bars[i].second * 10)) << code << " " << i;
        }
    }
}

TEST(QuickMarginDB, CreateLoadAndAppend) {
    ScratchFolder folder;
    const String path = folder.File("quickmg2.dat");
    constexpr int kEnd = 20240315;
    std::map<String, CMargin> margins;
    margins["1000"] = Fridays(20231103, kEnd, 1000.125);
    margins["2000"] = Fridays(20231103, 20240308, 5e9 + 1); // ends a week early: kept
    margins["3000"] = Fridays(20240119, kEnd);
    EXPECT_EQ(CQuickMarginDB2::Create(path, margins, 9), -1);
    ASSERT_EQ(CQuickMarginDB2::Create(path, margins, 10), 0);

    const std::string bytes = folder.Read("quickmg2.dat");
    EXPECT_EQ(bytes.substr(0, 4), "QMD2");
    // Ten weeks back from the end: 63 days before it, Friday 12 January.
    EXPECT_EQ(IntAt(bytes, 8), 20240112);
    std::map<String, std::unique_ptr<CMargin>> loaded;
    ASSERT_EQ(CQuickMarginDB2::Load(path, loaded), 0);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded["1000"]->size(), 10u);
    // Ten weeks back from 3 November is 12 January, which is entry 10 of the series, so its buy is
    // base + 10.
    EXPECT_EQ(loaded["1000"]->front().buy, 1000.125 + 10);
    // The series ends on the 8th, so 12 January to 8 March gives 9 entries.
    EXPECT_EQ(loaded["2000"]->size(), 9u);
    // Balances are stored as 32-bit floats.
    EXPECT_EQ(loaded["2000"]->front().buy, static_cast<double>(static_cast<float>(5e9 + 11)));
    // From 19 January to 15 March gives 9 entries.
    EXPECT_EQ(loaded["3000"]->size(), 9u);

    std::map<String, CMargin> late{{"1000", Fridays(20240329, 20240405)}};
    // The file ends on the 15th, so an append starting on the 29th would leave the 22nd missing.
    EXPECT_EQ(CQuickMarginDB2::Append(path, late), -123);
    std::map<String, CMargin> next{{"1000", Fridays(20240315, 20240329)},
                                   {"3000", Fridays(20240322, 20240329)}};
    // The 15th is already stored, so only the 22nd and 29th are added: 1000 grows from 10 to 12
    // entries and 3000 from 9 to 11.
    ASSERT_EQ(CQuickMarginDB2::Append(path, next), 0);
    ASSERT_EQ(CQuickMarginDB2::Load(path, loaded), 0);
    EXPECT_EQ(loaded["1000"]->size(), 12u);
    EXPECT_EQ(loaded["1000"]->back().date.ToInt(), 20240329);
    EXPECT_EQ(loaded["3000"]->size(), 11u);
    CDate end;
    ASSERT_TRUE(CQuickMarginDB2::ReadHeader(path, nullptr, &end));
    EXPECT_EQ(end.ToInt(), 20240329);
    // The price reader rejects a margin file.
    EXPECT_FALSE(CQuickDB2::ReadHeader(path));
}

} // namespace
