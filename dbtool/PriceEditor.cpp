// The price table editor: downloads merged into the per-brand price files
// (latest day or a period), deletion of records, and the hand-offs to the
// display dialog, the CSV transfer and the quick-file builder.
#include "PriceEditor.h"

#include <algorithm>
#include <memory>

#include "ChartSaverFile.h"
#include "CsvTransfer.h"
#include "dbtool/DatedSeries.h"
#include "DownloadSteps.h"
#include "StatusTexts.h"
#include "QuickDBCreator2.h"
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Divide.h"
#include "core/DivideLoaderDB2.h"
#include "webdata/WebMarket.h"

namespace {

// The dates of a series, sorted, for telling downloaded bars from fillers.
std::vector<int> DatesOf(const CChart& chart) {
    std::vector<int> dates;
    dates.reserve(chart.size());
    for (const CDayRecord& bar : chart)
        dates.push_back(bar.date.ToInt());
    std::sort(dates.begin(), dates.end());
    return dates;
}

} // namespace

CPriceEditor::CPriceEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market)
    : CBrandFileEditor(host, std::move(market), IEditorHost::TableKind::Price, "daily") {}

CPriceEditor::~CPriceEditor() = default;

void CPriceEditor::Download(const CDownloadPeriod& period, const CBrandList& brands) {
    TakeCommand(period, brands);
    RunDownload();
}

void CPriceEditor::Delete(const CDownloadPeriod& period, const CBrandList& brands) {
    TakeCommand(period, brands);
    String error;
    const int answer =
        GetHost().RunWorker("株価データの削除", *this, 1, IEditorHost::WorkerDialog::Mini, &error);
    GetHost().Message(answer == platform::ui::kAnswerOk ? String("削除を完了しました") : error,
                      "株価データの削除", platform::ui::kButtonsOk, false);
}

void CPriceEditor::Run(CWorkerProgress* progress, int mode) {
    if (mode == 0) {
        if (FileSafeCodes(m_brands).empty()) {
            progress->SetError("ダウンロード対象銘柄がひとつも存在しません");
            return;
        }
        if (m_period.latestDayOnly)
            DownloadLatestDay(*progress);
        else
            DownloadPeriod(*progress);
    } else if (mode == 1) {
        DeleteRecords(*progress);
    }
}

bool CPriceEditor::MergeIntoFile(CWorkerProgress& progress, const String& code, const CChart& bars,
                                 const CChart& fillers) {
    CChart stored;
    if (LoadWholePriceFile(GetDailyFolder(), code, stored) == BrandFileRead::Unreadable) {
        progress.SetError(ReadFailedText(code));
        return false;
    }
    MergeByDate(stored, bars);
    // A flat filler only stands in for a day the file lacks; a stored real
    // bar is never flattened.
    CChart missing;
    int index = 0;
    for (const CDayRecord& bar : fillers)
        if (!stored.FindIndex(bar.date.ToInt(), index, kFindExact)) missing.push_back(bar);
    if (!missing.empty()) stored.Merge(missing);
    if (!stored.Save(std::make_unique<CChartSaverFile>(GetDailyFolder(), code, false))) {
        progress.SetError(WriteFailedText());
        return false;
    }
    return true;
}

void CPriceEditor::DownloadLatestDay(CWorkerProgress& progress) {
    const StringList codes = FileSafeCodes(m_brands);
    const int count = static_cast<int>(codes.size());
    progress.total = count;
    int cursor = 0;
    while (!progress.IsCancelled()) {
        const int first = cursor;
        if (first < count) progress.BeginBrand(codes[first]);
        CWebPriceRecords records;
        const int result = GetMarket().GetLastPrices(cursor, codes, records);
        if (result < 0) {
            progress.SetError(DownloadFailedText(GetMarket().GetErrorText(result)));
            return;
        }
        cursor = std::clamp(cursor, first, count);
        // Only the codes of this batch were asked for; anything else the
        // answer holds is not taken.
        const auto asked = codes.begin() + first;
        const auto askedEnd = codes.begin() + cursor;
        for (const CWebPriceRecord& record : records) {
            if (std::find(asked, askedEnd, record.code) == askedEnd) continue;
            CChart bar;
            if (ConvertToChart({record}, bar, false) == 0) continue;
            if (!MergeIntoFile(progress, record.code, bar, CChart())) return;
        }
        progress.SetStatus(LatestPricesAddedText(cursor));
        progress.current = cursor;
        // A batch that handled nothing would be asked again for ever.
        if (cursor >= count || cursor == first) return;
    }
}

void CPriceEditor::DownloadPeriod(CWorkerProgress& progress) {
    const StringList codes = FileSafeCodes(m_brands);
    CPeriodWalk walk(progress, m_period, static_cast<int>(codes.size()));
    for (const String& code : codes) {
        CChart bars;
        bool adjusted = false;
        const int result = walk.WalkBrand(code, PricesReachedText, [&](int& cursor, int lastDate) {
            CWebPriceRecords records;
            adjusted = false;
            const int r = GetMarket().GetPrices(cursor, lastDate, code, records, adjusted);
            if (r < 0) return r;
            std::erase_if(records, [&](const CWebPriceRecord& record) {
                return !record.code.empty() && record.code != code;
            });
            ConvertToChart(records, bars, true);
            return r;
        });
        if (result == CPeriodWalk::kCancelled) return;
        if (result < 0) {
            progress.SetError(DownloadFailedText(GetMarket().GetErrorText(result)));
            return;
        }
        // A page that lists more than its window (or the same rows for every
        // window) gives a day more than once: one bar per day, the later kept.
        KeepLastOfEachDate(bars);
        if (!bars.empty()) {
            if (adjusted) {
                CDivide divide;
                divide.Load(std::make_unique<CDivideLoaderDB2>(GetDatabasePath(), code));
                divide.AdjustChart(bars, true);
            }
            const std::vector<int> downloaded = DatesOf(bars);
            CChart filled = bars;
            filled.FillMissingDays();
            filled.ExtendToDate(m_period.to);
            CChart fillers;
            for (const CDayRecord& bar : filled)
                if (!std::binary_search(downloaded.begin(), downloaded.end(), bar.date.ToInt()))
                    fillers.push_back(bar);
            if (!MergeIntoFile(progress, code, bars, fillers)) return;
        }
        walk.NextBrand();
    }
}

void CPriceEditor::DeleteRecords(CWorkerProgress& progress) {
    progress.total = static_cast<int>(m_brands.size());
    int handled = 0;
    for (const CBrand& brand : m_brands) {
        const String& code = brand.Code();
        CChart chart;
        // A missing or unreadable file is left as it is.
        if (LoadWholePriceFile(GetDailyFolder(), code, chart) == BrandFileRead::Read) {
            // The last bar is the last day, also in a file that holds it twice.
            KeepLastOfEachDate(chart);
            if (!m_period.latestDayOnly)
                chart.RemoveRange(m_period.from, m_period.to);
            else if (!chart.empty())
                chart.pop_back();
            if (!chart.Save(std::make_unique<CChartSaverFile>(GetDailyFolder(), code, false))) {
                progress.SetError(WriteFailedText());
                return;
            }
        }
        progress.SetStatus(PricesDeletedText(code));
        progress.current = ++handled;
    }
}

void CPriceEditor::ImportCsv() {
    CCsvTransfer::ImportPrices(GetHost(), GetDataFolder());
}

void CPriceEditor::ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) {
    CCsvTransfer::ExportPrices(GetHost(), GetDataFolder(), period, brands);
}

void CPriceEditor::CreateQuickDB(const CBrandList& brands) {
    CQuickDBCreator2(GetHost(), GetDataFolder(), GetFragmentTolerance()).RunCreate(brands);
}

void CPriceEditor::AddQuickDB() {
    CQuickDBCreator2(GetHost(), GetDataFolder(), GetFragmentTolerance()).RunAdd();
}
