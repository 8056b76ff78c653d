// Columns and cell texts of the four display dialogs. Each Load opens the
// database anew and closes it when it returns.
#include "dbtool/TableDisplay.h"

#include <memory>

#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"
#include "core/PrivateBrand.h"
#include "core/Ranzel3.h"
#include "core/TextUtil.h"

namespace {

// Twelve columns in the order LoadBrands fills each row's cells; the list shows cell c under
// column c, so moving or adding a column means changing the row built there too.
const std::vector<CTableDisplay::Column> kBrandColumns = {
    {"No.", 40, true},          {"コード", 45, true}, {"分類", 50, false},    {"市場", 60, false},
    {"業種", 80, false},        {"名称", 160, false}, {"単元株数", 60, true}, {"貸借", 50, true},
    {"発行済株式数", 90, true}, {"配当", 50, true},   {"EPS", 50, true},      {"BPS", 50, true}};
// Four columns, one for each cell LoadDivides pushes per row, in the same order.
const std::vector<CTableDisplay::Column> kDivideColumns = {
    {"コード", 45, true}, {"名称", 110, false}, {"日付", 75, true}, {"分割比", 60, true}};
// Eight columns, one for each cell of the rows LoadPrices builds.
const std::vector<CTableDisplay::Column> kPriceColumns = {
    {"コード", 45, true}, {"名称", 110, false}, {"日付", 75, true}, {"始値", 60, true},
    {"高値", 60, true},   {"安値", 60, true},   {"終値", 60, true}, {"出来高", 80, true}};
// Five columns, one for each cell of the rows LoadMargins builds.
const std::vector<CTableDisplay::Column> kMarginColumns = {{"コード", 45, true},
                                                           {"名称", 110, false},
                                                           {"日付", 75, true},
                                                           {"買い残", 70, true},
                                                           {"売り残", 70, true}};

// Any lending value but 0, 1 and 2 gets the same placeholder as an unknown name, so bad data still
// gives a row.
const char* LendingText(int lending) {
    switch (lending) {
    case 0:
        return "----";
    case 1:
        return "信用";
    case 2:
        return "貸借";
    default:
        return "(不明)";
    }
}

// Fields are printed without zero padding: year 2024, month 3, day 5 give "2024/3/5".
String DateText(const CDate& date) {
    return FormatText("%u/%u/%u", static_cast<unsigned>(date.year),
                      static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
}

// The brand's name from the brand table, "(不明)" when it has none.
String NameOf(CRanzel3& database, const String& code) {
    String name = database.GetName(code);
    return name.empty() ? String("(不明)") : name;
}

} // namespace

CTableDisplay::CTableDisplay(Kind kind, String databasePath, String folder)
    : m_kind(kind), m_databasePath(std::move(databasePath)), m_folder(std::move(folder)) {}

// Margin breaks out to the return after the switch, which also catches a Kind value outside the
// four cases, so every path returns a column list.
const std::vector<CTableDisplay::Column>& CTableDisplay::GetColumns() const {
    switch (m_kind) {
    case Kind::Brand:
        return kBrandColumns;
    case Kind::Divide:
        return kDivideColumns;
    case Kind::Price:
        return kPriceColumns;
    case Kind::Margin:
        break;
    }
    return kMarginColumns;
}

bool CTableDisplay::Load(const String& code, String& message) {
    switch (m_kind) {
    case Kind::Brand:
        return LoadBrands(message);
    case Kind::Divide:
        return LoadDivides(code, message);
    case Kind::Price:
        return LoadPrices(code, message);
    case Kind::Margin:
        break;
    }
    return LoadMargins(code, message);
}

// The database is opened before the code is checked, so when both fail the user sees the database
// message.
bool CTableDisplay::OpenForCode(CRanzel3& database, const String& code, String& message) const {
    if (!database.OpenDatabase(m_databasePath)) {
        message = "データベースを開くことができませんでした";
        return false;
    }
    if (code.empty()) {
        message = "銘柄コードを正しく入力してください";
        return false;
    }
    return true;
}

// Opens the database directly rather than through OpenForCode, because this table needs no code.
bool CTableDisplay::LoadBrands(String& message) {
    CRanzel3 database;
    if (!database.OpenDatabase(m_databasePath)) {
        message = "データベースを開くことができませんでした";
        return false;
    }
    std::vector<CBrandRecord> records;
    if (!database.GetAllBrands(records)) {
        message = "銘柄テーブルを取得できませんでした";
        return false;
    }
    // An empty table is a failure too; every failure returns before m_rows is cleared, so the
    // previous rows stay shown.
    if (records.empty()) {
        message = "銘柄データは存在しません";
        return false;
    }
    m_rows.clear();
    m_rows.reserve(records.size());
    // The first cell counts rows as they are added: m_rows.size() + 1 is 1 for the first record
    // and 2 for the second, in GetAllBrands order. The share count is rounded to a whole number,
    // and dividend, EPS and BPS get two decimals, so 12.5 becomes "12.50".
    for (const CBrandRecord& r : records)
        m_rows.push_back({FormatText("%u", static_cast<unsigned>(m_rows.size() + 1)), r.code,
                          GetCategoryName(r.category), r.market, r.business, r.name,
                          FormatText("%u株", static_cast<unsigned>(r.tradeUnit)),
                          LendingText(r.lending), FormatText("%.0f", r.sharesIssued),
                          FormatText("%.2f", r.dividend), FormatText("%.2f", r.eps),
                          FormatText("%.2f", r.bps)});
    return true;
}

bool CTableDisplay::LoadDivides(const String& code, String& message) {
    CRanzel3 database;
    if (!OpenForCode(database, code, message)) return false;
    std::vector<CDivideRow> divides;
    if (!database.GetDivides(code, divides)) {
        message = "分割テーブルを取得できませんでした";
        return false;
    }
    if (divides.empty()) {
        message = "指定された銘柄の分割データは存在しません";
        return false;
    }
    // The name is looked up once and repeated in every row; an empty name becomes the placeholder.
    const String name = NameOf(database, code);
    m_rows.clear();
    for (const CDivideRow& d : divides)
        m_rows.push_back({code, name, DateText(d.date), FormatText("%.2f", d.ratio)});
    return true;
}

bool CTableDisplay::LoadPrices(const String& code, String& message) {
    CRanzel3 database;
    if (!OpenForCode(database, code, message)) return false;
    CChart chart;
    // Bars come from the file loader over m_folder, not from the database, which serves here only
    // for the open check and the name. One false result covers both a read failure and a code
    // without data, so one message names both.
    if (!chart.Load(std::make_unique<CChartLoaderFile>(m_folder, code, 0))) {
        message = "DBの読み出しに失敗したか指定された銘柄の株価データは存在しません";
        return false;
    }
    const String name = NameOf(database, code);
    m_rows.clear();
    m_rows.reserve(chart.size());
    for (const CDayRecord& bar : chart)
        m_rows.push_back({code, name, DateText(bar.date), FormatSignedChange(bar.open, true),
                          FormatSignedChange(bar.high, true), FormatSignedChange(bar.low, true),
                          FormatSignedChange(bar.close, true),
                          FormatSignedChange(bar.volume, true)});
    return true;
}

bool CTableDisplay::LoadMargins(const String& code, String& message) {
    CRanzel3 database;
    if (!OpenForCode(database, code, message)) return false;
    CMargin margin;
    // Same pattern as LoadPrices, with the margin loader over the same folder.
    if (!margin.Load(std::make_unique<CMarginLoaderFile>(m_folder, code, 0))) {
        message = "DBの読み出しに失敗したか指定された銘柄の信用残データは存在しません";
        return false;
    }
    const String name = NameOf(database, code);
    m_rows.clear();
    m_rows.reserve(margin.size());
    for (const CMarginRecord& entry : margin)
        m_rows.push_back({code, name, DateText(entry.date), FormatSignedChange(entry.buy, true),
                          FormatSignedChange(entry.sell, true)});
    return true;
}
