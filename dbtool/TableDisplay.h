// The rows the display dialogs show, read without windows: the whole brand
// table, or the splits, daily bars or margin balances of one typed code.
#pragma once

#include <vector>

#include "core/String.h"
#include "dbtool/EditorHost.h"

class CRanzel3;

class CTableDisplay {
public:
    using Kind = IEditorHost::TableKind;
    struct Column {
        const char* header;
        int width;
        bool rightAligned;
    };
    using Row = std::vector<String>;

    // `folder` is the "daily" or "margin" folder of the price and margin
    // tables; the other two read only the database.
    CTableDisplay(Kind kind, String databasePath, String folder = String());

    Kind GetKind() const { return m_kind; }
    const std::vector<Column>& GetColumns() const;
    // Every table but the brand table shows the rows of one code.
    bool NeedsCode() const { return m_kind != Kind::Brand; }

    // Replaces the rows; false with the message for the user, the rows kept.
    // The code is used as typed; the brand table ignores it.
    bool Load(const String& code, String& message);
    const std::vector<Row>& GetRows() const { return m_rows; }

private:
    // The database opened, and a code typed; the dialogs check in this order.
    bool OpenForCode(CRanzel3& database, const String& code, String& message) const;
    bool LoadBrands(String& message);
    bool LoadDivides(const String& code, String& message);
    bool LoadPrices(const String& code, String& message);
    bool LoadMargins(const String& code, String& message);

    Kind m_kind;
    String m_databasePath;
    String m_folder;
    std::vector<Row> m_rows;
};
