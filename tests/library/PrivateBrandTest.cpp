// The pseudo-brand table, its addresses on the page host or from the
// settings, the code tests and the category names.
#include "core/PrivateBrand.h"

#include "core/SettingsDocument.h"

#include <gtest/gtest.h>

TEST(PrivateBrand, LookupReadsTheCodesNumber) {
    const CPrivateBrand& table = CPrivateBrand::GetInstance();
    // The lookup reads the code's number. A leading zero, a leading space and a trailing letter
    // all resolve to entry 1101.
    for (const char* code : {"1101", "01101", " 1101", "1101A"}) {
        CPrivateBrandEntry e = table.Lookup(code);
        EXPECT_EQ(e.code, 1101) << code;
        EXPECT_EQ(e.category, 4) << code;
        EXPECT_EQ(e.name, "米ドル／円") << code;
        EXPECT_EQ(e.sourceNumber, 551) << code;
    }
    // Codes outside the table, empty codes and non-numeric codes all give an entry whose code,
    // category and name are zero or empty.
    for (const char* code : {"1301", "", "abc", "1000"}) {
        CPrivateBrandEntry e = table.Lookup(code);
        EXPECT_EQ(e.code, 0) << code;
        EXPECT_EQ(e.category, 0) << code;
        EXPECT_EQ(e.name, "") << code;
    }
    EXPECT_EQ(table.Lookup("1051").name, "日経225先物");
    EXPECT_EQ(table.Lookup("1051").category, 5);
}

TEST(PrivateBrand, AddressesOnThePageHostUnlessSet) {
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    // The table is a local one, so the page host set below stays within this test. The settings
    // document, however, is shared.
    CPrivateBrand table;
    // Without a page host, no address can be built.
    EXPECT_EQ(table.Lookup("1001").historyUrl, "") << "no host, no address";

    // With a host, addresses use https on that host and port. For 1107 the history comes from
    // another page than its quote. Rows 1004 and 1051 have no pages, and 1150 is not in the table.
    table.SetPageHost("quote.example:8443");
    const struct {
        const char* code;
        const char* history;
        const char* quote;
    } pages[] = {
        {"1001",
         "https://quote.example:8443/contents/"
         "marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=54&exctype=02&contents=2",
         "https://quote.example:8443/contents/"
         "marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=54&exctype=02"},
        {"1003",
         "https://quote.example:8443/contents/"
         "marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=0091&exctype=01&contents=2",
         "https://quote.example:8443/contents/"
         "marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=0091&exctype=01"},
        {"1107",
         "https://quote.example:8443/contents/"
         "historicalTbody.aspx?cntcode=US&skubun=8&stkcode=ZARJPY&exctype=000&pnum=3M",
         "https://quote.example:8443/contents/"
         "marketdetail.aspx?&cntcode=US&skubun=8&stkcode=ZARJPY&exctype=000"},
        {"1004", "", ""},
        {"1051", "", ""},
        {"1150", "", ""}, // a currency code the table does not hold
    };
    for (const auto& p : pages) {
        const CPrivateBrandEntry entry = table.Lookup(p.code);
        EXPECT_EQ(entry.historyUrl, p.history) << p.code;
        EXPECT_EQ(entry.quoteUrl, p.quote) << p.code;
    }
    // With the host cleared, any address seen next can only come from the settings.
    table.SetPageHost("");

    // Keys are the address kind, an underscore and the code. A value set here wins over the page
    // host. A row without pages still reads none, as 1004 shows.
    CVariantMap& section = settings.GetSection("PrivateBrand");
    section.Set("HistoryURL_1001", "https://quotes.example/h?c=54");
    section.Set("QuoteURL_1001", "https://quotes.example/q?c=54");
    section.Set("QuoteURL_1004", "https://quotes.example/dow");
    CPrivateBrandEntry nikkei = table.Lookup("1001");
    EXPECT_EQ(nikkei.historyUrl, "https://quotes.example/h?c=54");
    EXPECT_EQ(nikkei.quoteUrl, "https://quotes.example/q?c=54");
    EXPECT_EQ(table.Lookup("1004").quoteUrl, "") << "a row without pages reads none";
    table.SetPageHost("quote.example");
    EXPECT_EQ(table.Lookup("1001").quoteUrl, "https://quotes.example/q?c=54") << "set wins";

    // GetAll should replace the map's contents, so the placeholder key 42 disappears. The 14
    // entries run from 1001 upward and carry the addresses from the settings.
    std::map<int, CPrivateBrandEntry> all{{42, {}}};
    table.GetAll(all);
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all.begin()->first, 1001);
    EXPECT_EQ(all.begin()->second.quoteUrl, "https://quotes.example/q?c=54");
    EXPECT_EQ(all.rbegin()->second.name, "香港ドル／円");
    // Empties the shared section so that later tests start without address overrides.
    settings.GetSection("PrivateBrand").clear();
}

TEST(PrivateBrand, CodeTests) {
    struct Case {
        const char* code;
        bool digits, privateCode, currency, exchange, stock;
    };
    // The columns are all-digits, private, currency, exchange and stock. "1301" is all digits but
    // not private. "130A" and "1301A" pass only the stock test. Five digits, a leading zero, two
    // digits, lowercase, two letters and surrounding whitespace all fail the stock test.
    const Case cases[] = {
        {"1001", true, true, false, true, true},
        {"1003", true, true, false, true, true},
        {"1004", true, true, false, false, true},
        {"1051", true, true, false, false, true},
        {"1105", true, true, true, true, true},
        {"1109", true, true, true, true, true},
        {"1200", true, true, false, false, true},
        {"1301", true, false, false, false, true},
        {"130A", false, false, false, false, true},
        {"1301A", false, false, false, false, true},
        {"1301AB", false, false, false, false, false},
        {"1301a", false, false, false, false, false},
        {"10000", true, true, false, false, false},
        {"01105", true, true, false, false, false},
        {"13", true, true, false, false, false},
        {"", false, false, false, false, false},
        {" 1301", false, false, false, false, false},
        {"1301\n", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAllDigits(c.code), c.digits) << '[' << c.code << ']';
        EXPECT_EQ(IsPrivateCode(c.code), c.privateCode) << '[' << c.code << ']';
        EXPECT_EQ(IsCurrencyCode(c.code), c.currency) << '[' << c.code << ']';
        EXPECT_EQ(IsExchangeCode(c.code), c.exchange) << '[' << c.code << ']';
        EXPECT_EQ(IsStockCode(c.code), c.stock) << '[' << c.code << ']';
    }
}

TEST(PrivateBrand, CategoryNames) {
    const char* names[] = {"なし", "株", "ETF", "指数", "為替", "先物", "REIT"};
    // Indices 0 to 6 have names. The values 7 and -1 both fall back to the unknown name.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetCategoryName(i), names[i]);
    EXPECT_EQ(GetCategoryName(7), "(不明)");
    EXPECT_EQ(GetCategoryName(-1), "(不明)");
}
