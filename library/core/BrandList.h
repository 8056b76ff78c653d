// CBrandList: an ordered set of brands (a filter's result, a bookmark), its
// text file of codes, and the market-breadth statistics of the group views.
#pragma once

#include "core/Brand.h"
#include "core/String.h"
#include "core/Variant.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

// Brands in insertion order. Every operation but Parse and direct access to
// the vector leaves no code twice, the first occurrence deciding the place.
class CBrandList : public std::vector<CBrand> {
public:
    using std::vector<CBrand>::vector;

    // Appends the brand unless its code is present. It trusts an index of the
    // codes kept since the last such call while the size has not changed;
    // code that replaces elements in place must call RemoveDuplicates first.
    void Add(const String& code);
    void Append(const CBrandList& other);
    void Remove(const CBrandList& other);
    void RemoveDuplicates();

    // One code per line. A line counts when it starts with more than three of
    // ".0123456789 " (its code is the number at its start) or when it is a
    // code of digits and a capital letter, such as 130A (kept as written).
    // False when the file cannot be read; the list is emptied either way.
    bool Load(const String& path);
    // To `path` when the argument is empty; false, path unchanged, on failure.
    bool Save(const String& path = String());
    // Codes separated by commas and blanks, kept as written, duplicates too.
    bool Parse(const String& text);
    // Every brand-table code numbered 1 to 9999; unchanged when the table
    // cannot be read.
    void LoadAllStocks();
    // Never replaces another file.
    bool RenameFile(const String& newPath);
    bool DeleteFile();
    void Dump() const;

    // "All", "Up(n)", "Down(n)", "UpdownRatio(n)", "Volume", "Turnover";
    // null for anything else and for counts that could not be made.
    CVariant GetStatistic(const String& text) const;
    // The share of the brands with bars whose last bar is on the newest last
    // date among them; -1 when no brand has a bar.
    double GetLatestDateCoverage() const;
    // Rising and falling (brand, day) pairs over n days ending `offset` bars
    // before the latest (offset <= 0): rising / falling x 100, or 0 when
    // nothing fell. Nothing is counted, and 0 results, when n < 1, offset > 0
    // or the coverage is below 0.95.
    double CountUpDown(int n, int offset, int* rising = nullptr, int* falling = nullptr,
                       int* unchanged = nullptr) const;
    // 0 when the coverage is below 0.95.
    double GetTotalVolume() const;
    double GetTotalTurnover() const;

    String name;
    String path;

private:
    struct UpDownCounts {
        int rising = 0;
        int falling = 0;
        int unchanged = 0;
    };

    // False when no count was made.
    bool CountPairs(int n, int offset, UpDownCounts& counts) const;
    bool HasCoverage() const;
    template <typename Figure> double SumLatestBars(Figure figure) const;
    void InvalidateIndex() { indexedSize = kNoIndex; }

    struct CodeHash {
        size_t operator()(const String& code) const { return std::hash<std::string_view>{}(code); }
    };

    static constexpr size_t kNoIndex = static_cast<size_t>(-1);
    // The codes of the list as of the last Add or RemoveDuplicates.
    std::unordered_set<String, CodeHash> codeIndex;
    size_t indexedSize = kNoIndex;
};
