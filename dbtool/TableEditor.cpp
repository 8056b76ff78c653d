// The editors' shared state: the data folder, the quick file's tolerance and
// the market data facade kept for the process.
#include "TableEditor.h"

#include "webdata/WebMarket.h"

CTableEditor::CTableEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market)
    : m_host(host), m_market(market ? std::move(market) : std::make_unique<CWebMarket>()) {}

CTableEditor::~CTableEditor() = default;

String CTableEditor::GetDatabasePath() const {
    return m_dataFolder + "/stock.mdb";
}
