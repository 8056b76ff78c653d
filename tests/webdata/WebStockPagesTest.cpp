// The stock page reader's parsers on small pages that carry exactly the
// markers they look for: both brand-page layouts and the normalisation of
// brand records, the stock list, splits, history, margins and latest prices.
#include "webdata/WebStock.h"

#include "PageFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The page has both layouts' markers: a main-tab block and a PriceBoardMain name span. The values
// carry padding, a (株) prefix, commas, unit suffixes, a (連) prefix and a minus sign.
const char8_t kMainTabPage[] =
    u8"<html><div class=\"stockMainTabName\"> 東証P </div>"
    u8"<div class=\"stocksInfo clearFix\"><span>7203</span><span>輸送用機器</span></div>"
    u8"<a title=\"株価詳細\">(株)トヨタ自動車</a>"
    u8"<span class=\"PriceBoardMain__name__6uDh\">別の名前</span>"
    u8"<dl><dt>100株あたりの値段</dt><dd>0</dd>"
    u8"<dt>銘柄の規模</dt><dd>16,314,987,460株</dd>"
    u8"<dt>年間配当金</dt><dd>60.00円</dd>"
    u8"<dt>純資産倍率</dt><dd>(連)1,520.5</dd>"
    u8"<dt>1株利益</dt><dd>-12.3</dd>"
    u8"<dt>信用買残の売残に対する割合</dt><dd>3.25</dd></dl></html>";

// The price-board layout uses a market label with a trailing space, a name with the (株) suffix, an
// alphanumeric code, and "---" for values that are absent.
const char8_t kPriceBoardPage[] =
    u8"<html><span class=\"PriceBoardMenu__label__3sg2\">東証1部 </span>"
    u8"<h2 class=\"PriceBoardMain__name__6uDh\">トヨタ自動車(株)</h2>"
    u8"<span class=\"PriceBoardMain__code__2wso\">130A</span><span>ETF</span>"
    u8"<dt>単元株数</dt><dd><span class=\"StyledNumber__value__3rXW "
    u8"DataListItem__value__11kV\">100</span></dd>"
    u8"<dt>発行済株式数</dt><dd><span class=\"StyledNumber__value__3rXW "
    u8"DataListItem__value__11kV\">1,000</span></dd>"
    u8"<dt>1株配当</dt><dd><span class=\"StyledNumber__value__3rXW "
    u8"DataListItem__value__11kV\">25.5</span></dd>"
    u8"<dt>EPS</dt><dd><span class=\"StyledNumber__value__3rXW "
    u8"DataListItem__value__11kV\">(連)-12.3</span></dd>"
    u8"<dt>BPS</dt><dd><span class=\"StyledNumber__value__3rXW "
    u8"DataListItem__value__11kV\">---</span></dd>"
    u8"<dt>信用倍率</dt><dd><span class=\"StyledNumber__value__3rXW\">---</span></dd></html>";

TEST(WebStockBrand, MainTabLayoutIsReadAloneEvenWithPriceBoardMarkers) {
    CBufferString page;
    LoadPage(page, kMainTabPage);
    CBrandRecord r;
    // A category set in advance shows that the main-tab parser leaves the category untouched.
    r.category = 9;
    ASSERT_TRUE(CWebStock::ParseBrandMainTab(page, r));
    EXPECT_EQ(r.market, "東証P");
    EXPECT_EQ(r.code, "7203");
    EXPECT_EQ(r.business, "輸送用機器");
    // The name comes from the 株価詳細 link with (株) stripped, not from the price-board span.
    EXPECT_EQ(r.name, "トヨタ自動車");
    EXPECT_EQ(r.tradeUnit, 1); // 0 becomes 1
    // The digits of "16,314,987,460株" are read with the commas and the unit dropped.
    EXPECT_DOUBLE_EQ(r.sharesIssued, 16314987460.0);
    EXPECT_DOUBLE_EQ(r.dividend, 60);
    // The (連) prefix and the comma are dropped from "(連)1,520.5".
    EXPECT_DOUBLE_EQ(r.bps, 1520.5);
    EXPECT_DOUBLE_EQ(r.eps, 12.3); // the sign is dropped with the prefix
    // The ratio 3.25 gives lending 2.
    EXPECT_EQ(r.lending, 2);
    EXPECT_EQ(r.category, 9); // left to the normalisation
}

TEST(WebStockBrand, TextWithoutACp932FormIsSubstituted) {
    std::u8string text(kMainTabPage);
    text.replace(text.find(u8"(株)トヨタ自動車"), std::u8string(u8"(株)トヨタ自動車").size(),
                 u8"トヨタ😀");
    CBufferString page;
    LoadPage(page, text.c_str());
    CBrandRecord r;
    ASSERT_TRUE(CWebStock::ParseBrandMainTab(page, r));
    EXPECT_EQ(r.name, "トヨタ?");
}

TEST(WebStockBrand, PriceBoardLayout) {
    CBufferString page;
    LoadPage(page, kPriceBoardPage);
    CBrandRecord r;
    // The main-tab parser rejects this page, so a caller must try the price-board parser next.
    EXPECT_FALSE(CWebStock::ParseBrandMainTab(page, r));
    ASSERT_TRUE(CWebStock::ParseBrandPriceBoard(page, r));
    EXPECT_EQ(r.market, "東証1部");
    // The (株) suffix is stripped from the name.
    EXPECT_EQ(r.name, "トヨタ自動車");
    EXPECT_EQ(r.code, "130A");
    EXPECT_EQ(r.business, "ETF");
    EXPECT_EQ(r.tradeUnit, 100);
    EXPECT_DOUBLE_EQ(r.sharesIssued, 1000);
    EXPECT_DOUBLE_EQ(r.dividend, 25.5);
    // The (連) prefix and the minus sign are dropped from EPS.
    EXPECT_DOUBLE_EQ(r.eps, 12.3);
    EXPECT_DOUBLE_EQ(r.bps, 0); // "---" leaves the field alone
    // A lending value of "---" gives 0.
    EXPECT_EQ(r.lending, 0);
}

TEST(WebStockBrand, LayoutsFailWhenTheLendingValueNeverComes) {
    std::u8string cut(kPriceBoardPage);
    // Cutting the page before 信用倍率 removes the value that completes a record, and that alone makes
    // the parser fail.
    cut.resize(cut.find(u8"<dt>信用倍率"));
    CBufferString page;
    LoadPage(page, cut.c_str());
    CBrandRecord r;
    EXPECT_FALSE(CWebStock::ParseBrandPriceBoard(page, r));
    LoadPage(page, u8"<html><p>no brand here</p></html>");
    EXPECT_FALSE(CWebStock::ParseBrandMainTab(page, r));
    EXPECT_FALSE(CWebStock::ParseBrandPriceBoard(page, r));
}

TEST(WebStockBrand, LendingAndUnitValues) {
    const struct {
        const char8_t* value;
        int lending;
    } lendings[] = {{u8"---", 0}, {u8"0.00", 1}, {u8"3.25", 2}, {u8"-", 1}};
    for (const auto& c : lendings) {
        // The markers sit in unrelated tags, so the parser finds them by their text alone.
        std::u8string text =
            u8"<a class=\"stockMainTabName\">M</a><a class=\"stocksInfo clearFix\">7203</a><b>B</b>"
            u8"<a title=\"株価詳細\">N</a><i>売買単位</i><i>株</i><i>1株あたりの値段</i><i>株</i>"
            u8"<i>信用買残の売残に対する割合</i><i>";
        text += c.value;
        text += u8"</i>";
        CBufferString page;
        LoadPage(page, text.c_str());
        CBrandRecord r;
        ASSERT_TRUE(CWebStock::ParseBrandMainTab(page, r));
        EXPECT_EQ(r.lending, c.lending) << reinterpret_cast<const char*>(c.value);
        EXPECT_EQ(r.tradeUnit, 1); // a unit text without digits
    }
}

TEST(WebStockBrand, Normalisation) {
    const struct {
        const char* market;
        const char* business;
        bool accepted;
        int category;
        const char* normMarket;
        const char* normBusiness;
    } cases[] = {
        {"東証P", "ETF", true, 2, "東証P", ""},
        {"東証P", "REIT", true, 6, "東証P", ""},
        {"東証P", "15:00", true, 1, "東証P", "業種なし"},
        {"自動", "銀行業", true, 1, "非上場", "銀行業"},
        {"東証1部", "銀行業", false, 1, "東証1部", "銀行業"},
        {"JQS", "銀行業", false, 1, "JQS", "銀行業"},
        {"マザーズ", "銀行業", false, 1, "マザーズ", "銀行業"},
        {"東証JQSX", "銀行業", true, 1, "東証JQSX", "銀行業"},
    };
    for (const auto& c : cases) {
        CBrandRecord r;
        r.market = c.market;
        r.business = c.business;
        EXPECT_EQ(CWebStock::NormalizeBrandRecord(r), c.accepted) << c.market;
        EXPECT_EQ(r.category, c.category) << c.market << c.business;
        EXPECT_EQ(r.market, c.normMarket);
        EXPECT_EQ(r.business, c.normBusiness);
    }
}

TEST(WebStockList, CodesFromRowCells) {
    CBufferString page;
    LoadPage(page, u8"<table><tr><th>コード</th><th>業種</th></tr>"
                   u8"<tr><td>トヨタ(9999/T)<br>トヨタ自動車 (7203/T)</td></tr>"
                   u8"<tr><td>X<br>no code</td></tr><tr><td>(130A/東証)</td><td>(1301/T)</td></tr>"
                   u8"</table>");
    StringList codes;
    ASSERT_TRUE(CWebStock::ParseBrandList(page, codes));
    // The second row finds its code only in the next row's cell.
    EXPECT_EQ(codes, (StringList{"7203", "130A"}));

    LoadPage(page, u8"<p>last page passed</p>");
    // A page with no table returns true and empties the list, even though it started with "x".
    codes = {"x"};
    EXPECT_TRUE(CWebStock::ParseBrandList(page, codes));
    EXPECT_TRUE(codes.empty());

    // A table that is never closed makes the list parse fail.
    LoadPage(page, u8"<table><tr><th>業種</th></tr><tr><td><br>(7203/T)</td></tr><p>cut");
    EXPECT_FALSE(CWebStock::ParseBrandList(page, codes));
}

TEST(WebStockDivide, RatiosAndDates) {
    CBufferString page;
    LoadPage(page, u8"<td><b>分割情報</b><span>[1:2]</span><span>: 2023/10/01</span>"
                   u8"<span>[1:1.5] 株</span><span>: 2020/04/01</span></td><span>[1:9]</span>");
    std::vector<CDivideRow> rows;
    ASSERT_TRUE(CWebStock::ParseDivide(page, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date.ToInt(), 20231001);
    EXPECT_DOUBLE_EQ(rows[0].ratio, 2);
    EXPECT_EQ(rows[1].date.ToInt(), 20200401);
    EXPECT_DOUBLE_EQ(rows[1].ratio, 1.5);
    // The split rows carry no code; the caller fills it in.
    EXPECT_TRUE(rows[0].code.empty());

    LoadPage(page, u8"<p>no splits</p>");
    // A page without the split marker reads as no splits and still succeeds.
    EXPECT_TRUE(CWebStock::ParseDivide(page, rows));
    EXPECT_TRUE(rows.empty());

    LoadPage(page, u8"<td>分割情報<i>[1:2]</i><i>12345</i></td>"); // a date text of 5 bytes
    EXPECT_FALSE(CWebStock::ParseDivide(page, rows));
}

// The page uses Japanese-style dates, and its notice row carries "---" and a split text instead of
// prices. The last cell of each row is the adjusted close.
const char8_t kHistoryPage[] =
    u8"<table><tr><th>日付</th><th>始値</th><th>調整後終値*</th></tr>"
    u8"<tr><td>2024年1月10日</td><td>2,500</td><td>2,550</td><td>2,480</td><td>2,530</td>"
    u8"<td>1,234,500</td><td>2,530</td></tr>"
    u8"<tr><td>2024年1月9日</td><td>---</td><td>分割: 1株 -&gt; 2株</td></tr>"
    u8"<tr><td>2024年1月5日</td><td>2,400</td><td>2,450</td><td>2,390</td><td>2,440</td>"
    u8"<td>1,000</td><td>1,220</td></tr>"
    u8"<tr><td>2024年1月4日</td><td>2,300</td><td>2,350</td><td>2,290</td><td>2,340</td>"
    u8"<td>900</td><td>1,170</td></tr></table>";

TEST(WebStockHistory, RowsSkipNoticesAndTheWindowLeavesTodayOutBeforeThree) {
    CBufferString page;
    LoadPage(page, kHistoryPage);
    CWebPriceRecords work;
    // The notice row is skipped, leaving three rows in page order with the code attached.
    ASSERT_TRUE(CWebStock::ParseHistory(page, "7203", work));
    ASSERT_EQ(work.size(), 3u);
    EXPECT_EQ(work[0].date.ToInt(), 20240110);
    EXPECT_EQ(work[0].code, "7203");
    EXPECT_DOUBLE_EQ(work[0].volume, 1234500);
    // The second row is 2024-01-05, whose last cell is 1,220.
    EXPECT_DOUBLE_EQ(work[1].adjClose, 1220);

    CWebPriceRecords out;
    // At 10:00 on the window's last day, that day's row is dropped. The two earlier rows remain,
    // oldest first.
    CWebStock::SelectHistoryWindow(20240104, 20240110, work, out, LocalAt(20240110, 10));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].date.ToInt(), 20240104);
    EXPECT_EQ(out[1].date.ToInt(), 20240105);
    // At 15:00 the same day's row is included.
    CWebStock::SelectHistoryWindow(20240104, 20240110, work, out, LocalAt(20240110, 15));
    EXPECT_EQ(out.size(), 3u);
    // Rows after the window's end stay out.
    CWebStock::SelectHistoryWindow(20240104, 20240109, work, out, LocalAt(20240120, 15));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].date.ToInt(), 20240105);
    // Rows before the window's start are another window's days, not this one's.
    CWebStock::SelectHistoryWindow(20240105, 20240110, work, out, LocalAt(20240120, 15));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].date.ToInt(), 20240105);
    EXPECT_EQ(out[1].date.ToInt(), 20240110);
}

TEST(WebStockHistory, MissingLabelGivesNoRowsAndAnOpenTableFails) {
    CBufferString page;
    LoadPage(page, u8"<p>no table</p>");
    CWebPriceRecords work;
    // A page without the adjusted-close label reads as no rows and succeeds.
    EXPECT_TRUE(CWebStock::ParseHistory(page, "7203", work));
    EXPECT_TRUE(work.empty());
    std::u8string cut(kHistoryPage);
    cut.resize(cut.find(u8"</table>"));
    LoadPage(page, cut.c_str());
    // A table without its closing tag makes the parse fail.
    EXPECT_FALSE(CWebStock::ParseHistory(page, "7203", work));
}

TEST(WebStockMargin, RowsInPageOrder) {
    CBufferString page;
    LoadPage(page,
             u8"<table><tr><th>日付</th><th>信用倍率</th></tr>"
             u8"<tr><td>2024/01/12</td><td>1,000</td><td>5,000</td><td>5.0</td></tr>"
             u8"<tr><td>2024/01/05</td><td>2,000</td><td>4,000</td><td>2.0</td></tr></table>");
    CWebMarginRecords rows;
    // The parser keeps the page's newest-first order; GetMargin turns it around. The ratio cell is
    // not read.
    ASSERT_TRUE(CWebStock::ParseMargin(page, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date.ToInt(), 20240112);
    EXPECT_DOUBLE_EQ(rows[0].sell, 1000);
    EXPECT_DOUBLE_EQ(rows[0].buy, 5000);
}

TEST(WebStockLast, BrokerQuote) {
    const CDate day(20240112);
    CBufferString page;
    LoadPage(page,
             u8"<form><input type=hidden name=\"ipm_product_code\" value=\"7203\">"
             u8"<th>現在値</th><td>2,530</td><th>始値</th><td>---</td><th>出来高</th><td>1,000</td>"
             u8"<th>高値</th><td>2,550</td><th>安値</th><td>2,480</td></form>");
    CWebPriceRecords records;
    ASSERT_TRUE(CWebStock::ParseBrokerQuote(page, day, records));
    ASSERT_EQ(records.size(), 1u);
    const CWebPriceRecord& r = records[0];
    EXPECT_EQ(r.code, "7203");
    EXPECT_EQ(r.date.ToInt(), 20240112);
    // Open 0: open, high and low carry the close.
    EXPECT_DOUBLE_EQ(r.open, 2530);
    EXPECT_DOUBLE_EQ(r.high, 2530);
    EXPECT_DOUBLE_EQ(r.low, 2530);
    // The adjusted close equals the close.
    EXPECT_DOUBLE_EQ(r.adjClose, 2530);
    EXPECT_DOUBLE_EQ(r.volume, 1000);

    // The no-brand notice gives success with no record.
    LoadPage(page, u8"<p>対象銘柄はありません。</p>");
    EXPECT_TRUE(CWebStock::ParseBrokerQuote(page, day, records));
    EXPECT_TRUE(records.empty());
    LoadPage(
        page,
        u8"<input name=\"ipm_product_code\" value=\"7203\"><th>現在値</th><td>1</td><th>始値</th>");
    // A page that ends after the 始値 label fails.
    EXPECT_FALSE(CWebStock::ParseBrokerQuote(page, day, records));
}

TEST(WebStockLast, QuoteSitePage) {
    const CDate day(20240112);
    CBufferString page;
    LoadPage(page,
             u8"<html><head><title>トヨタ自動車 (7203)</title></head><body>"
             u8"<dt>始値</dt><dd>2,500</dd><dt>高値</dt><dd>2,550</dd><dt>安値</dt><dd>2,480</dd>"
             u8"<dt>出来高</dt><dd>1,234</dd><span class=\"p\" "
             u8"data-price=\"2,530.5\">x</span></body></html>");
    CWebPriceRecords records;
    ASSERT_TRUE(CWebStock::ParseQuoteSite(page, day, records));
    ASSERT_EQ(records.size(), 1u);
    // The name is the title text before " (7203)".
    EXPECT_EQ(records[0].name, "トヨタ自動車");
    EXPECT_EQ(records[0].code, "7203");
    EXPECT_DOUBLE_EQ(records[0].open, 2500);
    // The close comes from the data-price attribute, decimals included.
    EXPECT_DOUBLE_EQ(records[0].close, 2530.5);
    EXPECT_DOUBLE_EQ(records[0].volume, 1234);

    // A delisting notice gives success with no record.
    LoadPage(page, u8"<title>X (130A)</title><p>上場廃止</p>");
    EXPECT_TRUE(CWebStock::ParseQuoteSite(page, day, records));
    EXPECT_TRUE(records.empty());
    LoadPage(page, u8"<title>X (130A)</title><p>始値</p><p>1</p><p>高値</p>");
    EXPECT_FALSE(CWebStock::ParseQuoteSite(page, day, records));
}

TEST(WebStockLast, LatestPriceDate) {
    const struct {
        int day, hour, expected;
    } cases[] = {
        {20240115, 8, 20240112},  // Monday before 9: the previous Friday
        {20240115, 9, 20240115},  // Monday from 9
        {20240109, 8, 20240105},  // Tuesday after a holiday Monday
        {20240114, 12, 20240112}, // Sunday
    };
    // The date must be a trading day: before 9 it is the previous one, so weekends and a holiday
    // Monday are skipped.
    for (const auto& c : cases)
        EXPECT_EQ(CWebStock::LatestPriceDate(LocalAt(c.day, c.hour)).ToInt(), c.expected)
            << c.day << " " << c.hour;
}

TEST(WebStockErrors, Texts) {
    EXPECT_EQ(CWebStock::GetErrorText(0), "成功");
    EXPECT_EQ(CWebStock::GetErrorText(-404), "HTTPサーバーがステータスコード404を返しました");
    EXPECT_EQ(CWebStock::GetErrorText(-10000), "接続が途中で切断されたか、ダウンロード先サイトのWeb"
                                               "ページ仕様が変更された可能性があります。");
    // Every code the client and the readers make names its cause, each its own.
    std::set<String> texts;
    // Each of these client and reader codes must have a text of its own, neither the unknown-code
    // text nor a text another code uses.
    const int codes[] = {CHttpClient::kNoWriteCursor,
                         CHttpClient::kConnectFailed,
                         CHttpClient::kCannotOpenRequest,
                         CHttpClient::kSendFailed,
                         CHttpClient::kStalled,
                         CHttpClient::kTooSlow,
                         CHttpClient::kBadUrl,
                         CHttpClient::kBadHeader,
                         CHttpClient::kNoLocation,
                         CHttpClient::kBadLocation,
                         CHttpClient::kCertificateFailed,
                         CHttpClient::kPasswordRefused,
                         kWebNotPseudoBrand,
                         kWebAttachFailed,
                         kWebRejectedMarket};
    for (int code : codes) {
        const String text = CWebStock::GetErrorText(code);
        EXPECT_EQ(text.find("不明なエラー"), String::npos) << code;
        EXPECT_TRUE(texts.insert(text).second) << code;
    }
    EXPECT_NE(CWebStock::GetErrorText(CHttpClient::kCertificateFailed).find("証明書"),
              String::npos);
    // An unknown code is written into the generic text as its number.
    EXPECT_EQ(CWebStock::GetErrorText(-10099), "不明なエラー(-10099)が発生しました");
}

} // namespace
