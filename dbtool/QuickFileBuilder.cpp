// The shared steps of the two quick-file builders, made once for the price
// builder and once for the margin builder.
#include "QuickFileBuilder.h"

#include <set>

#include "QuickDBCreator2.h"
#include "QuickMarginDBCreator2.h"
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
    int gaps = 0;
    for (size_t i = 0; i < m_brands.size(); ++i) {
        const String& code = m_brands[i].Code();
        // Indexes, futures and exchange rates have no place in a quick file.
        if (IsPrivateCode(code)) continue;
        if (!LoadBrand(code, false, gaps, progress)) return;
        progress.current = static_cast<int>(i + 1);
    }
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
    int gaps = 0;
    int handled = 0;
    for (const String& code : codes) {
        if (!LoadBrand(code, true, gaps, progress)) return;
        progress.current = ++handled;
    }
    if (fileEnd.ToInt() >= m_latestEnd.ToInt()) {
        progress.SetError("クイックDBにデータ追加の必要はありません");
        return;
    }
    CollectShortBrands();
}

template <class Kind>
bool CQuickFileBuilder<Kind>::LoadBrand(const String& code, bool addMode, int& gaps,
                                        CWorkerProgress& progress) {
    Series& series = m_series[code];
    series.clear();
    // A code that may not name a file reads nothing: an empty series, so a
    // short brand.
    if (IsSafeFileCode(code) && Kind::Load(Folder(), code, m_recordCount, series) < 0) {
        // Only a missing file is an empty series; one that exists but cannot
        // be read must not pass for a brand without data.
        String path;
        if (Kind::FilePath(Folder(), code, path) && !platform::fs::IsMissing(path)) {
            progress.SetError(
                FormatText("銘柄コード %s のデータを読み出せませんでした", code.c_str()));
            return false;
        }
        series.clear();
    }
    CDate missing;
    if (series.FindGap(&missing) && ++gaps > m_tolerance) {
        progress.SetError(addMode ? Kind::AddModeGapText(code, missing)
                                  : FragmentedSeriesText(code, missing));
        return false;
    }
    if (!series.empty() && series.GetLastDate().ToInt() > m_latestEnd.ToInt())
        m_latestEnd = series.GetLastDate();
    progress.SetStatus(FormatText("銘柄コード %s のデータをロードしました", code.c_str()));
    return true;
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
