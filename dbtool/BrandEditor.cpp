// The brand table editor: downloads brand rows for the codes that have a
// latest price at the source, deletes rows, and hands display and CSV to
// the windows and the CSV family.
#include "BrandEditor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "CsvTransfer.h"
#include "StatusTexts.h"
#include "core/PrivateBrand.h"
#include "core/Ranzel3.h"
#include "webdata/WebMarket.h"

// The base takes ownership of the market and gets the Brand table kind and the deletion message,
// whose %d takes a count.
CBrandEditor::CBrandEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market)
    : CStockTableEditor(host, std::move(market), IEditorHost::TableKind::Brand,
                        "%d個の銘柄データを削除しました") {}

CBrandEditor::~CBrandEditor() = default;

bool CBrandEditor::CanSelectAllListed() const {
    return true;
}

bool CBrandEditor::DeleteRows(CRanzel3& db, const String& code) {
    return db.DeleteBrand(code);
}

void CBrandEditor::ImportCsv() {
    CCsvTransfer::ImportBrands(GetHost(), GetDatabasePath());
}

void CBrandEditor::ExportCsv(const CDownloadPeriod& /*period*/, const CBrandList& brands) {
    CCsvTransfer::ExportBrands(GetHost(), GetDatabasePath(), brands);
}

// Compares the bytes of the shorter length first, then puts the shorter code first: "123" sorts
// before "1234" (equal prefix, 3 < 4), while "13" sorts after "1234" since '3' is above '2'.
bool CBrandEditor::LessByCode(const CWebPriceRecord& a, const CWebPriceRecord& b) {
    const size_t n = std::min(a.code.size(), b.code.size());
    const int order = std::memcmp(a.code.data(), b.code.data(), n);
    return order != 0 ? order < 0 : a.code.size() < b.code.size();
}

// Private brands go in before any download, each under its number written in decimal with a trade
// unit of 1; the batch counts only rows that were stored.
void CBrandEditor::InsertPseudoBrands(CRanzel3& db, CDBBatch& batch) {
    std::map<int, CPrivateBrandEntry> entries;
    CPrivateBrand::GetInstance().GetAll(entries);
    for (const auto& [code, entry] : entries) {
        CBrandRecord record;
        record.code = FormatText("%d", code);
        record.category = entry.category;
        record.name = entry.name;
        record.tradeUnit = 1;
        // A failed pseudo-brand row is not reported.
        if (db.PutBrand(record)) batch.Add();
    }
}

namespace {

String WriteFailed(CRanzel3& db, const String& code) {
    String dbError;
    db.GetLastError(&dbError);
    return FormatText(
        "銘柄コード%sの情報のデータベースへの上書きに失敗したので処理を中断します\n\n%s",
        code.c_str(), dbError.c_str());
}

} // namespace

// The mode is ignored. Pseudo brands and downloaded rows share one batch, so all of them go
// through the one Finish at the end.
void CBrandEditor::Run(CWorkerProgress* progress, int /*mode*/) {
    CRanzel3 db;
    if (!db.OpenDatabase(GetDatabasePath())) {
        progress->SetError("データベースへの接続ができませんでした");
        return;
    }
    // Rows go in committed batches; what was written before a cancel or a
    // failure is committed when the run ends.
    CDBBatch batch(db);
    InsertPseudoBrands(db, batch);
    String lastCode;
    DownloadRows(progress, db, batch, lastCode);
    // A commit failure is reported only when no earlier error was set, so the first cause stays.
    // The message names the last code written, which is empty when none was.
    if (!batch.Finish() && progress->GetError().empty())
        progress->SetError(WriteFailed(db, lastCode));
}

void CBrandEditor::DownloadRows(CWorkerProgress* progress, CRanzel3& db, CDBBatch& batch,
                                String& lastCode) {
    StringList codes;
    for (const CBrand& brand : m_brands)
        codes.push_back(brand.Code());
    const int total = static_cast<int>(codes.size());
    progress->total = total;
    // With no listed brands nothing is downloaded, and total stays 0.
    if (total == 0) return;
    // Records the source sends for codes that were not asked for are passed over.
    const std::unordered_set<std::string> requested(codes.begin(), codes.end());

    CWebMarket& market = GetMarket();
    CWebPriceRecords records;
    std::map<String, int> seen;
    int index = 0;
    // index changes only inside GetLastPrices. The loop ends on cancel, on an error, or once index
    // has reached total after a batch is handled.
    while (!progress->IsCancelled()) {
        if (index < total) progress->BeginBrand(codes[index]);
        const int result = market.GetLastPrices(index, codes, records);
        if (result < 0) {
            progress->SetError(
                "ダウンロード(銘柄存在チェック)に失敗したので処理を中断します。\n\n" +
                market.GetErrorText(result));
            return;
        }
        std::sort(records.begin(), records.end(), LessByCode);
        const int count = static_cast<int>(records.size());
        for (int i = 0; i < count; ++i) {
            if (progress->IsCancelled()) return;
            const String& code = records[i].code;
            // seen outlives each batch, so a code repeated in this batch or sent again in a later
            // one is written once. Empty and unrequested codes are skipped as well.
            if (code.empty() || seen[code]++ > 0 || !requested.count(code)) continue;
            CBrandRecord row;
            progress->BeginBrand(code);
            const int got = market.GetBrand(code, row);
            if (got < 0) {
                progress->SetError(FormatText("ダウンロード(銘柄コード:%s)に失敗したので処理を中"
                                              "断します。\n\n",
                                              code.c_str()) +
                                   market.GetErrorText(got));
                return;
            }
            // A result of 1, or a row filed under a code other than the one asked for, is skipped
            // without an error.
            if (got == 1 || row.code != code) continue;
            lastCode = row.code;
            if (!db.PutBrand(row) || !batch.Add()) {
                progress->SetError(WriteFailed(db, row.code));
                return;
            }
            progress->SetStatus(BrandAddedText(row.code));
            // Progress counts back from index by the batch size: with index 50, 20 records and i =
            // 4, current is 35, clamped into 0..total.
            progress->current = std::clamp(index - count + i + 1, 0, total);
        }
        if (index >= total) return;
    }
}
