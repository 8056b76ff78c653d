// The built-in pseudo-brand table and the code tests. Quote addresses are
// not built in: they come from the settings, empty until a user sets them.
#include "core/PrivateBrand.h"

#include "core/SettingsDocument.h"

#include <iterator>

namespace {

struct BuiltinRow {
    int code;
    int category;
    const char* name;
    int sourceNumber;
    bool hasPages;
};

const BuiltinRow kBuiltinRows[] = {
    {1001, 3, "日経平均", 100000018, true},   {1002, 3, "TOPIX", 100, true},
    {1003, 3, "JASDAQ指数", 900, true},       {1004, 3, "NYダウ", 0, false},
    {1051, 5, "日経225先物", 0, false},       {1101, 4, "米ドル／円", 551, true},
    {1102, 4, "ユーロ／円", 552, true},       {1103, 4, "英ポンド／円", 555, true},
    {1104, 4, "豪ドル／円", 554, true},       {1105, 4, "NZドル／円", 556, true},
    {1106, 4, "カナダドル／円", 557, true},   {1107, 4, "南アランド／円", 592, true},
    {1108, 4, "スイスフラン／円", 558, true}, {1109, 4, "香港ドル／円", 559, true},
};

// The leading decimal number of a code text: blanks skipped, 0 when none.
int CodeNumber(std::string_view code) {
    return LeadingInt(code);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

String SettingText(std::string_view key) {
    // Looked up without GetSection, which would add an empty section to the file.
    const auto& sections = CSettingsDocument::GetInstance().GetSections();
    auto section = sections.find(std::string_view("PrivateBrand"));
    if (section == sections.end()) return {};
    CVariant value = section->second.Get(key);
    return value.IsNull() ? String() : value.ToString();
}

} // namespace

CPrivateBrand::CPrivateBrand() {
    for (const BuiltinRow& r : kBuiltinRows)
        m_rows[r.code] = Row{{r.code, r.category, r.name, r.sourceNumber, {}, {}}, r.hasPages};
}

CPrivateBrand& CPrivateBrand::GetInstance() {
    static CPrivateBrand instance;
    return instance;
}

CPrivateBrandEntry CPrivateBrand::WithAddresses(const Row& row) {
    CPrivateBrandEntry entry = row.entry;
    if (row.hasPages) {
        entry.historyUrl = SettingText(FormatText("HistoryURL_%d", entry.code));
        entry.quoteUrl = SettingText(FormatText("QuoteURL_%d", entry.code));
    }
    return entry;
}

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
    if (category < 0 || category >= static_cast<int>(std::size(kNames))) return "(不明)";
    return kNames[category];
}

bool IsAllDigits(std::string_view code) {
    if (code.empty()) return false;
    for (char c : code)
        if (!IsDigit(c)) return false;
    return true;
}

bool IsPrivateCode(std::string_view code) {
    if (!IsAllDigits(code)) return false;
    int number = CodeNumber(code);
    return number < 1300 || number > 9999;
}

bool IsCurrencyCode(std::string_view code) {
    int number = CodeNumber(code);
    return code.size() == 4 && number >= 1100 && number <= 1199;
}

bool IsExchangeCode(std::string_view code) {
    int number = CodeNumber(code);
    return IsCurrencyCode(code) || (number >= 1001 && number <= 1003);
}

bool IsStockCode(std::string_view code) {
    size_t digits = 0;
    while (digits < code.size() && IsDigit(code[digits]))
        ++digits;
    if (digits < 3 || digits > 4) return false;
    std::string_view rest = code.substr(digits);
    return rest.empty() || (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z');
}
