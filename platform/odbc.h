// The one place that knows unixODBC and the SQLite driver: the connection text
// of a database file, its creation, and CP932 <-> UTF-8 at every text that
// crosses the connection (statements, text parameters, fetched cells, messages).
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform::odbc {

struct DateValue {
    int year = 0;
    int month = 0;
    int day = 0;
};

// One value bound to a statement; texts are CP932.
using Value = std::variant<std::string, int, double, DateValue>;

// The diagnostic of the latest failure, texts in CP932.
struct Diagnostic {
    std::string state; // five-character SQLSTATE; empty when nothing failed yet
    int native = 0;
    std::string message;
};

// The longest cell text that a fetch delivers, in CP932 bytes.
inline constexpr size_t kMaxCellBytes = 255;

// Creates an empty database file (CP932 path); fails and leaves the file alone
// when it already exists. Refuses the paths that OpenFile refuses.
bool CreateDatabaseFile(const std::string& path);

// An ODBC connection with its one statement handle. A failed Open keeps its
// diagnostic readable through LastError until the next call.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects with a CP932 connection text; an open connection is closed first.
    bool Open(const std::string& connectionText);
    // Connects to an existing database file (CP932 path). A path holding ';',
    // '{' or '}' could rewrite the connection text and is refused before the
    // driver is called; a missing file is never created.
    bool OpenFile(const std::string& path);
    void Close();
    bool IsOpen() const { return m_open; }

    // Executes a statement with its values bound as input parameters in order.
    // A searched UPDATE or DELETE that matches no row succeeds.
    bool Execute(const std::string& statement, const std::vector<Value>& values);
    // Rows inserted, updated or deleted by the last successful Execute.
    long ChangedRows() const { return m_changedRows; }
    // Appends every row of the open result, columns 1 to n as CP932 texts of at
    // most kMaxCellBytes (a NULL cell is empty); true when the end was reached,
    // false on an error, with the rows read so far kept. Always closes the result.
    bool FetchAll(int columns, std::vector<std::vector<std::string>>& rows);

    // A transaction: Begin turns autocommit off, so the statements that follow
    // stay invisible to other connections and revocable until Commit or
    // Rollback ends it and turns autocommit back on. Close rolls back a
    // transaction left open.
    bool Begin();
    bool Commit();
    bool Rollback();
    bool InTransaction() const { return m_inTransaction; }

    const Diagnostic& LastError() const { return m_error; }

private:
    struct ParamStore;

    bool OpenUtf8(const std::string& text);
    void FreeHandles();
    void Fail(const char* state, const char* message);
    void FailFrom(short handleType, void* handle);
    bool EndTransaction(short completion);

    void* m_env = nullptr;
    void* m_dbc = nullptr;
    void* m_stmt = nullptr;
    bool m_open = false;
    bool m_inTransaction = false;
    long m_changedRows = 0;
    Diagnostic m_error;
    std::unique_ptr<ParamStore> m_params;
};

} // namespace platform::odbc
