// The brand and split editors' common commands.
#include "StockTableEditor.h"

#include "core/Ranzel3.h"
#include "webdata/WebMarket.h"

using platform::ui::kButtonsOk;

CStockTableEditor::CStockTableEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market,
                                     IEditorHost::TableKind kind, const char* deletedFormat)
    : CJobEditor(host, std::move(market), kind), m_deletedFormat(deletedFormat) {}

CStockTableEditor::~CStockTableEditor() = default;

// Neither the brand nor the split table has a period or quick files, so both queries answer false
// and the quick-file commands below do nothing.
bool CStockTableEditor::HasPeriod() const {
    return false;
}

bool CStockTableEditor::HasQuickDB() const {
    return false;
}

void CStockTableEditor::Download(const CDownloadPeriod& period, const CBrandList& brands) {
    TakeCommand(period, brands); // the period is not read
    RunDownload();
}

// The database is opened once for all listed brands; if it cannot be opened, the failure is
// reported and nothing is deleted.
void CStockTableEditor::Delete(const CDownloadPeriod& /*period*/, const CBrandList& brands) {
    CRanzel3 db;
    if (!db.OpenDatabase(GetDatabasePath())) {
        GetHost().Message("データベースへの接続ができませんでした", "削除", kButtonsOk, false);
        return;
    }
    int deleted = 0;
    // Only brands whose DeleteRows returns true are counted: of three listed brands with one
    // having no rows, the report gets 2.
    for (const CBrand& brand : brands)
        if (DeleteRows(db, brand.Code())) ++deleted;
    // m_deletedFormat is used as the format string, so it must hold exactly one "%d" for the
    // count.
    GetHost().Message(FormatText(m_deletedFormat, deleted), "削除", kButtonsOk, false);
}

void CStockTableEditor::CreateQuickDB(const CBrandList& /*brands*/) {}

void CStockTableEditor::AddQuickDB() {}
