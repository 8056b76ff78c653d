// The statements of the stock database. Texts come back from the database
// either without trailing blanks (GetText) or trimmed on both sides (Trimmed).
#include "core/Ranzel3.h"

#include "core/PrivateBrand.h"
#include "core/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// GetText already drops trailing blanks and TrimLeftCopy removes the leading ones, so the result
// is trimmed on both sides.
String Trimmed(const CDBVar& value) {
    return TrimLeftCopy(value.GetText());
}

// Indices 0 to 10 follow the column order of BRAND_COLUMNS, so the two must change together. The
// code column is taken as returned. Only the name is trimmed on request: GetBrand passes true and
// GetAllBrands false, so the same row can yield names that differ in leading blanks.
CBrandRecord ReadBrand(const CDBRow& row, bool trimName) {
    CBrandRecord r;
    r.code = row[0].GetText();
    r.market = Trimmed(row[1]);
    r.name = trimName ? Trimmed(row[2]) : row[2].GetText();
    r.tradeUnit = row[3].GetInt();
    r.business = Trimmed(row[4]);
    r.lending = row[5].GetInt();
    r.category = row[6].GetInt();
    r.sharesIssued = row[7].GetDouble();
    r.dividend = row[8].GetDouble();
    r.eps = row[9].GetDouble();
    r.bps = row[10].GetDouble();
    return r;
}

// The order of these eleven columns fixes the row indices in ReadBrand and the count of 11 passed
// to Query.
#define BRAND_COLUMNS                                                                              \
    "銘柄コード, 市場, 名称, 売買単位, 業種, 貸借, 種別, 発行済株式数, 配当, EPS, BPS"
// These six columns map to row indices 0 to 5 in QueryPrices and give its column count of 6.
#define PRICE_COLUMNS "日時, 始値, 高値, 安値, 終値, 出来高"
// Codes compare as texts, so "10000" lies between "1000" and "1200".
#define CODES_BETWEEN                                                                              \
    "SELECT 銘柄コード FROM 銘柄 WHERE 銘柄コード >= ? AND 銘柄コード < ? ORDER BY 銘柄コード"

// Rank of a market by its first double-byte character.
int MarketRank(const String& market) {
    // A market whose first two bytes match an entry gets that entry's index plus one, so ranks run
    // from 1 to 5 in array order.
    static const char* const kOrder[] = {"東", "マ", "名", "札", "福"};
    // The size check keeps the two-byte view inside the string; a shorter market name skips the
    // loop and ranks 10.
    if (market.size() >= 2) {
        std::string_view head(market.data(), 2);
        for (int i = 0; i < 5; ++i)
            if (head == kOrder[i]) return i + 1;
    }
    // Every unmatched market shares rank 10, so GetMarkets orders those by their own byte order
    // after all ranked ones.
    return 10;
}

} // namespace

// A function-local static is built on the first call, so every caller shares this one object and
// its connection state.
CRanzel3& CRanzel3::GetInstance() {
    static CRanzel3 instance;
    return instance;
}

// Fetching into a local and moving it out only after both steps succeed leaves the caller's rows
// as they were on any failure.
bool CRanzel3::Query(const char* statement, const CDBParamList& params, int columns,
                     CDBRows& rows) {
    CDBRows fetched;
    if (!Execute(statement, params) || !Fetch(columns, fetched)) return false;
    rows = std::move(fetched);
    return true;
}

// A query that succeeds with no row still returns false, so callers cannot tell an absent value
// from a failed statement.
bool CRanzel3::QueryValue(const char* statement, const CDBParamList& params, CDBVar& value) {
    CDBRows rows;
    if (!Query(statement, params, 1, rows) || rows.empty()) return false;
    value = rows[0][0];
    return true;
}

// The list is cleared only after the query succeeded. An empty result therefore replaces old
// contents with nothing, while a failure keeps them.
bool CRanzel3::QueryCodes(const char* statement, const CDBParamList& params, StringList& codes) {
    CDBRows rows;
    if (!Query(statement, params, 1, rows)) return false;
    codes.clear();
    for (const CDBRow& row : rows)
        codes.push_back(row[0].GetText());
    return true;
}

// The fallback also covers a failed statement, so the caller gets the same value for "no rows" and
// "query error".
int CRanzel3::QueryMaxDate(const char* statement, const CDBParamList& params, int fallback) {
    CDBVar value;
    // MAX of no row is NULL, which arrives as the empty text.
    if (!QueryValue(statement, params, value) || value.GetText().empty()) return fallback;
    return value.GetDate();
}

// Success requires at least one changed row. An UPDATE that matches no key counts as failure,
// which lets Put report false when neither statement stored the row.
bool CRanzel3::Update(const char* statement, const CDBParamList& params) {
    return Execute(statement, params) && GetChangedRows() > 0;
}

// The update runs only when the insert returned false, because || short-circuits.
bool CRanzel3::Put(const char* insert, const CDBParamList& insertParams, const char* update,
                   const CDBParamList& updateParams) {
    // The insert fails for an existing key, or for any other reason; the
    // update then tells whether the row is stored.
    return Execute(insert, insertParams) || Update(update, updateParams);
}

// Schema and whole tables.

bool CRanzel3::CreateTables() {
    // The tables are created in this order. A failure stops the loop, and the tables already
    // created stay in place.
    static const char* const kTables[] = {
        "CREATE TABLE 銘柄(  銘柄コード CHAR(20),  種別 INTEGER,  市場 CHAR(20),  名称 "
        "VARCHAR(64),  売買単位 INTEGER,  業種 CHAR(20),  貸借 INTEGER,  発行済株式数 DOUBLE,  "
        "配当 REAL,  EPS REAL,  BPS REAL,  PRIMARY KEY(銘柄コード))",
        "CREATE TABLE 時系列(  銘柄コード CHAR(20),  足区分 INTEGER,  日時 DATETIME,  始値 REAL,  "
        "高値 REAL,  安値 REAL,  終値 REAL,  出来高 DOUBLE,  PRIMARY KEY(銘柄コード,足区分,日時))",
        "CREATE TABLE 信用残(  銘柄コード CHAR(20),  日付 INTEGER,  買残 DOUBLE,  売残 DOUBLE,  "
        "PRIMARY KEY(銘柄コード,日付))",
        "CREATE TABLE 分割(  銘柄コード CHAR(20),  日付 INTEGER,  分割比 REAL,  PRIMARY "
        "KEY(銘柄コード,日付))",
    };
    for (const char* statement : kTables)
        if (!Execute(statement)) return false;
    return true;
}

// These remove every row but keep the table definitions.
bool CRanzel3::DeleteAllBrands() {
    return Execute("DELETE FROM 銘柄");
}
bool CRanzel3::DeleteAllDivides() {
    return Execute("DELETE FROM 分割");
}
bool CRanzel3::DeleteAllMargins() {
    return Execute("DELETE FROM 信用残");
}
bool CRanzel3::DeleteAllPrices() {
    return Execute("DELETE FROM 時系列");
}

// The map is keyed by int, so pseudo-brands go in ascending numeric code order. Fields not set
// here keep the defaults of CBrandRecord. InsertBrand also turns a lending flag other than 0 into
// 1.
bool CRanzel3::InsertPrivateBrands() {
    std::map<int, CPrivateBrandEntry> entries;
    CPrivateBrand::GetInstance().GetAll(entries);
    for (const auto& [code, entry] : entries) {
        CBrandRecord record;
        record.code = IntToString(code);
        record.category = entry.category;
        record.name = entry.name;
        record.tradeUnit = 1;
        if (!InsertBrand(record)) return false;
    }
    return true;
}

// A failed query prints nothing and reports nothing.
void CRanzel3::DumpBrands() {
    // Columns in the order of the line's fields.
    CDBRows rows;
    if (!Query("SELECT 銘柄コード, 市場, 名称, 売買単位, 業種, 種別 FROM 銘柄", {}, 6, rows))
        return;
    for (const CDBRow& row : rows) {
        // The code is read through GetInt to match %d, and the unit is cast to unsigned to match
        // %u.
        String line =
            FormatText("[%d][%s][%s][%u株][%s][%d]\n", row[0].GetInt(), row[1].GetText().c_str(),
                       row[2].GetText().c_str(), static_cast<unsigned>(row[3].GetInt()),
                       row[4].GetText().c_str(), row[5].GetInt());
        std::fputs(line.c_str(), stdout);
    }
}

// Brands.

bool CRanzel3::GetAllBrands(std::vector<CBrandRecord>& records) {
    // reserve uses the row count so the loop below never reallocates.
    CDBRows rows;
    if (!Query("SELECT " BRAND_COLUMNS " FROM 銘柄 ORDER BY 銘柄コード", {}, 11, rows))
        return false;
    records.clear();
    records.reserve(rows.size());
    for (const CDBRow& row : rows)
        records.push_back(ReadBrand(row, false));
    return true;
}

// The code is the table's primary key, so at most one row can match.
bool CRanzel3::GetBrand(const std::string& code, CBrandRecord& record) {
    CDBRows rows;
    if (!Query("SELECT " BRAND_COLUMNS " FROM 銘柄 WHERE 銘柄コード = ?", {code}, 11, rows) ||
        rows.empty())
        return false;
    record = ReadBrand(rows[0], true);
    return true;
}

// Unlike GetMarket and GetBusiness, the name is returned without trimming its leading blanks.
String CRanzel3::GetName(const std::string& code) {
    CDBVar value;
    return QueryValue("SELECT 名称 FROM 銘柄 WHERE 銘柄コード = ?", {code}, value) ? value.GetText()
                                                                                   : String();
}

String CRanzel3::GetMarket(const std::string& code) {
    CDBVar value;
    return QueryValue("SELECT 市場 FROM 銘柄 WHERE 銘柄コード = ?", {code}, value) ? Trimmed(value)
                                                                                   : String();
}

String CRanzel3::GetBusiness(const std::string& code) {
    CDBVar value;
    return QueryValue("SELECT 業種 FROM 銘柄 WHERE 銘柄コード = ?", {code}, value) ? Trimmed(value)
                                                                                   : String();
}

// -1 marks a missing brand, so a stored unit of 0 stays distinguishable from no row.
int CRanzel3::GetTradeUnit(const std::string& code) {
    CDBVar value;
    return QueryValue("SELECT 売買単位 FROM 銘柄 WHERE 銘柄コード = ?", {code}, value)
               ? value.GetInt()
               : -1;
}

// The comparison is on text. With first "1300", the codes "13000" and "999" both pass, because
// "1300" is a prefix of "13000" and "9" > "1".
bool CRanzel3::GetCodesFrom(const std::string& first, StringList& codes) {
    return QueryCodes("SELECT 銘柄コード FROM 銘柄 WHERE 銘柄コード >= ? ORDER BY 銘柄コード",
                      {first}, codes);
}

// GetCodesFrom compares texts, so codes shorter or longer than four characters fall in by their
// leading characters.
bool CRanzel3::GetListedCodes(StringList& codes) {
    return GetCodesFrom("1300", codes);
}

// The half-open range ["1000", "1200") contains the currency range ["1100", "1200"), so currency
// codes also appear in this list.
bool CRanzel3::GetPrivateCodes(StringList& codes) {
    return QueryCodes(CODES_BETWEEN, {"1000", "1200"}, codes);
}

bool CRanzel3::GetCurrencyCodes(StringList& codes) {
    return QueryCodes(CODES_BETWEEN, {"1100", "1200"}, codes);
}

// GROUP BY yields each stored value once; the SQL order is then replaced by the rank sort below.
// The list is built locally so markets stays unchanged on failure.
bool CRanzel3::GetMarkets(StringList& markets) {
    CDBRows rows;
    if (!Query("SELECT 市場 FROM 銘柄 GROUP BY 市場 ORDER BY 市場", {}, 1, rows)) return false;
    StringList list;
    for (const CDBRow& row : rows)
        list.push_back(Trimmed(row[0]));
    // An example: a market starting with 名 ranks 3 and precedes one starting with 札, which ranks
    // 4. Two markets of equal rank fall back to a < b.
    std::sort(list.begin(), list.end(), [](const String& a, const String& b) {
        int ra = MarketRank(a), rb = MarketRank(b);
        return ra != rb ? ra < rb : a < b;
    });
    markets = std::move(list);
    return true;
}

// Same pattern as GetMarkets; the output list is replaced only after the query succeeded.
bool CRanzel3::GetBusinesses(StringList& businesses) {
    CDBRows rows;
    if (!Query("SELECT 業種 FROM 銘柄 GROUP BY 業種 ORDER BY 業種", {}, 1, rows)) return false;
    StringList list;
    for (const CDBRow& row : rows)
        list.push_back(Trimmed(row[0]));
    static const String kNone = "業種なし";
    // When exactly one side is kNone, the comparator returns true only if b is kNone, which pushes
    // kNone after everything else. Other pairs sort descending, so "B" precedes "A".
    std::sort(list.begin(), list.end(), [](const String& a, const String& b) {
        if ((a == kNone) != (b == kNone)) return b == kNone;
        return a > b;
    });
    businesses = std::move(list);
    return true;
}

bool CRanzel3::InsertBrandRow(const CBrandRecord& r, int lending) {
    return Execute("INSERT INTO 銘柄(銘柄コード, 種別, 市場, 名称, 売買単位, 業種, 貸借, "
                   "発行済株式数, 配当, EPS, BPS) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {r.code, r.category, r.market, r.name, r.tradeUnit, r.business, lending,
                    std::round(r.sharesIssued), r.dividend, r.eps, r.bps});
}

// Both the insert and the fallback update store record.lending unchanged, unlike InsertBrand.
bool CRanzel3::PutBrand(const CBrandRecord& record) {
    return InsertBrandRow(record, record.lending) || UpdateBrand(record);
}

bool CRanzel3::InsertBrand(const CBrandRecord& record) {
    return InsertBrandRow(record, record.lending != 0 ? 1 : 0);
}

// The code appears only in the WHERE clause, so an update never changes a brand's code. It also
// never creates a missing row.
bool CRanzel3::UpdateBrand(const CBrandRecord& r) {
    return Update("UPDATE 銘柄 SET 種別 = ?, 市場 = ?, 名称 = ?, 売買単位 = ?, 業種 = ?, 貸借 = ?, "
                  "発行済株式数 = ?, 配当 = ?, EPS = ?, BPS = ? WHERE 銘柄コード = ?",
                  {r.category, r.market, r.name, r.tradeUnit, r.business, r.lending,
                   std::round(r.sharesIssued), r.dividend, r.eps, r.bps, r.code});
}

bool CRanzel3::DeleteBrand(const std::string& code) {
    return Execute("DELETE FROM 銘柄 WHERE 銘柄コード = ?", {code});
}

// Splits.

bool CRanzel3::GetAllDivides(std::vector<CDivideRow>& result) {
    CDBRows rows;
    if (!Query("SELECT 銘柄コード, 日付, 分割比 FROM 分割 ORDER BY 日付", {}, 3, rows))
        return false;
    result.clear();
    for (const CDBRow& row : rows)
        result.push_back({row[0].GetText(), CDate().SetInt(row[1].GetInt()), row[2].GetDouble()});
    return true;
}

// The code column is not selected; the caller's code is copied into every row.
bool CRanzel3::GetDivides(const std::string& code, std::vector<CDivideRow>& result) {
    CDBRows rows;
    if (!Query("SELECT 日付, 分割比 FROM 分割 WHERE 銘柄コード = ? ORDER BY 日付", {code}, 2, rows))
        return false;
    result.clear();
    for (const CDBRow& row : rows)
        result.push_back({code, CDate().SetInt(row[0].GetInt()), row[1].GetDouble()});
    return true;
}

// The date is converted once so that the insert and the update bind the same integer key.
bool CRanzel3::PutDivide(const CDivideRow& row) {
    int date = row.date.ToInt();
    return Put("INSERT INTO 分割(銘柄コード, 日付, 分割比) VALUES(?, ?, ?)",
               {row.code, date, row.ratio},
               "UPDATE 分割 SET 分割比 = ? WHERE 銘柄コード = ? AND 日付 = ?",
               {row.ratio, row.code, date});
}

bool CRanzel3::DeleteDivides(const std::string& code) {
    return Execute("DELETE FROM 分割 WHERE 銘柄コード = ?", {code});
}

// Margin balances.

bool CRanzel3::QueryMargins(const char* statement, const CDBParamList& params,
                            const std::string& code, std::vector<CMarginRow>& result) {
    // Columns arrive as date, buy, sell. The code in each row comes from the caller, not from the
    // result.
    CDBRows rows;
    if (!Query(statement, params, 3, rows)) return false;
    result.clear();
    for (const CDBRow& row : rows)
        result.push_back(
            {code, CDate(row[0].GetText().c_str()), row[1].GetDouble(), row[2].GetDouble()});
    return true;
}

bool CRanzel3::GetMargins(const std::string& code, std::vector<CMarginRow>& rows) {
    return QueryMargins("SELECT 日付, 買残, 売残 FROM 信用残 WHERE 銘柄コード = ? ORDER BY 日付",
                        {code}, code, rows);
}

bool CRanzel3::GetMarginsBetween(const std::string& code, const CDate& first, const CDate& last,
                                 std::vector<CMarginRow>& rows) {
    // Both bounds are inclusive and are bound as integers from ToInt.
    return QueryMargins("SELECT 日付, 買残, 売残 FROM 信用残 WHERE 銘柄コード = ? AND 日付 >= ? "
                        "AND 日付 <= ? ORDER BY 日付",
                        {code, first.ToInt(), last.ToInt()}, code, rows);
}

bool CRanzel3::PutMargin(const CMarginRow& row) {
    int date = row.date.ToInt();
    return Put("INSERT INTO 信用残(銘柄コード, 日付, 買残, 売残) VALUES(?, ?, ?, ?)",
               {row.code, date, row.buy, row.sell},
               "UPDATE 信用残 SET 買残 = ?, 売残 = ? WHERE 銘柄コード = ? AND 日付 = ?",
               {row.buy, row.sell, row.code, date});
}

bool CRanzel3::DeleteMargins(const std::string& code) {
    return Execute("DELETE FROM 信用残 WHERE 銘柄コード = ?", {code});
}

// This covers every code, with both bounds inclusive.
bool CRanzel3::DeleteMarginsBetween(const CDate& first, const CDate& last) {
    return Execute("DELETE FROM 信用残 WHERE 日付 >= ? AND 日付 <= ?",
                   {first.ToInt(), last.ToInt()});
}

// Prices.

bool CRanzel3::QueryPrices(const char* statement, const CDBParamList& params,
                           const std::string& code, std::vector<CPriceRow>& result) {
    // The six values map to open, high, low, close and volume after the date, in PRICE_COLUMNS
    // order.
    CDBRows rows;
    if (!Query(statement, params, 6, rows)) return false;
    result.clear();
    for (const CDBRow& row : rows)
        result.push_back({code, CDate(row[0].GetText().c_str()), row[1].GetDouble(),
                          row[2].GetDouble(), row[3].GetDouble(), row[4].GetDouble(),
                          row[5].GetDouble()});
    return true;
}

bool CRanzel3::GetPrices(const std::string& code, std::vector<CPriceRow>& rows) {
    return QueryPrices("SELECT " PRICE_COLUMNS " FROM 時系列 WHERE 銘柄コード = ? ORDER BY 日時",
                       {code}, code, rows);
}

// Unlike the margin range, the bounds are bound as CDate values; both ends are inclusive.
bool CRanzel3::GetPricesBetween(const std::string& code, const CDate& first, const CDate& last,
                                std::vector<CPriceRow>& rows) {
    return QueryPrices("SELECT " PRICE_COLUMNS " FROM 時系列 WHERE 銘柄コード = ? AND 日時 >= ? "
                       "AND 日時 <= ? ORDER BY 日時",
                       {code, first, last}, code, rows);
}

// The date in each row comes from the argument, since the statement selects the code column in its
// place.
bool CRanzel3::GetPricesOn(const CDate& date, std::vector<CPriceRow>& result) {
    CDBRows rows;
    if (!Query("SELECT 銘柄コード, 始値, 高値, 安値, 終値, 出来高 FROM 時系列 WHERE 日時 = ?",
               {date}, 6, rows))
        return false;
    result.clear();
    for (const CDBRow& row : rows)
        result.push_back({row[0].GetText(), date, row[1].GetDouble(), row[2].GetDouble(),
                          row[3].GetDouble(), row[4].GetDouble(), row[5].GetDouble()});
    return true;
}

// The code is bound twice, once for the outer filter and once for the subquery. Only the first
// returned row is kept.
bool CRanzel3::GetLastPrice(const std::string& code, CPriceRow& row) {
    std::vector<CPriceRow> rows;
    if (!QueryPrices("SELECT " PRICE_COLUMNS " FROM 時系列 WHERE 銘柄コード = ? AND 日時 = "
                     "(SELECT MAX(日時) FROM 時系列 WHERE 銘柄コード = ?)",
                     {code, code}, code, rows) ||
        rows.empty())
        return false;
    row = rows[0];
    return true;
}

// 0 is returned when no price exists or the query fails.
double CRanzel3::GetLastClose(const std::string& code) {
    CPriceRow row;
    return GetLastPrice(code, row) ? row.close : 0;
}

// This falls back to 0, while the two date readers below fall back to -1.
int CRanzel3::GetLastPriceDate(const std::string& code) {
    return QueryMaxDate("SELECT MAX(日時) FROM 時系列 WHERE 銘柄コード = ?", {code}, 0);
}

int CRanzel3::GetReferenceLastDate() {
    return QueryMaxDate("SELECT MAX(日時) FROM 時系列 WHERE 銘柄コード = ?", {"7203"}, -1);
}

int CRanzel3::GetLastPriceDateOfAll() {
    return QueryMaxDate("SELECT MAX(日時) FROM 時系列", {}, -1);
}

// An empty result is a success with found set to false; found stays untouched when the statement
// fails.
bool CRanzel3::HasPrice(const std::string& code, const CDate& date, bool& found) {
    CDBRows rows;
    if (!Query("SELECT 銘柄コード FROM 時系列 WHERE 日時 = ? AND 銘柄コード = ?", {date, code}, 1,
               rows))
        return false;
    found = !rows.empty();
    return true;
}

bool CRanzel3::PutPrice(const CPriceRow& row) {
    return InsertPrice(row) || UpdatePrice(row);
}

// Every row inserted here gets 足区分 0, which is part of the primary key with code and date.
bool CRanzel3::InsertPrice(const CPriceRow& r) {
    return Execute("INSERT INTO 時系列(銘柄コード, 足区分, 日時, 始値, 高値, 安値, 終値, 出来高) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                   {r.code, 0, r.date, r.open, r.high, r.low, r.close, r.volume});
}

// The WHERE clause does not test 足区分, so every row of that code and date is updated whatever its
// 足区分.
bool CRanzel3::UpdatePrice(const CPriceRow& r) {
    return Update("UPDATE 時系列 SET 始値 = ?, 高値 = ?, 安値 = ?, 終値 = ?, 出来高 = ? "
                  "WHERE 銘柄コード = ? AND 日時 = ?",
                  {r.open, r.high, r.low, r.close, r.volume, r.code, r.date});
}

bool CRanzel3::DeletePrices(const std::string& code) {
    return Execute("DELETE FROM 時系列 WHERE 銘柄コード = ?", {code});
}

// This spans all codes, with both bounds inclusive.
bool CRanzel3::DeletePricesBetween(const CDate& first, const CDate& last) {
    return Execute("DELETE FROM 時系列 WHERE 日時 >= ? AND 日時 <= ?", {first, last});
}

// This removes the rows of every code on that date.
bool CRanzel3::DeletePricesOn(const CDate& date) {
    return Execute("DELETE FROM 時系列 WHERE 日時 = ?", {date});
}
