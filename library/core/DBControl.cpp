// CDBControl over platform::odbc: the rules of the connection (file paths,
// whole results, diagnostics); the driver itself stays in platform/.
#include "core/DBControl.h"

String CDBVar::GetText() const {
    size_t last = m_value.find_last_not_of(' ');
    // npos comes from an empty or all-blank text, which is then returned as it is; "ab  " gives
    // "ab".
    if (last == std::string::npos) return m_value;
    return String(m_value.substr(0, last + 1));
}

int CDBVar::GetDate() const {
    CDate date;
    date.Parse(m_value.c_str());
    return date.ToInt();
}

bool CDBControl::CreateDatabase(const std::string& path) {
    return platform::odbc::CreateDatabaseFile(path);
}

bool CDBControl::OpenDatabase(const std::string& path) {
    return m_connection.OpenFile(path);
}

// "data.MDB" is passed to Open as a connection text.
bool CDBControl::Connect(const std::string& text) {
    // Only the lower-case extension makes a path.
    if (text.size() >= 4 && text.ends_with(".mdb")) return m_connection.OpenFile(text);
    return m_connection.Open(text);
}

bool CDBControl::Execute(const std::string& statement, const CDBParamList& params) {
    std::vector<platform::odbc::Value> values;
    values.reserve(params.size());
    for (const CDBParam& p : params)
        values.push_back(p.GetValue());
    return m_connection.Execute(statement, values);
}

bool CDBControl::Fetch(int columns, CDBRows& rows) {
    rows.clear();
    std::vector<std::vector<std::string>> cells;
    // The cells are moved into the rows even when FetchAll fails, so the rows read before the
    // error are kept.
    bool ok = m_connection.FetchAll(columns, cells);
    rows.reserve(cells.size());
    for (auto& cellRow : cells) {
        CDBRow& row = rows.emplace_back();
        row.reserve(cellRow.size());
        for (auto& cell : cellRow)
            row.emplace_back(std::move(cell));
    }
    return ok;
}

int CDBControl::GetLastError(String* text) const {
    const platform::odbc::Diagnostic& error = m_connection.LastError();
    if (text) {
        // A diagnostic without a SQLSTATE clears the text, while its native code is still
        // returned.
        if (error.state.empty())
            text->clear();
        else
            text->Format("%s(%d)%s", error.state.c_str(), error.native, error.message.c_str());
    }
    return error.native;
}

// A count of 0 or less becomes 1. If Begin fails, m_open stays false and every Add returns false.
CDBBatch::CDBBatch(CDBControl& db, int rows) : m_db(db), m_rows(rows > 0 ? rows : 1) {
    m_open = m_db.BeginTransaction();
}

bool CDBBatch::Add() {
    if (!m_open) return false;
    // With m_rows 500, the 500th call commits; the first 499 only count.
    if (++m_pending < m_rows) return true;
    m_pending = 0;
    // The batch is closed before the commit, so after a failed commit every later Add returns
    // false.
    m_open = false;
    if (!m_db.Commit()) {
        // Its rows are lost either way; the connection is left usable.
        m_db.Rollback();
        return false;
    }
    m_open = m_db.BeginTransaction();
    return m_open;
}

bool CDBBatch::Finish() {
    // This also covers a commit that already failed in Add, so a true from Finish does not mean
    // every batch was committed.
    if (!m_open) return true;
    m_open = false;
    m_pending = 0;
    if (m_db.Commit()) return true;
    m_db.Rollback();
    return false;
}

bool CDBBatch::Discard() {
    if (!m_open) return true;
    m_open = false;
    m_pending = 0;
    return m_db.Rollback();
}
