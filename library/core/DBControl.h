// CDBControl: the one way the system reaches a database, a connection whose
// statements take bound values and whose results come back whole as text cells.
#pragma once

#include "core/Date.h"
#include "core/String.h"
#include "platform/odbc.h"

#include <string>
#include <vector>

// One fetched cell: the driver's text of the value, at most 255 bytes.
class CDBVar {
public:
    CDBVar() = default;
    CDBVar(const char* text) : m_value(text ? text : "") {}
    explicit CDBVar(std::string text) : m_value(std::move(text)) {}
    CDBVar(const CDBVar& other) = default;
    CDBVar(CDBVar&& other) noexcept = default;
    CDBVar& operator=(const CDBVar& other) = default;
    CDBVar& operator=(CDBVar&& other) noexcept = default;
    virtual ~CDBVar() = default;

    // Without trailing blanks (0x20 only); a text of blanks alone comes back whole.
    String GetText() const;
    // yyyymmdd by the date parser; 0 when the text is no date.
    int GetDate() const;
    double GetDouble() const { return LeadingDouble(m_value); }
    int GetInt() const { return LeadingInt(m_value); }

private:
    String m_value;
};

using CDBRow = std::vector<CDBVar>;
using CDBRows = std::vector<CDBRow>;

// One value bound to a statement: a text, an int, a double or a date (year,
// month and day only).
class CDBParam {
public:
    CDBParam(const char* text) : m_value(std::string(text ? text : "")) {}
    CDBParam(const std::string& text) : m_value(text) {}
    CDBParam(int value) : m_value(value) {}
    CDBParam(double value) : m_value(value) {}
    CDBParam(const CDate& date)
        : m_value(platform::odbc::DateValue{date.year, date.month, date.day}) {}

    const platform::odbc::Value& GetValue() const { return m_value; }

private:
    platform::odbc::Value m_value;
};

using CDBParamList = std::vector<CDBParam>;

class CDBControl {
public:
    CDBControl() = default;
    virtual ~CDBControl() { Disconnect(); }
    CDBControl(const CDBControl&) = delete;
    CDBControl& operator=(const CDBControl&) = delete;

    // Creates an empty database file; false when it exists already or cannot
    // be made. Connects nothing.
    static bool CreateDatabase(const std::string& path);
    // Connects to an existing database file. A path holding ';', '{' or '}'
    // is refused without a connection attempt.
    bool OpenDatabase(const std::string& path);
    // A text ending in ".mdb" is a database file path (as OpenDatabase);
    // anything else is a whole connection text. An open connection is closed
    // first, and a failure leaves the object unconnected.
    bool Connect(const std::string& text);
    void Disconnect() { m_connection.Close(); }
    bool IsConnected() const { return m_connection.IsOpen(); }

    // False when unconnected. A searched UPDATE or DELETE of no row succeeds;
    // GetChangedRows tells how many rows the statement changed.
    bool Execute(const std::string& statement, const CDBParamList& params = {});
    long GetChangedRows() const { return m_connection.ChangedRows(); }
    // Call at once after a successful SELECT: replaces rows by every row of
    // its result, columns 1 to n. True at the end of the result; false on an
    // error, the rows read before it kept. Closes the result either way.
    bool Fetch(int columns, CDBRows& rows);

    // A transaction (autocommit off until Commit or Rollback): the statements
    // in it reach other connections together or not at all. False when
    // unconnected, when Begin finds one open, or when Commit and Rollback find
    // none. Disconnecting rolls an open transaction back.
    bool BeginTransaction() { return m_connection.Begin(); }
    bool Commit() { return m_connection.Commit(); }
    bool Rollback() { return m_connection.Rollback(); }
    bool InTransaction() const { return m_connection.InTransaction(); }

    // The diagnostic of the latest failure as "SQLSTATE(native)message" and
    // its native code; the empty text and 0 when nothing has failed.
    int GetLastError(String* text = nullptr) const;

private:
    platform::odbc::Connection m_connection;
};

// A bulk write committed in batches: a reader sees whole batches only, and a
// cancel or a failure keeps every row written before it, as does an
// unfinished batch when it goes out of scope.
class CDBBatch {
public:
    static constexpr int kDefaultRows = 500;

    // Begins the first batch.
    explicit CDBBatch(CDBControl& db, int rows = kDefaultRows);
    ~CDBBatch() { Finish(); }
    CDBBatch(const CDBBatch&) = delete;
    CDBBatch& operator=(const CDBBatch&) = delete;

    // Counts one row written; a full batch is committed and the next begun.
    // False when no transaction is open or the commit failed.
    bool Add();
    // Commits the rows since the last batch and ends: at the end of the
    // write, at a cancel and at a failure. True when nothing was open.
    bool Finish();
    // Drops the rows since the last batch and ends.
    bool Discard();

private:
    CDBControl& m_db;
    int m_rows;
    int m_pending = 0;
    bool m_open = false;
};
