// The split table editor: downloads the splits of a brand selection, deletes
// them, and hands display and CSV to the windows and the CSV family.
#include "DivideEditor.h"

#include "CsvTransfer.h"
#include "StatusTexts.h"
#include "core/Ranzel3.h"
#include "webdata/WebMarket.h"

// The delete message is a printf-style format whose %d is filled with a brand count; the Divide
// kind picks the split table's display dialog.
CDivideEditor::CDivideEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market)
    : CStockTableEditor(host, std::move(market), IEditorHost::TableKind::Divide,
                        "%d銘柄の分割データを削除しました") {}

CDivideEditor::~CDivideEditor() = default;

// Returning false makes the main dialog disable its all-listed brand choice while the split table
// is chosen.
bool CDivideEditor::CanSelectAllListed() const {
    return false;
}

bool CDivideEditor::DeleteRows(CRanzel3& db, const String& code) {
    return db.DeleteDivides(code);
}

void CDivideEditor::ImportCsv() {
    CCsvTransfer::ImportDivides(GetHost(), GetDatabasePath());
}

// The period is ignored because the split table carries no period.
void CDivideEditor::ExportCsv(const CDownloadPeriod& /*period*/, const CBrandList& brands) {
    CCsvTransfer::ExportDivides(GetHost(), GetDatabasePath(), brands);
}

namespace {

// Appends the database's own last error text under a line that names the brand whose write failed.
String WriteFailed(CRanzel3& db, const String& code) {
    String dbError;
    db.GetLastError(&dbError);
    return FormatText("銘柄コード%sの分割情報のDBへの書き込みに失敗したので処理を中断します\n%s",
                      code.c_str(), dbError.c_str());
}

} // namespace

void CDivideEditor::Run(CWorkerProgress* progress, int /*mode*/) {
    CRanzel3 db;
    if (!db.OpenDatabase(GetDatabasePath())) {
        progress->SetError("データベースへの接続ができませんでした");
        return;
    }
    const int total = static_cast<int>(m_brands.size());
    progress->total = total;
    // An empty list ends here with total 0, before any batch exists, so nothing is written or
    // committed.
    if (total == 0) return;

    // Rows go in committed batches; what was written before a cancel or a
    // failure is committed when the run ends.
    CDBBatch batch(db);
    CWebMarket& market = GetMarket();
    std::vector<CDivideRow> rows;
    // Kept outside the loop so the final commit check can name the last brand begun; it is still
    // empty if the job was cancelled before the first brand.
    String code;
    for (int n = 0; n < total && !progress->IsCancelled(); ++n) {
        code = static_cast<const CBrandList&>(m_brands)[n].Code();
        progress->BeginBrand(code);
        const int result = market.GetDivide(code, rows);
        if (result < 0) {
            progress->SetError("ダウンロードに失敗したので処理を中断します。\n\n" +
                               market.GetErrorText(result));
            break;
        }
        // A brand with no split rows leaves this true and counts as done.
        bool written = true;
        for (const CDivideRow& source : rows) {
            CDivideRow row;
            CopyDivideRow(code, source, row);
            // PutDivide fails first and batch.Add is skipped then; either failure stops this
            // brand's remaining rows.
            written = db.PutDivide(row) && batch.Add();
            if (!written) break;
        }
        if (!written) {
            progress->SetError(WriteFailed(db, code));
            break;
        }
        progress->current = n + 1;
        progress->SetStatus(DividesWrittenText(n + 1));
    }
    // A commit failure is reported only when nothing failed before, so the first error text is the
    // one shown.
    if (!batch.Finish() && progress->GetError().empty()) progress->SetError(WriteFailed(db, code));
}
