// The brand list: its duplicate-free editing, the text file of codes that
// bookmarks are stored in, and the advance-decline statistics over the pool.
#include "core/BrandList.h"

#include "core/PrivateBrand.h"
#include "core/StockPool.h"
#include "core/TextUtil.h"
#include "engine/ExprTokenizer.h"
#include "platform/fs.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace {

// The piece size of the list file's reader: one line, or a long line's part.
constexpr size_t kLinePiece = 254;
// The share of brands with data that must have their latest bar on the newest date before any
// statistic is counted.
constexpr double kMinCoverage = 0.95;
// The characters of a line's leading run that the numeric reading counts.
const char kNumberLead[] = ".0123456789 ";

bool IsUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// A code read from one line of a list file, or false for a skipped line.
bool ReadListLine(std::string_view line, String& code) {
    // The letter-ended test uses the trimmed text, while the numeric path below reads the
    // untrimmed line.
    const String trimmed = TrimRightCopy(TrimLeftCopy(line));
    // Codes that end in a letter are codes too, and their digits alone would
    // name another brand.
    if (!trimmed.empty() && IsUpperLetter(trimmed.back()) && IsStockCode(trimmed)) {
        code = trimmed;
        return true;
    }
    const size_t run = line.find_first_not_of(kNumberLead);
    // The leading run must be longer than three characters: "  7203" counts 6 and is read, while
    // "12" counts 2 and is skipped.
    if ((run == std::string_view::npos ? line.size() : run) <= 3) return false;
    code = IntToString(LeadingInt(line));
    return true;
}

// A statistic written as a bare name, without an argument list.
bool IsBareName(std::string_view text) {
    // "Volume" passes; "Up(5)" and "5Up" fail.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

} // namespace

// The code index is valid only while indexedSize matches the size; a change made through the base
// vector makes them differ, and the index is rebuilt, dropping duplicates, before the lookup.
bool CBrandList::Add(const String& code) {
    const size_t held = size();
    if (indexedSize != held) RemoveDuplicates();
    if (codeIndex.insert(code).second) {
        Base::emplace_back(code);
        indexedSize = size();
    }
    return size() != held;
}

bool CBrandList::Append(const CBrandList& other) {
    const size_t held = size();
    // The appended brands go in first and duplicates go after, so each code keeps its first
    // position.
    insert(end(), other.begin(), other.end());
    RemoveDuplicates();
    return size() != held;
}

void CBrandList::Remove(const CBrandList& other) {
    std::unordered_set<String, CodeHash> removed;
    for (const CBrand& brand : other)
        removed.insert(brand.Code());
    std::erase_if(*this, [&](const CBrand& brand) { return removed.count(brand.Code()) > 0; });
    // The erase leaves the index stale, so the next Add rebuilds it.
    InvalidateIndex();
}

void CBrandList::RemoveDuplicates() {
    codeIndex.clear();
    // Each code's first occurrence stays and order is kept.
    std::erase_if(*this,
                  [&](const CBrand& brand) { return !codeIndex.insert(brand.Code()).second; });
    indexedSize = size();
}

bool CBrandList::Load(const String& file) {
    // The list is emptied first, so a failed read leaves an empty list with the old path.
    clear();
    InvalidateIndex();
    std::string data;
    if (!platform::fs::ReadRegularFile(file, data)) return false;
    std::string_view rest = data;
    String code;
    while (!rest.empty()) {
        // A piece runs up to and including the next newline, or to the end when none is left, and
        // is capped at 254, so a 300-character line is read as pieces of 254 and 46.
        size_t length = std::min(rest.find('\n'), rest.size() - 1) + 1;
        length = std::min(length, kLinePiece);
        if (ReadListLine(rest.substr(0, length), code)) emplace_back(code);
        rest.remove_prefix(length);
    }
    // The path is set only after a successful read.
    path = file;
    RemoveDuplicates();
    return true;
}

// Every code, the last included, is followed by CRLF; duplicates are dropped from the list itself
// first.
std::string CBrandList::FileText() {
    RemoveDuplicates();
    std::string data;
    for (const CBrand& brand : *this) {
        data += brand.Code();
        data += "\r\n";
    }
    return data;
}

bool CBrandList::Save(const String& file) {
    // An empty file name reuses the list's path; when both are empty nothing is written, though
    // the duplicates have already been dropped.
    const String target = file.empty() ? path : file;
    const std::string data = FileText();
    if (target.empty() || !platform::fs::WriteFileAtomic(target, data)) return false;
    path = target;
    return true;
}

bool CBrandList::SaveNew(const String& file, platform::fs::AtomicWriter& held) {
    // The list's path is left unchanged, and the writer stays with the caller after the flush.
    return !file.empty() && held.Open(file, false) && held.Write(FileText()) && held.Flush();
}

bool CBrandList::Parse(const String& text) {
    clear();
    InvalidateIndex();
    if (text.empty()) return false;
    StringList pieces;
    // Pieces go in as they are, with no duplicate check; the index was invalidated above, so the
    // next Add rebuilds it.
    pieces.Split(text, ", ");
    for (const String& piece : pieces)
        emplace_back(piece);
    return !empty();
}

void CBrandList::LoadAllStocks() {
    StringList codes;
    // When the pool cannot give the codes, the list is left as it was.
    if (!CStockPool::GetInstance().GetCodes(codes, 1, 9999)) return;
    clear();
    reserve(codes.size());
    for (const String& code : codes)
        emplace_back(code);
    RemoveDuplicates();
}

bool CBrandList::RenameFile(const String& newPath) {
    // Renaming onto another list's file would lose that list.
    if (path.empty() || newPath.empty() || platform::fs::Exists(newPath)) return false;
    // The path moves only after the rename succeeds.
    if (!platform::fs::Rename(path, newPath)) return false;
    path = newPath;
    return true;
}

bool CBrandList::DeleteFile() {
    // The path is kept after the file is removed.
    return !path.empty() && platform::fs::Remove(path);
}

void CBrandList::Dump() const {
    // Numbering starts at 1, and each name is looked up in the pool.
    for (size_t i = 0; i < size(); ++i)
        std::printf("[%d]%s\n", static_cast<int>(i + 1), (*this)[i].GetName().c_str());
}

// For example 100 brands with data, 96 of them on the newest date, give 0.96; no brand with data
// gives -1.
double CBrandList::GetLatestDateCoverage() const {
    int withData = 0;
    int onNewest = 0;
    int newest = 0;
    for (const CBrand& brand : *this) {
        ChartPtr chart = brand.GetDailyChart(2);
        if (!chart || chart->empty()) continue;
        const int last = chart->back().date.ToInt();
        // The first brand with data sets the newest date, and any later date resets the count to
        // that one brand.
        if (withData++ == 0 || last > newest) {
            newest = last;
            onNewest = 1;
        } else if (last == newest) {
            ++onNewest;
        }
    }
    return withData == 0 ? -1 : static_cast<double>(onNewest) / withData;
}

bool CBrandList::HasCoverage() const {
    return GetLatestDateCoverage() >= kMinCoverage;
}

bool CBrandList::CountPairs(int n, int offset, UpDownCounts& counts) const {
    // The offset counts back from the latest bar; n changes need n + 1 closes, so n 5 at offset -2
    // asks for 8 bars.
    if (n < 1 || offset > 0 || !HasCoverage()) return false;
    const long long bars = static_cast<long long>(n) - offset + 1;
    const int request = bars > INT_MAX ? INT_MAX : static_cast<int>(bars);
    counts = UpDownCounts{};
    for (const CBrand& brand : *this) {
        ChartPtr chart = brand.GetDailyChart(request);
        if (!chart) continue;
        const long long top = static_cast<long long>(chart->size()) - 1 + offset;
        // The bottom stays at 1 or more so that i - 1 is a valid bar; a short chart gives fewer
        // pairs, and a top below 1 gives none.
        const long long bottom = std::max(top - n + 1, 1LL);
        for (long long i = top; i >= bottom; --i) {
            const double d = (*chart)[i].close - (*chart)[i - 1].close;
            if (d > 0)
                ++counts.rising;
            else if (d < 0)
                ++counts.falling;
            else
                ++counts.unchanged; // a NaN lands here too
        }
    }
    return true;
}

double CBrandList::CountUpDown(int n, int offset, int* rising, int* falling, int* unchanged) const {
    UpDownCounts counts;
    if (!CountPairs(n, offset, counts)) return 0;
    if (rising) *rising = counts.rising;
    if (falling) *falling = counts.falling;
    if (unchanged) *unchanged = counts.unchanged;
    // 30 rising against 20 falling gives 150; no falling brands gives 0.
    return counts.falling > 0 ? static_cast<double>(counts.rising) / counts.falling * 100 : 0;
}

template <typename Figure> double CBrandList::SumLatestBars(Figure figure) const {
    // The coverage test is for the whole list, but the sum also takes brands whose latest bar is
    // older than the newest date.
    if (!HasCoverage()) return 0;
    double total = 0;
    for (const CBrand& brand : *this) {
        ChartPtr chart = brand.GetDailyChart(2);
        if (chart && !chart->empty()) total += figure(chart->back());
    }
    return total;
}

double CBrandList::GetTotalVolume() const {
    return SumLatestBars([](const CDayRecord& bar) { return bar.volume; });
}

double CBrandList::GetTotalTurnover() const {
    return SumLatestBars(
        [](const CDayRecord& bar) { return (bar.high + bar.low) * 0.5 * bar.volume; });
}

CVariant CBrandList::GetStatistic(const String& text) const {
    String name;
    int n = 0;
    // Text that is not read as a call spec may still be a bare statistic name, with n left at 0.
    if (!ParseCallSpec(text.c_str(), name, &n)) {
        // The group views' column specs also name statistics without "()".
        name = TrimRightCopy(TrimLeftCopy(text));
        if (!IsBareName(name)) return CVariant();
    }
    // Counts every brand in the list, with or without data.
    if (name == "All") return CVariant(static_cast<int>(size()));
    if (name == "Volume") return CVariant(GetTotalVolume());
    if (name == "Turnover") return CVariant(GetTotalTurnover());
    UpDownCounts counts;
    if (name == "UpdownRatio") {
        // Twenty-five days by default; no falling brand gives null here, where CountUpDown gives
        // 0.
        if (!CountPairs(n == 0 ? 25 : n, 0, counts) || counts.falling == 0) return CVariant();
        return CVariant(static_cast<double>(counts.rising) / counts.falling * 100);
    }
    if (name == "Up" || name == "Down") {
        // One day by default.
        if (!CountPairs(n == 0 ? 1 : n, 0, counts)) return CVariant();
        return CVariant(name == "Up" ? counts.rising : counts.falling);
    }
    return CVariant();
}
