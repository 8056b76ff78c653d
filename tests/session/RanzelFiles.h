// The database tool's files as the Ranzel walk reads them back, decoded here
// from their byte layout (the walk links none of the program's code): the
// per-brand price and margin files, the two quick files and exported CSV;
// and the stock database's split and brand tables, read with SQLite's own
// library.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace session {

// A dated record: a price bar (open, high, low, close, volume) or a margin
// week (buy, sell), values as the files hold them.
struct Dated {
    int date = 0;
    std::vector<double> values;
    bool operator==(const Dated&) const = default;
};
using Records = std::vector<Dated>;

// A row of the stock database's split table.
struct Split {
    std::string code;
    int date = 0;
    double ratio = 0;
    auto operator<=>(const Split&) const = default;
};

Records ReadPriceFile(const std::string& path);
Records ReadMarginFile(const std::string& path);
// Brand code to its records, in file order (every code the file lists,
// also one without records), and the days the file spans
// (its header's first and last date); empty when the file is not a quick
// file of that kind.
std::map<std::string, Records> ReadPriceQuickFile(const std::string& path, int span[2]);
std::map<std::string, Records> ReadMarginQuickFile(const std::string& path, int span[2]);
// The rows of an export after its header: code, then a dated record with
// its cells as numbers (float, as the files hold them). False when a row
// cannot be read.
bool ReadExportedCsv(const std::string& path, std::vector<std::pair<std::string, Dated>>& rows);

// The split table in code and date order; false when it cannot be read.
bool ReadSplits(const std::string& database, std::vector<Split>& splits);
// A brand's name in the brand table, UTF-8; empty when it has none.
std::string ReadBrandName(const std::string& database, const std::string& code);

// Each record of a price file as the readers take it: leading zero bars
// (days before the first trade) dropped, the last of each date kept.
Records AsRead(Records records, bool price);
// A yyyymmdd date moved by days, and its weekday (0 Sunday to 6 Saturday).
int AddDays(int yyyymmdd, int days);
int Weekday(int yyyymmdd);
// A date as the sites and the date box write it: "2026/12/4" or "2026/12/04".
std::string SlashDate(int yyyymmdd, bool padded);
std::string Describe(const Dated& record);

} // namespace session
