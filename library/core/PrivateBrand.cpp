// The built-in pseudo-brand table and the code tests. The quote pages'
// addresses are the table's paths on the quote site whose host start-up
// sets; settings may replace any of them.
#include "core/PrivateBrand.h"

#include "core/SettingsDocument.h"

#include <iterator>

namespace {

// One built-in pseudo-brand; category uses the numbering of GetCategoryName, so 3 is an index, 4
// an exchange rate and 5 a future.
struct BuiltinRow {
    int code;
    int category;
    const char* name;
    int sourceNumber;
    // The pages' paths and queries: an index's own, or a currency pair's
    // name put into the pair pages' forms below; none for the other rows.
    const char* historyPath;
    const char* quotePath;
    const char* currencyPair;
};

// The constructor fills "%s" with a row's currencyPair through FormatText, so one form serves
// every exchange-rate row.
const char kPairHistoryPath[] =
    "/contents/historicalTbody.aspx?cntcode=US&skubun=8&stkcode=%s&exctype=000&pnum=3M";
const char kPairQuotePath[] =
    "/contents/marketdetail.aspx?&cntcode=US&skubun=8&stkcode=%s&exctype=000";

// The constructor keys these rows by code in a std::map, so Lookup and GetAll see them ordered by
// code number, not by their order here.
const BuiltinRow kBuiltinRows[] = {
    {1001, 3, "日経平均", 100000018,
     "/contents/marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=54&exctype=02&contents=2",
     "/contents/marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=54&exctype=02", nullptr},
    {1002, 3, "TOPIX", 100,
     "/contents/marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=0000&exctype=01&contents=2",
     "/contents/marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=0000&exctype=01", nullptr},
    {1003, 3, "JASDAQ指数", 900,
     "/contents/marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=0091&exctype=01&contents=2",
     "/contents/marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=0091&exctype=01", nullptr},
    {1004, 3, "NYダウ", 0, nullptr, nullptr, nullptr},
    {1051, 5, "日経225先物", 0, nullptr, nullptr, nullptr},
    {1101, 4, "米ドル／円", 551, nullptr, nullptr, "USDJPY"},
    {1102, 4, "ユーロ／円", 552, nullptr, nullptr, "EURJPY"},
    {1103, 4, "英ポンド／円", 555, nullptr, nullptr, "GBPJPY"},
    {1104, 4, "豪ドル／円", 554, nullptr, nullptr, "AUDJPY"},
    {1105, 4, "NZドル／円", 556, nullptr, nullptr, "NZDJPY"},
    {1106, 4, "カナダドル／円", 557, nullptr, nullptr, "CADJPY"},
    {1107, 4, "南アランド／円", 592, nullptr, nullptr, "ZARJPY"},
    {1108, 4, "スイスフラン／円", 558, nullptr, nullptr, "CHFJPY"},
    {1109, 4, "香港ドル／円", 559, nullptr, nullptr, "HKDJPY"},
};

// The leading decimal number of a code text: blanks skipped, 0 when none.
int CodeNumber(std::string_view code) {
    // Lookup relies on this, so "1001" and "1001X" both find row 1001.
    return LeadingInt(code);
}

// Only ASCII digits count, with no locale consulted, so bytes of multibyte text never pass.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Read at every call, so a changed setting counts at once; a missing section or key gives empty
// text.
String SettingText(std::string_view key) {
    // Looked up without GetSection, which would add an empty section to the file.
    const auto& sections = CSettingsDocument::GetInstance().GetSections();
    auto section = sections.find(std::string_view("PrivateBrand"));
    if (section == sections.end()) return {};
    CVariant value = section->second.Get(key);
    return value.IsNull() ? String() : value.ToString();
}

} // namespace

// The entries' two address fields stay empty here; WithAddresses fills copies of them at each
// call.
CPrivateBrand::CPrivateBrand() {
    for (const BuiltinRow& r : kBuiltinRows) {
        Row& row = m_rows[r.code];
        row.entry = {r.code, r.category, r.name, r.sourceNumber, {}, {}};
        if (r.currencyPair) {
            // For "USDJPY" the quote path becomes the form with stkcode=USDJPY.
            row.historyPath = FormatText(kPairHistoryPath, r.currencyPair);
            row.quotePath = FormatText(kPairQuotePath, r.currencyPair);
        } else if (r.historyPath) {
            row.historyPath = r.historyPath;
            row.quotePath = r.quotePath;
        }
    }
}

CPrivateBrand& CPrivateBrand::GetInstance() {
    static CPrivateBrand instance;
    return instance;
}

void CPrivateBrand::SetPageHost(const String& host) {
    m_pageHost = host;
}

// The key and the code are joined as text: "QuoteURL_" and 1101 give "QuoteURL_1101".
String CPrivateBrand::SettingAddress(const char* key, int code) {
    return SettingText(FormatText("%s%d", key, code));
}

String CPrivateBrand::Address(const char* key, int code, const String& path) const {
    // A row without a path gets no address, even when the settings give one for its code.
    if (path.empty()) return {};
    String set = SettingAddress(key, code);
    if (!set.empty()) return set;
    return m_pageHost.empty() ? String() : "https://" + m_pageHost + path;
}

CPrivateBrandEntry CPrivateBrand::WithAddresses(const Row& row) const {
    CPrivateBrandEntry entry = row.entry;
    entry.historyUrl = Address("HistoryURL_", entry.code, row.historyPath);
    entry.quoteUrl = Address("QuoteURL_", entry.code, row.quotePath);
    return entry;
}

// An unknown code, or text without a leading number, gives an entry whose code is 0.
CPrivateBrandEntry CPrivateBrand::Lookup(std::string_view code) const {
    auto it = m_rows.find(CodeNumber(code));
    return it == m_rows.end() ? CPrivateBrandEntry() : WithAddresses(it->second);
}

void CPrivateBrand::GetAll(std::map<int, CPrivateBrandEntry>& out) const {
    out.clear();
    for (const auto& [code, row] : m_rows)
        out[code] = WithAddresses(row);
}

String GetCategoryName(int category) {
    static const char* const kNames[] = {"なし", "株", "ETF", "指数", "為替", "先物", "REIT"};
    // Out-of-range numbers, negative ones included, give "(不明)" rather than reading outside the
    // table.
    if (category < 0 || category >= static_cast<int>(std::size(kNames))) return "(不明)";
    return kNames[category];
}

bool IsAllDigits(std::string_view code) {
    if (code.empty()) return false;
    for (char c : code)
        if (!IsDigit(c)) return false;
    return true;
}

// "1101" gives 1101 and passes, "7203" fails, "12345" passes, and "1300A" fails for its letter.
bool IsPrivateCode(std::string_view code) {
    if (!IsAllDigits(code)) return false;
    int number = CodeNumber(code);
    return number < 1300 || number > 9999;
}

bool IsCurrencyCode(std::string_view code) {
    int number = CodeNumber(code);
    // The length test comes first in effect: "01101" has number 1101 but five characters, so it
    // fails.
    return code.size() == 4 && number >= 1100 && number <= 1199;
}

bool IsExchangeCode(std::string_view code) {
    int number = CodeNumber(code);
    // The 1001 to 1003 test has no length check, so "01002" passes while "01101" does not.
    return IsCurrencyCode(code) || (number >= 1001 && number <= 1003);
}

bool IsStockCode(std::string_view code) {
    size_t digits = 0;
    while (digits < code.size() && IsDigit(code[digits]))
        ++digits;
    // "720", "7203" and "7203A" pass; "72", "12345", "7203a" and "7203AB" fail.
    if (digits < 3 || digits > 4) return false;
    std::string_view rest = code.substr(digits);
    return rest.empty() || (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z');
}
