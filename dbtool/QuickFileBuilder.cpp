// The shared steps of the two quick-file builders, made once for the price
// builder and once for the margin builder.
#include "QuickFileBuilder.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

#include "core/OrderedJobs.h"
#include "dbtool/DatedSeries.h"
#include "QuickDBCreator2.h"
#include "QuickMarginDBCreator2.h"
#include "StatusTexts.h"
#include "core/BrandCode.h"
#include "core/PrivateBrand.h"
#include "platform/fs.h"

namespace {

constexpr int kCreateMode = 0;
constexpr int kAddMode = 1;
// Records read beyond the business days since the file's end, in add mode.
constexpr int kAddModeBaseRecords = 5;
// Codes named in the short-brand question before the count.
constexpr size_t kListedShortBrands = 21;
// Threads that read the brands' files: one per 256 brands, at most four.
constexpr size_t kBrandsPerThread = 256;
constexpr size_t kMaxLoadThreads = 4;

} // namespace

String FragmentedSeriesText(const String& code, const CDate& missing) {
    return FormatText(
        "銘柄コード %s のデータは断片化しています\n\n少なくとも %s のデータが抜けています",
        code.c_str(), missing.Format(3).c_str());
}

template <class Kind> void CQuickFileBuilder<Kind>::RunCreate(const CBrandList& brands) {
    if (&brands != &m_brands) m_brands = brands;
    String error;
    if (m_host.RunWorker(Kind::kCreateTitle, *this, kCreateMode, IEditorHost::WorkerDialog::Mini,
                         &error) != platform::ui::kAnswerOk) {
        m_host.Message(error, Kind::kCreateTitle, platform::ui::kButtonsOk, false);
        return;
    }
    WriteCreate();
}

template <class Kind> void CQuickFileBuilder<Kind>::RunAdd() {
    m_series.clear();
    m_shortBrands.clear();
    String error;
    if (m_host.RunWorker(Kind::kAddTitle, *this, kAddMode, IEditorHost::WorkerDialog::Mini,
                         &error) != platform::ui::kAnswerOk) {
        m_host.Message(error, Kind::kAddTitle, platform::ui::kButtonsOk, false);
        return;
    }
    WriteAdd();
}

template <class Kind> void CQuickFileBuilder<Kind>::Run(CWorkerProgress* progress, int mode) {
    if (!progress) return;
    if (mode == kCreateMode) LoadForCreate(*progress);
    if (mode == kAddMode) LoadForAdd(*progress);
}

template <class Kind>
int CQuickFileBuilder<Kind>::AddModeRecordCount(CDate end, const CDate& today) {
    int count = kAddModeBaseRecords;
    // An empty date would never move.
    if (end.IsEmpty()) return count;
    while (end.ToInt() < today.ToInt()) {
        end.NextBusinessDay();
        if (end.IsEmpty()) break;
        ++count;
    }
    return count;
}

template <class Kind> String CQuickFileBuilder<Kind>::ShortBrandQuestion(const StringList& codes) {
    String text = "銘柄コード";
    for (size_t i = 0; i < codes.size(); ++i) {
        text += FormatText(" %s", codes[i].c_str());
        if (i + 1 == kListedShortBrands) {
            text += FormatText("...他計%d個", static_cast<int>(codes.size()));
            break;
        }
    }
    return text + "の銘柄がデータ不足のためクイックDBに追加できませんがよろしいですか？";
}

template <class Kind> void CQuickFileBuilder<Kind>::LoadForCreate(CWorkerProgress& progress) {
    m_series.clear();
    m_shortBrands.clear();
    m_recordCount = Kind::kCreateRecords;
    m_latestEnd.Clear();
    progress.total = static_cast<int>(m_brands.size());
    std::vector<String> codes;
    for (const CBrand& brand : m_brands) {
        // Indexes, futures and exchange rates have no place in a quick file.
        if (!IsPrivateCode(brand.Code())) codes.push_back(brand.Code());
    }
    if (!LoadBrands(codes, false, progress)) return;
    progress.current = progress.total.load();
    CollectShortBrands();
}

template <class Kind> void CQuickFileBuilder<Kind>::LoadForAdd(CWorkerProgress& progress) {
    m_series.clear();
    m_shortBrands.clear();
    m_latestEnd.Clear();
    CDate fileEnd;
    std::set<String> codes;
    if (!Kind::ReadHeader(QuickFilePath(), fileEnd, codes)) {
        progress.SetError("クイックDBを読み出せませんでした");
        return;
    }
    m_recordCount = AddModeRecordCount(fileEnd, CDate::Today());
    progress.total = static_cast<int>(codes.size());
    if (!LoadBrands(std::vector<String>(codes.begin(), codes.end()), true, progress)) return;
    if (fileEnd.ToInt() >= m_latestEnd.ToInt()) {
        progress.SetError("クイックDBにデータ追加の必要はありません");
        return;
    }
    CollectShortBrands();
}

template <class Kind>
bool CQuickFileBuilder<Kind>::LoadBrands(const std::vector<String>& codes, bool addMode,
                                         CWorkerProgress& progress) {
    // The files are read in a few parts side by side, each series sized here
    // first (so its memory is this thread's); each part is checked in list
    // order once it and those before it are read, as one reader's checks would
    // go, and no part starts after a failure. A warm load is bound by memory, not by
    // the disk, so a few threads share it well.
    std::vector<BrandRead> reads(codes.size());
    // A code listed twice is read once: two threads must not fill one series.
    std::map<String, size_t> firstOf;
    for (size_t i = 0; i < codes.size(); ++i) {
        reads[i].origin = firstOf.try_emplace(codes[i], i).first->second;
        if (reads[i].origin != i) continue;
        reads[i].series = &m_series[codes[i]];
        reads[i].series->clear();
        reads[i].series->reserve(m_recordCount);
    }
    const size_t parts = std::clamp<size_t>(codes.size() / kBrandsPerThread, 1, kMaxLoadThreads);
    const auto first = [&](size_t part) { return codes.size() * part / parts; };
    std::atomic<int> read = 0;
    int gaps = 0;
    bool loaded = true;
    RunInOrder(
        parts, parts,
        [&](size_t part) {
            for (size_t i = first(part); i < first(part + 1); ++i) {
                if (reads[i].origin == i) ReadBrand(codes[i], reads[i]);
                progress.current = ++read;
            }
        },
        [&](size_t part) {
            for (size_t i = first(part); i < first(part + 1); ++i) {
                const String& code = codes[i];
                const BrandRead& brand = reads[reads[i].origin];
                if (brand.unreadable) {
                    progress.SetError(
                        FormatText("銘柄コード %s のデータを読み出せませんでした", code.c_str()));
                    return loaded = false;
                }
                if (brand.gap && ++gaps > m_tolerance) {
                    progress.SetError(addMode ? Kind::AddModeGapText(code, brand.missing)
                                              : FragmentedSeriesText(code, brand.missing));
                    return loaded = false;
                }
                const Series& series = *brand.series;
                if (!series.empty() && series.GetLastDate().ToInt() > m_latestEnd.ToInt())
                    m_latestEnd = series.GetLastDate();
                progress.SetStatus(BrandLoadedText(code));
            }
            return true;
        });
    return loaded;
}

template <class Kind>
void CQuickFileBuilder<Kind>::ReadBrand(const String& code, BrandRead& brand) const {
    Series& series = *brand.series;
    // A code that may not name a file reads nothing: an empty series, so a
    // short brand.
    if (IsSafeFileCode(code) && LoadTail(code, series) < 0) {
        // Only a missing file is an empty series; one that exists but cannot
        // be read must not pass for a brand without data.
        String path;
        brand.unreadable = Kind::FilePath(Folder(), code, path) && !platform::fs::IsMissing(path);
        series.clear();
    }
    // Sought while the bars are still in the cache.
    brand.gap = series.FindGap(&brand.missing);
}

template <class Kind>
int CQuickFileBuilder<Kind>::LoadTail(const String& code, Series& series) const {
    const int result = Kind::Load(Folder(), code, m_recordCount, series);
    if (result < 0 || HoldsOnePerDate(series)) return result;
    // A file that holds a date twice is read whole, so its tail is still the
    // last days or weeks, each once. The loader appends and drops zero bars
    // only at the series' start, so the tail read first must go.
    series.clear();
    const int whole = Kind::Load(Folder(), code, 0, series);
    if (whole < 0) return whole;
    KeepLastOfEachDate(series);
    const size_t keep = static_cast<size_t>(m_recordCount);
    if (series.size() > keep) series.erase(series.begin(), series.end() - keep);
    return whole;
}

template <class Kind> void CQuickFileBuilder<Kind>::CollectShortBrands() {
    // The map is ordered by code, so the list is too.
    for (const auto& [code, series] : m_series) {
        const int last = series.empty() ? 0 : series.GetLastDate().ToInt();
        if (last < m_latestEnd.ToInt()) m_shortBrands.push_back(code);
    }
}

template <class Kind> bool CQuickFileBuilder<Kind>::DropShortBrands(const String& caption) {
    if (m_shortBrands.empty()) return true;
    if (m_host.Message(ShortBrandQuestion(m_shortBrands), caption, platform::ui::kButtonsYesNo,
                       false) != platform::ui::kAnswerYes)
        return false;
    for (const String& code : m_shortBrands)
        m_series.erase(code);
    return true;
}

template <class Kind> void CQuickFileBuilder<Kind>::WriteCreate() {
    if (!DropShortBrands(Kind::kCreateTitle)) return;
    const int result = Kind::Create(QuickFilePath(), m_series);
    m_host.Message(result < 0 ? FormatText("クイックDBを作成できませんでした(%d)", result)
                              : String("クイックDBを作成しました"),
                   Kind::kCreateTitle, platform::ui::kButtonsOk, false);
}

template <class Kind> void CQuickFileBuilder<Kind>::WriteAdd() {
    if (!DropShortBrands(Kind::kAddTitle)) return;
    const int result = Kind::Append(QuickFilePath(), m_series);
    m_host.Message(result < 0 ? FormatText("クイックDBにデータ追加できませんでした(%d)", result)
                              : String("クイックDBにデータ追加しました"),
                   Kind::kAddTitle, platform::ui::kButtonsOk, false);
}

template class CQuickFileBuilder<PriceQuickFile>;
template class CQuickFileBuilder<MarginQuickFile>;
