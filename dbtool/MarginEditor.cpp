// The margin table editor: period downloads merged into the per-brand margin
// files, deletion of entries, and the hand-offs to the display dialog, the
// CSV transfer and the quick-file builder.
#include "MarginEditor.h"

#include <memory>

#include "CsvTransfer.h"
#include "dbtool/DatedSeries.h"
#include "DownloadSteps.h"
#include "StatusTexts.h"
#include "MarginSaverFile.h"
#include "QuickMarginDBCreator2.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"
#include "webdata/WebMarket.h"

CMarginEditor::CMarginEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market)
    : CBrandFileEditor(host, std::move(market), IEditorHost::TableKind::Margin, "margin") {}

CMarginEditor::~CMarginEditor() = default;

// TakeCommand runs first so that m_period, checked here and read again by Run, holds this
// command's period. Latest-day mode is refused with a message that has no owner, and only a
// from–to period reaches RunDownload.
void CMarginEditor::Download(const CDownloadPeriod& period, const CBrandList& brands) {
    TakeCommand(period, brands);
    if (m_period.latestDayOnly) {
        GetHost().Message(
            "信用残データの直近日のみダウンロードはできません(期間指定をしてください)",
            "信用残データのダウンロード", platform::ui::kButtonsOk, false);
        return;
    }
    RunDownload();
}

void CMarginEditor::Delete(const CDownloadPeriod& period, const CBrandList& brands) {
    String text = "削除しました";
    CMargin margin;
    // Deletion runs brand by brand on the calling thread, with no worker or progress dialog, and
    // one CMargin object is reused for every brand.
    for (const CBrand& brand : brands) {
        // A missing or unreadable file is skipped.
        if (LoadWholeMarginFile(GetMarginFolder(), brand.Code(), margin) != BrandFileRead::Read)
            continue;
        // The last entry is the last week, also in a file that holds it twice.
        KeepLastOfEachDate(margin);
        // With a period, the entries from period.from to period.to are removed. In latest-day mode
        // only the final entry is dropped: after KeepLastOfEachDate, a file ending with two
        // entries of one week loses that week only once.
        if (!period.latestDayOnly)
            margin.RemoveRange(period.from, period.to);
        else if (!margin.empty())
            margin.pop_back();
        // The first failed write stops the loop and replaces the success text. Brands before it
        // stay changed, and brands after it are not touched.
        if (!margin.Save(std::make_unique<CMarginSaverFile>(GetMarginFolder(), brand.Code()))) {
            text = WriteFailedText();
            break;
        }
    }
    // One message covers the whole list, whether it succeeded or stopped at a write.
    GetHost().Message(text, "信用残データの削除", platform::ui::kButtonsOk, false);
}

void CMarginEditor::Run(CWorkerProgress* progress, int /*mode*/) {
    const StringList codes = FileSafeCodes(m_brands);
    CPeriodWalk walk(*progress, m_period, static_cast<int>(codes.size()));
    // An empty code list is an error, set before any request is made.
    if (codes.empty()) {
        progress->SetError("ダウンロード対象銘柄がひとつも存在しません");
        return;
    }
    for (const String& code : codes) {
        CMargin entries;
        // WalkBrand calls the lambda with a cursor and the period's last date. Each page that
        // succeeds is converted into entries, and a negative result ends the walk.
        const int result = walk.WalkBrand(code, MarginsReachedText, [&](int& cursor, int lastDate) {
            CWebMarginRecords records;
            const int r = GetMarket().GetMargin(cursor, lastDate, code, records);
            if (r >= 0) ConvertToMargin(records, entries, true);
            return r;
        });
        // A cancel returns with no error text. A failed request sets the error and leaves every
        // remaining brand undone.
        if (result == CPeriodWalk::kCancelled) return;
        if (result < 0) {
            progress->SetError(DownloadFailedText(GetMarket().GetErrorText(result)));
            return;
        }
        // A brand with no entries keeps its file as it is. A failed merge ends the run, with the
        // error already set by MergeIntoFile.
        if (!entries.empty() && !MergeIntoFile(*progress, code, entries)) return;
        walk.NextBrand();
    }
}

bool CMarginEditor::MergeIntoFile(CWorkerProgress& progress, const String& code,
                                  const CMargin& entries) {
    CMargin stored;
    // Only an unreadable file fails. A missing one passes, so the merge starts from what was
    // loaded and the save writes the file.
    if (LoadWholeMarginFile(GetMarginFolder(), code, stored) == BrandFileRead::Unreadable) {
        progress.SetError(ReadFailedText(code));
        return false;
    }
    MergeByDate(stored, entries);
    if (!stored.Save(std::make_unique<CMarginSaverFile>(GetMarginFolder(), code))) {
        progress.SetError(WriteFailedText());
        return false;
    }
    return true;
}

void CMarginEditor::ImportCsv() {
    CCsvTransfer::ImportMargins(GetHost(), GetDataFolder());
}

void CMarginEditor::ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) {
    CCsvTransfer::ExportMargins(GetHost(), GetDataFolder(), period, brands);
}

void CMarginEditor::CreateQuickDB(const CBrandList& brands) {
    CQuickMarginDBCreator2(GetHost(), GetDataFolder()).RunCreate(brands);
}

void CMarginEditor::AddQuickDB() {
    CQuickMarginDBCreator2(GetHost(), GetDataFolder()).RunAdd();
}
