// The price and margin editors' common flags and folder.
#include "BrandFileEditor.h"

#include "webdata/WebMarket.h"

// Keeps the folder pointer itself, not a copy, so the text it points at must live as long as the
// editor.
CBrandFileEditor::CBrandFileEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market,
                                   IEditorHost::TableKind kind, const char* folder)
    : CJobEditor(host, std::move(market), kind), m_folder(folder) {}

CBrandFileEditor::~CBrandFileEditor() = default;

bool CBrandFileEditor::HasPeriod() const {
    return true;
}

bool CBrandFileEditor::HasQuickDB() const {
    return true;
}

bool CBrandFileEditor::CanSelectAllListed() const {
    return false;
}

// With folder "daily" and data folder D, the result is D/daily.
String CBrandFileEditor::GetFileFolder() const {
    return GetDataFolder() + "/" + m_folder;
}
