// unixODBC calls behind platform::odbc; the database is a SQLite file reached
// through the "SQLite3" driver, which speaks UTF-8.
#include "platform/odbc.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <cstring>
#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

namespace platform::odbc {
namespace {

// SQL_SUCCESS_WITH_INFO counts as success: the call did its work and only left a diagnostic
// behind.
bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The UTF-8 form of a database path, or the empty text when the path has none
// or holds a character that would end or escape its connection-text field.
// Tested on UTF-8, where these bytes never sit inside a double-byte character.
std::string SafeNativePath(const std::string& path) {
    std::string native = fs::NativePath(path);
    // Every caller takes the empty text as a refusal, so a bad path never reaches the connection
    // text or open().
    if (native.find_first_of(";{}") != std::string::npos) return {};
    return native;
}

// Cuts a CP932 text to at most max bytes without splitting a double-byte character.
void CutCp932(std::string& s, size_t max) {
    // The text is walked from its start by character widths, two bytes for a lead byte. With max 3
    // and "A" followed by two double-byte characters (5 bytes), i goes 0, 1, 3; the next step
    // would end at 5 > 3, so the text keeps 3 bytes.
    if (s.size() <= max) return;
    size_t i = 0;
    while (i < s.size()) {
        size_t step = text::IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
        if (i + step > max) break;
        i += step;
    }
    s.resize(i);
}

// Room for the UTF-8 form of kMaxCellBytes of CP932 (a half-width katakana
// byte becomes three UTF-8 bytes), so the cut is always made on CP932.
constexpr SQLLEN kCellBuffer = 1024;
// The +1 is room for the terminating NUL that the driver writes after character data.
static_assert(kCellBuffer > 3 * kMaxCellBytes + 1);

// Busy timeout: the chart program reads while the database tool writes.
constexpr const char* kConnectionOptions = ";Timeout=5000;NoCreat=1;";

} // namespace

bool CreateDatabaseFile(const std::string& path) {
    std::string native = SafeNativePath(path);
    if (native.empty()) return false;
    // An empty file is an empty SQLite database; O_EXCL keeps an existing one whole.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // A close that fails returns false even though the file now exists.
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

// Bound values, kept until the next statement: the driver may read them
// while the result is fetched.
struct Connection::ParamStore {
    std::vector<std::string> texts;
    std::vector<SQLINTEGER> ints;
    std::vector<double> doubles;
    std::vector<SQL_DATE_STRUCT> dates;
    // One length indicator per parameter, by position; the driver is given its address and reads
    // it at execution.
    std::vector<SQLLEN> lengths;

    // Clearing frees the bound storage, so Execute resets the driver's parameter bindings before
    // it calls this.
    void Clear() {
        texts.clear();
        ints.clear();
        doubles.clear();
        dates.clear();
        lengths.clear();
    }
};

// m_params is never null after construction: Close only empties it.
Connection::Connection() : m_params(std::make_unique<ParamStore>()) {}

Connection::~Connection() {
    Close();
}

// Handles are freed child first: statement, then connection (disconnected only if the connect
// succeeded), then environment. Any open transaction is rolled back while the connection still
// stands.
void Connection::FreeHandles() {
    // Nothing uncommitted outlives the connection, whatever the driver would do.
    if (m_inTransaction) EndTransaction(SQL_ROLLBACK);
    // Cleared even when the rollback failed, since the connection is going away regardless.
    m_inTransaction = false;
    if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    if (m_dbc) {
        if (m_open) SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    }
    if (m_env) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_stmt = m_dbc = m_env = nullptr;
    m_open = false;
}

// Open and OpenFile call this first, so reusing an object starts with no handles, bound values or
// row count; m_error is reset by them, not here.
void Connection::Close() {
    FreeHandles();
    m_params->Clear();
    m_changedRows = 0;
}

// Used for errors found here rather than by the driver, which therefore carry no native code.
void Connection::Fail(const char* state, const char* message) {
    m_error.state = state;
    m_error.native = 0;
    m_error.message = message;
}

// Only the first diagnostic record is read. When the message is longer than the buffer, the call
// returns SQL_SUCCESS_WITH_INFO with the full length, and it is repeated with room for length plus
// the NUL. A 700-byte message first yields 511 bytes and length 700, then fits in 701.
void Connection::FailFrom(short handleType, void* handle) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::string message(512, '\0');
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, 1, state, &native,
                                 reinterpret_cast<SQLCHAR*>(message.data()),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
        message.assign(static_cast<size_t>(length) + 1, '\0');
        rc = SQLGetDiagRec(handleType, handle, 1, state, &native,
                           reinterpret_cast<SQLCHAR*>(message.data()),
                           static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!Succeeded(rc)) {
        Fail("HY000", "the driver reported no diagnostic");
        return;
    }
    // The buffer is larger than the text; the string is cut at its terminator.
    message.resize(std::strlen(message.c_str()));
    m_error.state = reinterpret_cast<const char*>(state);
    m_error.native = native;
    // The driver speaks UTF-8 and callers work in CP932; characters with no CP932 form are lost.
    m_error.message = text::Utf8ToCp932Lossy(message);
}

bool Connection::Open(const std::string& connectionText) {
    Close();
    m_error = {};
    // The text is given in CP932 and reaches the UTF-8 driver converted.
    auto utf8 = text::Cp932ToUtf8(connectionText);
    if (!utf8) {
        Fail("HY000", "connection text is not valid CP932");
        return false;
    }
    return OpenUtf8(*utf8);
}

bool Connection::OpenFile(const std::string& path) {
    Close();
    m_error = {};
    std::string native = SafeNativePath(path);
    if (native.empty()) {
        Fail("HY024", "database path is empty, not valid CP932, or holds ';', '{' or '}'");
        return false;
    }
    return OpenUtf8("DRIVER={SQLite3};Database=" + native + kConnectionOptions);
}

// The order is fixed: environment, its ODBC 3 version (which must be set before a connection
// handle is taken from it), connection handle, connect, then the one statement handle. Each
// failure frees what was made, leaving the object closed.
bool Connection::OpenUtf8(const std::string& text) {
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
        // FreeHandles frees any handle that is not null, so nothing left behind by the failed call
        // is ever freed.
        m_env = nullptr;
        Fail("HY001", "cannot allocate an ODBC environment");
        return false;
    }
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
        m_dbc = nullptr;
        // A connection handle that could not be allocated leaves its diagnostic on the
        // environment.
        FailFrom(SQL_HANDLE_ENV, m_env);
        FreeHandles();
        return false;
    }
    SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr,
                                    reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                    SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(rc)) {
        // The diagnostic is copied now, so the handles of the attempt can go.
        FailFrom(SQL_HANDLE_DBC, m_dbc);
        FreeHandles();
        return false;
    }
    // Set before the statement handle is allocated, so that FreeHandles disconnects if that step
    // fails.
    m_open = true;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt))) {
        m_stmt = nullptr;
        FailFrom(SQL_HANDLE_DBC, m_dbc);
        FreeHandles();
        return false;
    }
    return true;
}

// The one statement handle is reused for every statement. Each value is bound by its type: CP932
// text as UTF-8 VARCHAR, int, double, or date.
bool Connection::Execute(const std::string& statement, const std::vector<Value>& values) {
    m_changedRows = 0;
    if (!m_open) {
        Fail("08003", "connection not open");
        return false;
    }
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_params->Clear();
    auto sql = text::Cp932ToUtf8(statement);
    if (!sql) {
        Fail("HY000", "statement is not valid CP932");
        return false;
    }
    // Reserving for every value means emplace_back never reallocates, so each pointer given to
    // SQLBindParameter stays valid until the next Execute or Close.
    m_params->texts.reserve(values.size());
    m_params->ints.reserve(values.size());
    m_params->doubles.reserve(values.size());
    m_params->dates.reserve(values.size());
    m_params->lengths.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        SQLSMALLINT cType, sqlType;
        SQLULEN columnSize = 0;
        SQLPOINTER data;
        SQLLEN bufferLength = 0;
        SQLLEN& length = m_params->lengths[i];
        if (auto* s = std::get_if<std::string>(&values[i])) {
            auto utf8 = text::Cp932ToUtf8(*s);
            if (!utf8) {
                Fail("22018", "text parameter is not valid CP932");
                return false;
            }
            std::string& t = m_params->texts.emplace_back(std::move(*utf8));
            cType = SQL_C_CHAR;
            sqlType = SQL_VARCHAR;
            columnSize = t.empty() ? 1 : t.size();
            data = t.data();
            // The exact byte count is passed, so the converted text needs no terminator for the
            // driver.
            bufferLength = length = static_cast<SQLLEN>(t.size());
        } else if (auto* n = std::get_if<int>(&values[i])) {
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            // Numbers keep the length of 0 set above. It is neither SQL_NULL_DATA nor a
            // data-at-execution mark, so the fixed-size value is read as it is.
            data = &m_params->ints.emplace_back(*n);
        } else if (auto* d = std::get_if<double>(&values[i])) {
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            data = &m_params->doubles.emplace_back(*d);
        } else {
            const DateValue& v = std::get<DateValue>(values[i]);
            SQL_DATE_STRUCT& date = m_params->dates.emplace_back();
            date.year = static_cast<SQLSMALLINT>(v.year);
            date.month = static_cast<SQLUSMALLINT>(v.month);
            date.day = static_cast<SQLUSMALLINT>(v.day);
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            // 10 is the column size of an ODBC date, the characters of "yyyy-mm-dd".
            columnSize = 10;
            data = &date;
        }
        // ODBC numbers parameters from 1.
        SQLRETURN rc = SQLBindParameter(m_stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                        cType, sqlType, columnSize, 0, data, bufferLength, &length);
        if (!Succeeded(rc)) {
            FailFrom(SQL_HANDLE_STMT, m_stmt);
            return false;
        }
    }
    SQLRETURN rc =
        SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql->c_str())), SQL_NTS);
    // ODBC 3 reports a searched UPDATE or DELETE of no row as SQL_NO_DATA.
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        FailFrom(SQL_HANDLE_STMT, m_stmt);
        // Closes any cursor that the failed execution may have left open, so the next statement
        // can run.
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        return false;
    }
    SQLLEN count = 0;
    // SQLRowCount may report -1 when no count is available; only a positive count is kept,
    // otherwise m_changedRows stays 0.
    if (Succeeded(SQLRowCount(m_stmt, &count)) && count > 0) m_changedRows = count;
    return true;
}

// Turning autocommit off opens a transaction implicitly with the next statement. m_inTransaction
// refuses a nested Begin.
bool Connection::Begin() {
    if (!m_open) {
        Fail("08003", "connection not open");
        return false;
    }
    if (m_inTransaction) {
        Fail("25000", "a transaction is open already");
        return false;
    }
    SQLRETURN rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!Succeeded(rc)) {
        FailFrom(SQL_HANDLE_DBC, m_dbc);
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Connection::Commit() {
    return EndTransaction(SQL_COMMIT);
}

bool Connection::Rollback() {
    return EndTransaction(SQL_ROLLBACK);
}

// Commits or rolls back, then turns autocommit back on. If turning it on fails, false is returned
// even though the transaction has already ended and m_inTransaction is cleared.
bool Connection::EndTransaction(short completion) {
    if (!m_open) {
        Fail("08003", "connection not open");
        return false;
    }
    if (!m_inTransaction) {
        Fail("25000", "no transaction is open");
        return false;
    }
    // A result still open would keep the driver's statement busy.
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    if (!Succeeded(SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion))) {
        // The transaction stays open: the caller may roll it back.
        FailFrom(SQL_HANDLE_DBC, m_dbc);
        return false;
    }
    m_inTransaction = false;
    SQLRETURN rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!Succeeded(rc)) {
        FailFrom(SQL_HANDLE_DBC, m_dbc);
        return false;
    }
    return true;
}

// Each of the first `columns` columns is bound as text into its own kCellBuffer slot; with 3
// columns the buffer holds 3072 bytes, and column 2 writes at offset 1024. Rows are appended to
// `rows` without clearing it, and rows fetched before a failure stay there. A count of 0 or less
// binds nothing.
bool Connection::FetchAll(int columns, std::vector<std::vector<std::string>>& rows) {
    if (!m_open) {
        Fail("08003", "connection not open");
        return false;
    }
    size_t n = columns > 0 ? static_cast<size_t>(columns) : 0;
    std::vector<char> buffers(n * kCellBuffer);
    std::vector<SQLLEN> lengths(n);
    bool ok = true;
    for (size_t c = 0; c < n && ok; ++c) {
        ok = Succeeded(SQLBindCol(m_stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
                                  &buffers[c * kCellBuffer], kCellBuffer, &lengths[c]));
        if (!ok) FailFrom(SQL_HANDLE_STMT, m_stmt);
    }
    while (ok) {
        SQLRETURN rc = SQLFetch(m_stmt);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) {
            FailFrom(SQL_HANDLE_STMT, m_stmt);
            ok = false;
            break;
        }
        std::vector<std::string>& row = rows.emplace_back();
        row.reserve(n);
        for (size_t c = 0; c < n; ++c) {
            std::string& cell = row.emplace_back();
            // A NULL value gives an empty cell, the same as empty text.
            if (lengths[c] == SQL_NULL_DATA) continue;
            const char* p = &buffers[c * kCellBuffer];
            // A longer value arrives cut by the driver; CutCp932 then makes the cut.
            cell = text::Utf8ToCp932Lossy(std::string_view(p, std::strlen(p)));
            CutCp932(cell, kMaxCellBytes);
        }
    }
    // Unbinding comes before the local buffers go away, so the driver keeps no pointer into them;
    // closing ends the cursor for the next statement.
    SQLFreeStmt(m_stmt, SQL_UNBIND);
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    return ok;
}

} // namespace platform::odbc
