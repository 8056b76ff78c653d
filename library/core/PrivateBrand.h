// The pseudo-brands (indexes, the index future, exchange rates) that are
// charted like brands, and the tests that tell codes apart by their form.
#pragma once

#include "core/String.h"

#include <map>
#include <string_view>

struct CPrivateBrandEntry {
    int code = 0;
    int category = 0; // 3 index, 4 exchange rate, 5 future
    String name;
    int sourceNumber = 0; // kept with the row; nothing interprets it
    String historyUrl;    // recent history (about three months); empty when none
    String quoteUrl;      // the current quote; empty when none
};

// The quote pages of the rows that have them lie on one quote site: an
// address is "https://" + the page host + the row's path and query. The
// settings section "PrivateBrand" (keys "HistoryURL_<code>",
// "QuoteURL_<code>") replaces any of them, read at every call so that a
// changed setting counts at once.
class CPrivateBrand {
public:
    CPrivateBrand();
    virtual ~CPrivateBrand() = default;

    static CPrivateBrand& GetInstance();

    // The quote site's host[:port], set once at start-up before any job
    // runs; until then the addresses not set in the settings are empty.
    void SetPageHost(const String& host);

    // The row whose code is the text's leading number, or an empty entry.
    CPrivateBrandEntry Lookup(std::string_view code) const;
    // The address that the settings give under the key and the code
    // ("HistoryURL_1001"); empty when they give none.
    static String SettingAddress(const char* key, int code);
    // Replaces the map's contents by every row.
    void GetAll(std::map<int, CPrivateBrandEntry>& out) const;

private:
    struct Row {
        CPrivateBrandEntry entry; // without addresses
        String historyPath;       // empty when the row has no pages
        String quotePath;
    };

    CPrivateBrandEntry WithAddresses(const Row& row) const;
    String Address(const char* key, int code, const String& path) const;

    std::map<int, Row> m_rows;
    String m_pageHost;
};

// "なし", "株", "ETF", "指数", "為替", "先物", "REIT" for 0 to 6; "(不明)" otherwise.
String GetCategoryName(int category);
// At least one ASCII digit and nothing else.
bool IsAllDigits(std::string_view code);
// Digits only, numbered below 1300 or above 9999: pseudo-brands and other
// codes that have no margin data.
bool IsPrivateCode(std::string_view code);
// Exactly four characters numbered 1100 to 1199.
bool IsCurrencyCode(std::string_view code);
// The codes whose quotes come from the index and exchange-rate pages: the
// currencies and the numbers 1001 to 1003.
bool IsExchangeCode(std::string_view code);
// Three or four digits and at most one capital letter.
bool IsStockCode(std::string_view code);
