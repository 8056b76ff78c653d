// Byte layouts: a price record is int32 date and five float32; a margin
// record int32 date and two float64; a quick file a 20-byte header ("QDB2"
// or "QMD2" magic at its start, its first and last date at bytes 8 and 12,
// the brand count at byte 16), an 8-byte code
// per brand, then records each led by its 8-byte code (a margin week there
// in float32s). All little-endian.
#include "RanzelFiles.h"

#include "Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sstream>

namespace session {

namespace {

// Record sizes in bytes: a price record is a 4-byte date and five 4-byte floats, 24 in all; a
// margin record is a 4-byte date and two 8-byte doubles, 20 in all. The quick margin size, 12, is
// passed as a literal by ReadMarginQuickFile.
constexpr size_t kPriceSize = 24, kMarginSize = 20, kCodeSize = 8, kQuickHeader = 20;

// Copies sizeof(T) bytes into a T, so a value is read at any offset without needing alignment; the
// bytes are taken in the host's order.
template <class T> T Get(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The date is at offset 0 and the five floats at offsets 4, 8, 12, 16 and 20, each widened to
// double.
Dated DecodePrice(const char* p) {
    Dated d{Get<int32_t>(p), {}};
    for (int i = 0; i < 5; ++i)
        d.values.push_back(Get<float>(p + 4 + 4 * i));
    return d;
}

// The doubles sit at offsets 4 and 12, off their natural alignment, which is why Get copies them.
Dated DecodeMargin(const char* p) {
    return {Get<int32_t>(p), {Get<double>(p + 4), Get<double>(p + 12)}};
}

// A quick file holds a margin week in float32s.
Dated DecodeQuickMargin(const char* p) {
    // Widened from float, so these values equal the daily margin file's doubles only after the
    // walk rounds its own through float as well.
    return {Get<int32_t>(p), {Get<float>(p + 4), Get<float>(p + 8)}};
}

// Cuts the bytes into whole records of `size` bytes, with no header. A partial record at the end
// is dropped: a 50-byte price file gives records at 0 and 24 and ignores the last 2 bytes.
Records ReadRecords(const std::string& path, size_t size, Dated (*decode)(const char*)) {
    const std::string bytes = ReadFile(path);
    Records records;
    for (size_t at = 0; at + size <= bytes.size(); at += size)
        records.push_back(decode(bytes.data() + at));
    return records;
}

std::map<std::string, Records> ReadQuick(const std::string& path, const char* magic, size_t size,
                                         Dated (*decode)(const char*), int span[2]) {
    const std::string bytes = ReadFile(path);
    std::map<std::string, Records> brands;
    // A file that is too short or has the wrong magic gives an empty map and leaves `span` as the
    // caller set it.
    if (bytes.size() < kQuickHeader || bytes.compare(0, 4, magic) != 0) return brands;
    span[0] = Get<int32_t>(bytes.data() + 8);
    span[1] = Get<int32_t>(bytes.data() + 12);
    // The code table ends at 20 + count × 8 bytes, so with 3 brands the records start at byte 44.
    const size_t table = kQuickHeader + Get<int32_t>(bytes.data() + 16) * kCodeSize;
    // Every code in the table gets an entry, even one with no records. The loop also stops at the
    // end of the file, whatever count the header claims.
    for (size_t at = kQuickHeader; at < table && at + kCodeSize <= bytes.size(); at += kCodeSize)
        brands[bytes.substr(at, kCodeSize).c_str()];
    // Each record is its 8-byte code followed by `size` bytes: 32 bytes in all for a price record,
    // 20 for a quick margin record.
    const size_t record = kCodeSize + size;
    for (size_t at = table; at + record <= bytes.size(); at += record) {
        // The code is trimmed the same way as the table's, so it finds its table entry. A code
        // missing from the table still gets an entry of its own.
        const std::string code = bytes.substr(at, kCodeSize).c_str();
        brands[code].push_back(decode(bytes.data() + at + kCodeSize));
    }
    return brands;
}

std::chrono::sys_days Days(int yyyymmdd) {
    using namespace std::chrono;
    // The date is split by division: 20261214 gives year 2026, month 12, day 14.
    return sys_days(year(yyyymmdd / 10000) / month(yyyymmdd / 100 % 100) / day(yyyymmdd % 100));
}

} // namespace

Records ReadPriceFile(const std::string& path) {
    return ReadRecords(path, kPriceSize, DecodePrice);
}

Records ReadMarginFile(const std::string& path) {
    return ReadRecords(path, kMarginSize, DecodeMargin);
}

std::map<std::string, Records> ReadPriceQuickFile(const std::string& path, int span[2]) {
    return ReadQuick(path, "QDB2", kPriceSize, DecodePrice, span);
}

std::map<std::string, Records> ReadMarginQuickFile(const std::string& path, int span[2]) {
    return ReadQuick(path, "QMD2", 12, DecodeQuickMargin, span);
}

bool ReadExportedCsv(const std::string& path, std::vector<std::pair<std::string, Dated>>& rows) {
    std::stringstream in(ReadFile(path));
    std::string line;
    if (!std::getline(in, line)) return false; // the header
    while (std::getline(in, line)) {
        // Drops the CR of a CRLF line ending, so the last cell parses cleanly.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        // A cell that starts with a quote loses its first and last characters, so "7203" written
        // with quotes reads as 7203.
        for (std::string cell; std::getline(cellsIn, cell, ',');)
            cells.push_back(
                cell.size() >= 2 && cell.front() == '"' ? cell.substr(1, cell.size() - 2) : cell);
        // A row with fewer cells than code, date and one value fails the whole read. Rows read
        // before it stay in `rows`.
        if (cells.size() < 3) return false;
        int y = 0, m = 0, d = 0;
        // The date may be padded or not: 2026/12/04 and 2026/12/4 both give 20261204.
        if (std::sscanf(cells[1].c_str(), "%d/%d/%d", &y, &m, &d) != 3) return false;
        Dated record{y * 10000 + m * 100 + d, {}};
        // Seven cells mean code, date and five price values; any other count is taken as margin.
        // Price values are rounded through float to match the file's float32s.
        const bool price = cells.size() == 7;
        for (size_t i = 2; i < cells.size(); ++i) {
            // A cell that is not a number reads as 0 and does not fail the row.
            const double value = std::strtod(cells[i].c_str(), nullptr);
            record.values.push_back(price ? static_cast<float>(value) : value);
        }
        rows.emplace_back(cells[0], record);
    }
    return true;
}

namespace {

// Runs a query on the database, read-only, calling `row` for each row;
// the code is its parameter, if it has one. False when it cannot run.
bool Query(const std::string& database, const char* statement, const std::string& code,
           const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* query = nullptr;
    // The tool may be writing: wait for its transaction as its readers do.
    done = done && sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
           sqlite3_prepare_v2(db, statement, -1, &query, nullptr) == SQLITE_OK &&
           (sqlite3_bind_parameter_count(query) == 0 ||
            sqlite3_bind_text(query, 1, code.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK);
    // `step` starts as SQLITE_ROW, so a failed open or prepare still returns false. The result is
    // true only when stepping reached SQLITE_DONE, so an error partway through returns false even
    // after some rows were passed to `row`.
    int step = SQLITE_ROW;
    while (done && (step = sqlite3_step(query)) == SQLITE_ROW)
        row(query);
    // These run even after a failed open or prepare: finalizing a null statement does nothing, and
    // the handle from a failed open still has to be closed.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return done && step == SQLITE_DONE;
}

std::string Text(sqlite3_stmt* query, int column) {
    const auto* text = sqlite3_column_text(query, column);
    // An SQL NULL in the column gives the empty string.
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

bool ReadSplits(const std::string& database, std::vector<Split>& splits) {
    // Cleared first, so the vector holds only this read's rows; after a failure it may hold some
    // of them.
    splits.clear();
    return Query(
        database, "SELECT 銘柄コード, 日付, 分割比 FROM 分割 ORDER BY 銘柄コード, 日付", "",
        [&](sqlite3_stmt* q) {
            splits.push_back({Text(q, 0), sqlite3_column_int(q, 1), sqlite3_column_double(q, 2)});
        });
}

std::string ReadBrandName(const std::string& database, const std::string& code) {
    std::string name;
    // Whether the query ran is not checked. No row and a failed read both leave the name empty,
    // and with several rows the last one wins.
    Query(database, "SELECT 名称 FROM 銘柄 WHERE 銘柄コード = ?1", code,
          [&](sqlite3_stmt* q) { name = Text(q, 0); });
    return name;
}

Records AsRead(Records records, bool price) {
    if (price) {
        // Finds the first bar whose open, high, low and close are all nonzero. Everything before
        // it is dropped, and a file with no such bar loses every record.
        const auto real = std::find_if(records.begin(), records.end(), [](const Dated& d) {
            return std::none_of(d.values.begin(), d.values.begin() + 4,
                                [](double v) { return v == 0; });
        });
        records.erase(records.begin(), real);
    }
    // The sort is stable, so records of one date keep their file order and the loop below keeps
    // the last of them. Dates 5, 3, 5' become 3, 5, 5' and then 3, 5'.
    std::stable_sort(records.begin(), records.end(),
                     [](const Dated& a, const Dated& b) { return a.date < b.date; });
    Records once;
    for (const Dated& d : records) {
        if (!once.empty() && once.back().date == d.date)
            once.back() = d;
        else
            once.push_back(d);
    }
    return once;
}

int AddDays(int yyyymmdd, int days) {
    using namespace std::chrono;
    // Goes through sys_days, so months and years roll over: 20261230 plus 5 days gives 20270104.
    const year_month_day date(Days(yyyymmdd) + std::chrono::days(days));
    return int(date.year()) * 10000 + int(unsigned(date.month())) * 100 + int(unsigned(date.day()));
}

int Weekday(int yyyymmdd) {
    return static_cast<int>(std::chrono::weekday(Days(yyyymmdd)).c_encoding());
}

std::string SlashDate(int yyyymmdd, bool padded) {
    // Sixteen bytes fit the padded form of an 8-digit date: 10 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, padded ? "%04d/%02d/%02d" : "%d/%d/%d", yyyymmdd / 10000,
                  yyyymmdd / 100 % 100, yyyymmdd % 100);
    return text;
}

std::string Describe(const Dated& record) {
    std::string text = std::to_string(record.date);
    for (double v : record.values) {
        char cell[32];
        // %.6g keeps six significant digits, so 1234567 is written as 1.23457e+06. Mismatch
        // compares these strings, so values that differ only after the sixth digit count as equal.
        std::snprintf(cell, sizeof cell, " %.6g", v);
        text += cell;
    }
    return text;
}

} // namespace session
