// The stock pool: each record, split list and series is read once from the
// database or the data folder and then served from memory.
#include "core/StockPool.h"

#include "core/ChartLoader.h"
#include "core/FilePath.h"
#include "core/PrivateBrand.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"
#include "core/TextUtil.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <vector>

namespace {

constexpr int kLastDate = 99991231;

// Bars read past a cut-off date that is before a file's end: about a year of
// training steps served before the file is read again.
constexpr int kBarsAhead = 250;

// Records read one by one before a pass is taken to touch many brands and
// the whole table is read: one query for every record costs about as much as
// a few hundred single ones.
constexpr int kBrandMissesBeforeTable = 64;

// Requests come from keyword arguments and multiplications; anything below 0
// reads like 0 (all bars) and anything beyond an int saturates.
int NormalizeCount(long long count) {
    if (count <= 0) return 0;
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

String QuickFilePath(const String& folder, const char* name) {
    return CFilePath(folder, name, "dat").GetFullPath();
}

// Splits first, so that a no-trade bar on a split's own date takes the
// adjusted close of the bar before it.
void PrepareDaily(CChart& chart, const CDivide* splits) {
    if (splits) splits->AdjustChart(chart, false);
    chart.FillZeroBars();
    chart.shrink_to_fit();
}

// Business days counted by stepping from the quick file's BeginDate to the
// first business day on or after its EndDate; 1 for a header without a span.
int QuickDayCount(const CDate& begin, const CDate& end) {
    if (begin.IsEmpty() || end.IsEmpty() || begin.ToInt() >= end.ToInt()) return 1;
    // CountBusinessDays counts (begin, end]; a closed EndDate costs one more step.
    return 1 + end.CountBusinessDays(begin) + (end.IsBusinessDay() ? 0 : 1);
}

// Whether `needle` occurs in `text` starting on a character boundary, so a
// trail byte that looks like the needle's first byte never starts a match.
bool ContainsText(const String& text, const String& needle) {
    if (needle.empty()) return true;
    const size_t n = needle.size();
    for (size_t i = 0; i + n <= text.size();) {
        if (text.compare(i, n, needle) == 0) return true;
        i += platform::text::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return false;
}

bool IsDigitsOnly(const String& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

CStockPool::CStockPool() : database(CRanzel3::GetInstance()) {}

CStockPool::CStockPool(CRanzel3& database) : database(database) {}

CStockPool::~CStockPool() {
    ClearAll();
}

CStockPool& CStockPool::GetInstance() {
    static CStockPool instance;
    return instance;
}

bool CStockPool::EnsureBrand(const String& code) {
    if (brands.count(code)) return true;
    // A pass over many brands reads the table once instead of once per brand.
    if (!allBrandsLoaded && ++brandMisses == kBrandMissesBeforeTable) {
        PrefetchBrands();
        if (brands.count(code)) return true;
    }
    CBrandRecord record;
    // Nothing is cached on failure, so an unknown brand is asked for again.
    if (!database.GetBrand(code, record)) return false;
    brands[code] = record;
    return true;
}

void CStockPool::PrefetchBrands() {
    std::vector<CBrandRecord> records;
    if (!database.GetAllBrands(records)) return;
    for (CBrandRecord& record : records) {
        // As a read of the one brand gives it: the name without leading blanks.
        record.name = TrimLeftCopy(record.name);
        brands.try_emplace(record.code, std::move(record));
    }
}

const CBrandRecord* CStockPool::GetBrandRecord(const String& code) {
    if (!EnsureBrand(code)) return nullptr;
    return &brands.find(code)->second;
}

bool CStockPool::EnsureDivide(const String& code) {
    if (divides.count(code)) return true;
    std::vector<CDivideRow> rows;
    if (!database.GetDivides(code, rows)) return false;
    CDivide& list = divides[code];
    for (const CDivideRow& row : rows)
        list.push_back({row.date, row.ratio});
    return true;
}

const CDivide* CStockPool::GetDivide(const String& code) {
    if (!EnsureDivide(code)) return nullptr;
    return &divides.find(code)->second;
}

template <typename Series>
std::shared_ptr<const Series>
CStockPool::CutSeries(const std::shared_ptr<const Series>& whole) const {
    // Every date, not only the last: a series out of date order may end with
    // an early one after later ones.
    const int last = cutOffDate.ToInt();
    if (std::none_of(whole->begin(), whole->end(),
                     [last](const auto& item) { return item.date.ToInt() > last; }))
        return whole;
    auto cut = std::make_shared<Series>(*whole);
    CDate dayAfter = cutOffDate;
    cut->RemoveRange(dayAfter.NextDay(), CDate(kLastDate));
    cut->shrink_to_fit();
    return cut;
}

ChartPtr CStockPool::CutDaily(ChartEntry& entry) const {
    if (!entry.inDateOrder) return CutSeries<CChart>(entry.daily);
    const CChart& whole = *entry.daily;
    if (whole.empty() || whole.GetLastDate().ToInt() <= cutOffDate.ToInt()) {
        entry.spareCut.reset();
        return entry.daily;
    }
    const int last = cutOffDate.ToInt();
    const auto end =
        std::upper_bound(whole.begin(), whole.end(), last,
                         [](int date, const CDayRecord& bar) { return date < bar.date.ToInt(); });
    // A training step moves the date by a day: the copy cut at the previous
    // date changes by a bar or two instead of copying every bar again.
    std::shared_ptr<CChart> cut = std::move(entry.spareCut);
    if (cut && cut.use_count() == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        cut = std::make_shared<CChart>();
        cut->reserve(whole.size());
    }
    const auto kept =
        std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(cut->size()), end - whole.begin());
    cut->erase(cut->begin() + kept, cut->end());
    cut->insert(cut->end(), whole.begin() + kept, end);
    entry.spareCut = cut;
    return cut;
}

void CStockPool::SetDaily(ChartEntry& entry, ChartPtr daily) {
    entry.inDateOrder = std::is_sorted(daily->begin(), daily->end(),
                                       [](const CDayRecord& a, const CDayRecord& b) {
                                           return a.date.ToInt() < b.date.ToInt();
                                       }) &&
                        (daily->empty() || daily->GetLastDate().ToInt() <= kLastDate);
    entry.daily = std::move(daily);
}

std::shared_ptr<CChart> CStockPool::ReadPriceFile(const String& code, int count) {
    auto chart = std::make_shared<CChart>();
    if (LoadLastPriceBars(priceFolder, code, count, *chart) < 0) return nullptr;
    PrepareDaily(*chart, GetDivide(code));
    return chart;
}

bool CStockPool::LoadPriceFile(const String& code, int count, bool uncut, bool tryLast,
                               ChartEntry& entry) {
    std::shared_ptr<CChart> chart;
    int countRead = count;
    PriceFileSpan span;
    if (HasCutOff()) {
        // A cut-off date needs the whole file only when the file goes past it;
        // the last `count` records tell, since the cut-off date is usually
        // after every bar.
        countRead = 0;
        String path;
        const int64_t size = tryLast && count > 0 && PriceFilePath(priceFolder, code, path)
                                 ? platform::fs::FileSize(path)
                                 : -1;
        if (size % kPriceRecordSize == 0 && size / kPriceRecordSize > count) {
            chart = ReadPriceFile(code, count);
            // Every bar, not only the last: a file out of date order may end
            // with an early bar after later ones.
            const bool whole =
                chart && static_cast<int>(chart->size()) >= count &&
                std::all_of(chart->begin(), chart->end(), [this](const CDayRecord& bar) {
                    return bar.date.ToInt() <= cutOffDate.ToInt();
                });
            if (whole)
                countRead = count;
            else
                chart.reset();
        }
        // A file that goes past it: the bars up to it, found by their dates,
        // and a few after it for the next steps.
        if (!chart && !uncut) {
            auto part = std::make_shared<CChart>();
            const int read = LoadPriceFileUpTo(priceFolder, code, cutOffDate.ToInt(), count,
                                               kBarsAhead, *part, span);
            if (read < 0) return false;
            if (read == 0) {
                PrepareDaily(*part, GetDivide(code));
                countRead = span.fromStart ? 0 : static_cast<int>(part->size());
                chart = std::move(part);
            }
        }
    }
    if (!chart) chart = ReadPriceFile(code, countRead);
    if (!chart) return false;
    entry = ChartEntry{};
    entry.count = countRead;
    entry.nextDate = span.nextDate;
    SetDaily(entry, chart);
    if (HasCutOff()) entry.cutDaily = CutDaily(entry);
    return true;
}

bool CStockPool::Reaches(const ChartEntry& entry, bool uncut) const {
    return entry.nextDate == 0 || (HasCutOff() && !uncut && cutOffDate.ToInt() < entry.nextDate);
}

CStockPool::ChartEntry* CStockPool::EnsureChart(const String& code, int count, bool uncut) {
    count = NormalizeCount(count);
    bool tryLast = true;
    auto it = charts.find(code);
    if (it != charts.end() && Reaches(it->second, uncut)) {
        ChartEntry& entry = it->second;
        if (!HasCutOff()) {
            if (entry.count == 0 || (count > 0 && entry.count >= count)) return &entry;
        } else {
            if (!entry.cutDaily) entry.cutDaily = CutDaily(entry);
            if (entry.count == 0 ||
                (count > 0 && static_cast<int>(entry.cutDaily->size()) >= count))
                return &entry;
            // Cached bars past the cut-off date say the file goes past it
            // too: its last bars are not worth trying.
            tryLast = entry.cutDaily == entry.daily;
        }
    } else if (it != charts.end()) {
        tryLast = false;
    }
    // A failed read keeps whatever entry there was.
    ChartEntry loaded;
    if (!LoadPriceFile(code, count, uncut, tryLast, loaded)) return nullptr;
    ChartEntry& entry = charts[code];
    entry = std::move(loaded);
    return &entry;
}

ChartPtr CStockPool::GetDailyChart(const String& code, int count, bool uncut) {
    ChartEntry* entry = EnsureChart(code, count, uncut);
    if (!entry) return nullptr;
    return HasCutOff() && !uncut ? entry->cutDaily : entry->daily;
}

template <typename Derived>
std::shared_ptr<const Derived>
CStockPool::GetDerivedChart(const String& code, long long bars,
                            std::shared_ptr<const Derived> ChartEntry::*whole,
                            std::shared_ptr<const Derived> ChartEntry::*cut,
                            std::unique_ptr<Derived> (CChart::*make)() const) {
    ChartEntry* entry = EnsureChart(code, NormalizeCount(bars));
    if (!entry) return nullptr;
    auto wholeSeries = [&]() {
        if (!(entry->*whole)) entry->*whole = ((*entry->daily).*make)();
        return entry->*whole;
    };
    if (!HasCutOff()) return wholeSeries();
    if (!(entry->*cut)) {
        // Nothing cut: the derived series is the whole one too.
        if (entry->cutDaily == entry->daily)
            entry->*cut = wholeSeries();
        else
            entry->*cut = ((*entry->cutDaily).*make)();
    }
    return entry->*cut;
}

WeekChartPtr CStockPool::GetWeeklyChart(const String& code, int weeks) {
    return GetDerivedChart<CWeekChart>(code, 5LL * NormalizeCount(weeks), &ChartEntry::weekly,
                                       &ChartEntry::cutWeekly, &CChart::MakeWeekly);
}

MonthChartPtr CStockPool::GetMonthlyChart(const String& code, int months) {
    return GetDerivedChart<CMonthChart>(code, 22LL * NormalizeCount(months), &ChartEntry::monthly,
                                        &ChartEntry::cutMonthly, &CChart::MakeMonthly);
}

CStockPool::MarginEntry* CStockPool::EnsureMargin(const String& code, int count) {
    count = NormalizeCount(count);
    auto it = margins.find(code);
    if (it != margins.end()) {
        MarginEntry& entry = it->second;
        if (entry.count == 0 || (count > 0 && entry.count >= count)) {
            if (HasCutOff() && !entry.cut) entry.cut = CutSeries<CMargin>(entry.series);
            return &entry;
        }
    }
    // Pseudo-brands have no margin files.
    if (IsPrivateCode(code)) return nullptr;
    auto series = std::make_shared<CMargin>();
    if (!series->Load(std::make_unique<CMarginLoaderFile>(marginFolder, code, count)))
        return nullptr;
    if (const CDivide* splits = GetDivide(code)) splits->AdjustMargin(*series, false);
    series->shrink_to_fit();
    MarginEntry& entry = margins[code];
    entry = MarginEntry{count, series, nullptr};
    if (HasCutOff()) entry.cut = CutSeries<CMargin>(entry.series);
    return &entry;
}

MarginPtr CStockPool::GetMargin(const String& code, int count) {
    MarginEntry* entry = EnsureMargin(code, count);
    if (!entry) return nullptr;
    return HasCutOff() ? entry->cut : entry->series;
}

bool CStockPool::GetCodes(StringList& codes, int from, int to) {
    if (!LoadAllBrands()) return false;
    codes.clear();
    for (const auto& [code, record] : brands) {
        const int number = LeadingInt(code);
        if (number >= from && number <= to) codes.push_back(code);
    }
    return true;
}

bool CStockPool::Search(StringList& codes, const String& text) {
    if (!LoadAllBrands()) return false;
    codes.clear();
    const bool byCode = IsDigitsOnly(text);
    for (const auto& [code, record] : brands) {
        if (byCode ? code.starts_with(text) : ContainsText(record.name, text))
            codes.push_back(code);
    }
    return true;
}

bool CStockPool::HasQuickFile() const {
    return platform::fs::Exists(QuickFilePath(priceFolder, "quick2"));
}

bool CStockPool::LoadAllBrands() {
    if (allBrandsLoaded) return true;
    std::vector<CBrandRecord> records;
    if (!database.GetAllBrands(records)) return false;
    // Assigned in place, so records handed out before stay valid.
    for (const CBrandRecord& record : records)
        brands[record.code] = record;
    allBrandsLoaded = true;
    return true;
}

bool CStockPool::LoadAllDivides() {
    if (allDividesLoaded) return true;
    std::vector<CDivideRow> rows;
    if (!database.GetAllDivides(rows)) return false;
    std::map<String, CDivide> read;
    for (const CDivideRow& row : rows)
        read[row.code].push_back({row.date, row.ratio});
    // Lists are replaced in place, so lists handed out before stay valid; a
    // cached brand that has no rows now has no splits.
    for (auto& [code, list] : divides) {
        auto found = read.find(code);
        if (found == read.end())
            list.clear();
        else
            list = std::move(found->second);
    }
    for (auto& [code, list] : read)
        divides.try_emplace(code, std::move(list));
    allDividesLoaded = true;
    return true;
}

bool CStockPool::LoadQuickFile() {
    ClearCharts();
    const String path = QuickFilePath(priceFolder, "quick2");
    std::map<String, std::unique_ptr<CChart>> loaded;
    if (CQuickDB2::Load(path, loaded) < 0) return false;
    CDate begin;
    CDate end;
    if (!CQuickDB2::ReadHeader(path, &begin, &end)) return false;
    const int days = QuickDayCount(begin, end);
    if (!LoadAllDivides()) return false;
    for (auto& [code, chart] : loaded) {
        // Just read whole, the split table's lack of rows for a brand says it
        // has no splits: its empty list is cached, so a later read of its
        // price file does not ask the database for it again.
        PrepareDaily(*chart, &divides[code]);
        ChartEntry& entry = charts[code];
        entry.count = days;
        SetDaily(entry, std::move(chart));
    }
    return true;
}

bool CStockPool::LoadQuickMarginFile() {
    ClearMargins();
    const String path = QuickFilePath(marginFolder, "quickmg2");
    std::map<String, std::unique_ptr<CMargin>> loaded;
    if (CQuickMarginDB2::Load(path, loaded) < 0) return false;
    if (!CQuickMarginDB2::ReadHeader(path)) return false;
    // The split table is not read here: the price quick file comes first.
    for (auto& [code, series] : loaded) {
        auto splits = divides.find(code);
        if (splits != divides.end()) splits->second.AdjustMargin(*series, false);
        series->shrink_to_fit();
        MarginEntry& entry = margins[code];
        entry.count = static_cast<int>(series->size());
        entry.series = std::move(series);
    }
    return true;
}

void CStockPool::SetCutOffDate(const CDate& date) {
    cutOffDate = date;
    // Bars read up to an earlier date cannot tell what the new one shows.
    std::erase_if(charts, [this](const auto& item) { return !Reaches(item.second, false); });
    DropCutCharts();
    DropCutMargins();
}

void CStockPool::DropCutCharts() {
    for (auto& [code, entry] : charts) {
        // Nobody asked for the brand's cut at the date left: no view shows
        // it, and its spare copy goes with the cut.
        const bool shown = entry.cutDaily != nullptr;
        entry.cutDaily.reset();
        // A date that cuts nothing of the series needs no spare copy either.
        if (!shown || !HasCutOff() || entry.daily->empty() ||
            entry.daily->GetLastDate().ToInt() <= cutOffDate.ToInt())
            entry.spareCut.reset();
        entry.cutWeekly.reset();
        entry.cutMonthly.reset();
    }
}

void CStockPool::DropCutMargins() {
    for (auto& [code, entry] : margins)
        entry.cut.reset();
}

void CStockPool::ClearBrand(const String& code) {
    if (!code.empty()) {
        brands.erase(code);
        return;
    }
    brands.clear();
    allBrandsLoaded = false;
    brandMisses = 0;
}

void CStockPool::ClearDivide(const String& code) {
    if (!code.empty()) {
        divides.erase(code);
        return;
    }
    divides.clear();
    allDividesLoaded = false;
}

void CStockPool::ClearChart(const String& code) {
    charts.erase(code);
}

void CStockPool::ClearCharts() {
    charts.clear();
}

void CStockPool::ClearCurrencyCharts() {
    std::erase_if(charts, [](const auto& item) { return IsCurrencyCode(item.first); });
}

void CStockPool::ClearMargin(const String& code) {
    margins.erase(code);
}

void CStockPool::ClearMargins() {
    margins.clear();
}

void CStockPool::ClearAll() {
    ClearBrand("");
    ClearDivide("");
    ClearCharts();
    ClearMargins();
}
