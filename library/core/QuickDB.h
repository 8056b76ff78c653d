// The two quick files: the latest days of prices and weeks of margin
// balances of every brand in one file each, read in one pass at start.
#pragma once

#include <limits>
#include <map>
#include <memory>
#include <set>

#include "core/Chart.h"
#include "core/Margin.h"
#include "core/String.h"

// Price quick file "quick2.dat" (magic "QDB2").
// Results: 0; -1 to -3 reading; -100 to -123 data checks; -200 and below
// writing (see the .cpp for each operation's codes).
class CQuickDB2 {
public:
    static bool ReadHeader(const String& path, CDate* beginDate = nullptr, CDate* endDate = nullptr,
                           std::set<String>* codes = nullptr);
    // Replaces the map's contents with one series per brand found in the file.
    static int Load(const String& path, std::map<String, std::unique_ptr<CChart>>& charts);
    static int LoadValues(const String& path, std::map<String, CChart>& charts);
    // maxFragmented: how many series after the first may miss a business
    // day; kAnyGaps for a caller that has held them to its limit already.
    static constexpr int kAnyGaps = std::numeric_limits<int>::max();
    static int Create(const String& path, const std::map<String, CChart>& charts, int days,
                      int maxFragmented, String* errorText = nullptr);
    static int Append(const String& path, const std::map<String, CChart>& charts, bool allowGaps);
    static void Dump(const String& path);
};

// Margin quick file "quickmg2.dat" (magic "QMD2"); the same operations over
// margin series, with weeks in place of business days.
class CQuickMarginDB2 {
public:
    static bool ReadHeader(const String& path, CDate* beginDate = nullptr, CDate* endDate = nullptr,
                           std::set<String>* codes = nullptr);
    static int Load(const String& path, std::map<String, std::unique_ptr<CMargin>>& margins);
    static int LoadValues(const String& path, std::map<String, CMargin>& margins);
    static int Create(const String& path, const std::map<String, CMargin>& margins, int weeks);
    static int Append(const String& path, const std::map<String, CMargin>& margins);
    static void Dump(const String& path);
};
