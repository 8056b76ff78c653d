// The page readers against a real local server: the requests they send
// (addresses, query keys, the broker's form), their cursor and index rules,
// the code check of brand pages and the result codes.
#include "SiteFixture.h"
#include "webdata/WebExchange.h"
#include "webdata/WebFutures.h"
#include "webdata/WebStock.h"

#include "core/PrivateBrand.h"
#include "core/SettingsDocument.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace {

const char8_t kBrandPage[] =
    u8"<div class=\"stockMainTabName\">東証P</div>"
    u8"<div class=\"stocksInfo clearFix\"><span>7203</span><span>輸送用機器</span></div>"
    u8"<a title=\"株価詳細\">トヨタ自動車</a>"
    u8"<dt>信用買残の売残に対する割合</dt><dd>1.5</dd>";

class WebReadersTest : public ::testing::Test {
protected:
    WebReadersTest() {
        stock.SetSites(SitesOf(server));
        exchange.SetSites(SitesOf(server));
        futures.SetSites(SitesOf(server));
        stock.SetClock(FixedClock(20250110, 16));
        exchange.SetClock(FixedClock(20250110, 16));
        futures.SetClock(FixedClock(20250110, 16));
    }
    LocalServer server;
    CWebStock stock;
    CWebExchange exchange;
    CWebFutures futures;
};

// The same page is served under a second code, so the reader must compare the code shown on the
// page with the one asked and return -10000 instead of a record. A code with no page gives -404,
// the server's status negated, and the request goes over HTTPS to the quote path.
TEST_F(WebReadersTest, BrandPageMustShowTheAskedCode) {
    ServeUtf8(server, "/quote/7203", kBrandPage);
    ServeUtf8(server, "/quote/7267", kBrandPage); // another brand's page
    CBrandRecord r;
    ASSERT_EQ(stock.GetBrand("7203", r), 0);
    EXPECT_EQ(r.code, "7203");
    // Category 1 follows from the normalisation: market 東証P with a business that is neither ETF
    // nor REIT.
    EXPECT_EQ(r.category, 1);
    // Lending 2 comes from the ratio 1.5, a number other than zero. A zero ratio would give 1 and
    // "---" would give 0.
    EXPECT_EQ(r.lending, 2);
    EXPECT_EQ(stock.GetBrand("7267", r), -10000);
    EXPECT_EQ(stock.GetBrand("9999", r), -404);
    EXPECT_EQ(server.Requests().back().target, "/quote/9999");
    EXPECT_TRUE(server.Requests().back().secure);

    std::u8string rejected(kBrandPage);
    // The market is swapped for 東証1部, which the normalisation refuses. Parsing still succeeds and
    // only the acceptance step fails.
    rejected.replace(rejected.find(u8"東証P"), std::u8string(u8"東証P").size(), u8"東証1部");
    ServeUtf8(server, "/quote/7203", rejected.c_str());
    // Here the result is the rejected-market code, not a parse failure.
    EXPECT_EQ(stock.GetBrand("7203", r), -10033);
    EXPECT_EQ(r.market, "東証1部"); // the record is filled all the same
}

// A page whose connection drops part-way is no page: its tries are made
// again, and the result names the cut, not a page the reader misread.
TEST_F(WebReadersTest, PageCutShortIsAFailedTransfer) {
    // The page is turned into UTF-8 bytes so that it can be cut at a byte offset.
    const std::string page = Utf8(kBrandPage);
    // Only the part before the name link is served, with the whole page's size given as well, so
    // the client sees a body that ends early.
    server.Cut("/quote/7203", page.substr(0, page.find("<a title")), page.size());
    // A retry wait of zero keeps the five tries from sleeping between attempts.
    stock.GetClient().retryWait = 0;
    CBrandRecord r;
    EXPECT_EQ(stock.GetBrand("7203", r), CHttpClient::kSendFailed);
    // Five requests show that a cut transfer goes through the client's full retry count before
    // GetBrand reports it.
    EXPECT_EQ(server.Targets("/quote/7203").size(), 5u);
}

// An empty 200 answer is no page of any site: each reader's fetch is tried
// again as a failed transfer and its cursor or index stays; only the
// broker's search is asked once, the second quote site standing ready. A
// whole page without the history table still reads as a window without rows.
TEST_F(WebReadersTest, AnEmptyPageIsAFailedTransferAndAPageWithoutTheTableHasNoRows) {
    // Every path without its own handler answers 200 with an empty body, so all readers in the
    // table below meet the same empty page.
    server.OnOther([](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/html; charset=utf-8");
    });
    for (CHttpClient* client : {&stock.GetClient(), &exchange.GetClient(), &futures.GetClient()})
        client->retryWait = 0;
    // Every case must surface the client's empty-body code rather than a parse result such as
    // -10000 or 0.
    constexpr int kFailed = CHttpClient::kEmptyBody;
    int cursor = 20240101;
    CWebPriceRecords prices;
    CWebMarginRecords margins;
    CWebExchangeRows exchangeRows;
    CWebFuturesRecords futuresRows;
    CBrandRecord brand;
    bool adjust = true;
    const struct {
        const char* what;
        std::function<int()> call;
        std::vector<std::pair<std::string, int>> asked; // the paths and their tries
    } cases[] = {
        {"history",
         [&] { return stock.GetHistory(cursor, 20240110, "7203", prices, adjust); },
         {{"/quote/7203/history", 5}}},
        {"margin",
         [&] { return stock.GetMargin(cursor, 20240110, "7203", margins); },
         {{"/quote/7203/history", 5}}},
        {"brand", [&] { return stock.GetBrand("7203", brand); }, {{"/quote/7203", 5}}},
        {"index",
         [&] { return exchange.GetHistory(cursor, 20240110, "1001", exchangeRows, &adjust); },
         {{"/contents/historicalTbody.aspx", 5}}},
        {"Dow",
         [&] { return futures.GetDowHistory(cursor, 20240110, futuresRows); },
         {{"/nydow/data/", 5}}},
        {"futures",
         [&] { return futures.GetFuturesHistory(cursor, 20240110, futuresRows); },
         {{"/data/", 5}}},
        {"latest",
         [&] {
             // GetLast reports its progress through the index. A moved index is mapped to 1 so
             // that a reader which skipped the code fails the comparison with kFailed.
             int index = 0;
             const int result = stock.GetLast(index, {"7203"}, prices);
             return index == 0 ? result : 1;
         },
         {{"/bsite/price/searchStock.do", 1}, {"/stock/7203", 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared so that only this case's requests are compared.
        server.ClearLog();
        // The cursor is reset for each case because a failed fetch must leave it where it was.
        cursor = 20240101;
        EXPECT_EQ(c.call(), kFailed);
        EXPECT_EQ(cursor, 20240101);
        std::vector<std::string> asked;
        for (const LocalServer::Logged& r : server.Requests())
            asked.push_back(r.path);
        // Each pair expands into that many copies of its path, in order. For example,
        // {searchStock.do,1} and {/stock/7203,5} become six entries: one broker POST, then five
        // quote-site tries.
        std::vector<std::string> expected;
        for (const auto& [path, tries] : c.asked)
            expected.insert(expected.end(), tries, path);
        EXPECT_EQ(asked, expected);
    }

    // A full page with no history table is a real answer. It is read as zero rows, the cursor
    // moves past the end 20240110 to 20240111, and it is fetched only once.
    ServeUtf8(server, "/quote/7203/history",
              u8"<html><body><p>該当するデータはありません</p></body></html>");
    server.ClearLog();
    cursor = 20240101;
    ASSERT_EQ(stock.GetHistory(cursor, 20240110, "7203", prices, adjust), 0);
    EXPECT_TRUE(prices.empty());
    EXPECT_EQ(cursor, 20240111);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Splits are read from a chart page fetched over plain HTTP, with the code passed as a query key.
TEST_F(WebReadersTest, SplitsComeFromThePlainHttpChartPage) {
    ServeUtf8(server, "/stocks/chart/", u8"<td>分割情報<i>[1:3]</i><i>: 2024/04/01</i></td>");
    std::vector<CDivideRow> rows;
    ASSERT_EQ(stock.GetDivide("7203", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    // In "[1:3]" the ratio is the number after the colon.
    EXPECT_DOUBLE_EQ(rows[0].ratio, 3);
    EXPECT_EQ(server.Requests().back().target, "/stocks/chart/?code=7203");
    EXPECT_FALSE(server.Requests().back().secure);
}

TEST_F(WebReadersTest, HistoryWindowsOf25DaysAndTheCursor) {
    ServeUtf8(server, "/quote/7203/history",
              u8"<table><tr><th>調整後終値*</th></tr>"
              u8"<tr><td>2024/01/05</td><td>10</td><td>12</td><td>9</td><td>11</td><td>100</"
              u8"td><td>11</td></tr>"
              u8"<tr><td>2024/01/04</td><td>9</td><td>10</td><td>8</td><td>9</td><td>90</td><td>9</"
              u8"td></tr></table>");
    int cursor = 20240101;
    CWebPriceRecords records;
    bool adjust = true;
    // A period from 20240101 to 20241231 is fetched as a 25-day window: 20240101 plus 24 days
    // gives to=20240125, and the cursor lands on the next day.
    ASSERT_EQ(stock.GetHistory(cursor, 20241231, "7203", records, adjust), 0);
    EXPECT_EQ(server.Requests().back().target,
              "/quote/7203/history?from=20240101&to=20240125&timeFrame=d&page=1");
    EXPECT_EQ(cursor, 20240126);
    EXPECT_FALSE(adjust);
    ASSERT_EQ(records.size(), 2u);
    // The page lists the newest row first, but the records come back oldest first.
    EXPECT_EQ(records[0].date.ToInt(), 20240104);

    cursor = 20240101;
    // When the end falls inside the window, the cursor moves to the day after the end, not to the
    // window's limit.
    ASSERT_EQ(stock.GetHistory(cursor, 20240110, "7203", records, adjust), 0);
    EXPECT_EQ(cursor, 20240111);

    // Asked at 10:00 up to today: today's row is left out, the cursor still moves.
    stock.SetClock(FixedClock(20240105, 10));
    cursor = 20240104;
    // At 10:00 on 20240105 the row for that same day is dropped from the result, but the window
    // still counts as read.
    ASSERT_EQ(stock.GetHistory(cursor, 20240105, "7203", records, adjust), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date.ToInt(), 20240104);
    EXPECT_EQ(cursor, 20240106);

    // A failed fetch leaves the cursor.
    cursor = 20240101;
    // Code 9999 has no page, so the server's 404 comes back as -404.
    EXPECT_EQ(stock.GetHistory(cursor, 20240110, "9999", records, adjust), -404);
    EXPECT_EQ(cursor, 20240101);
}

TEST_F(WebReadersTest, MarginWindowsAndPeriodsLongerThanThePage) {
    ServeUtf8(server, "/quote/7203/history",
              u8"<table><tr><th>信用倍率</th></tr><tr><td>2024/02/02</td><td>1</td><td>2</td></tr>"
              u8"<tr><td>2024/01/26</td><td>3</td><td>4</td></tr></table>");
    int cursor = 20240101;
    CWebMarginRecords records;
    // The end 20240201 lies inside the first window, so the cursor stops at 20240202.
    ASSERT_EQ(stock.GetMargin(cursor, 20240201, "7203", records), 0);
    // The margin request carries no dates: every window fetches the same page and filters it
    // locally.
    EXPECT_EQ(server.Requests().back().target, "/quote/7203/history?styl=margin&page=1");
    EXPECT_EQ(cursor, 20240202);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].date.ToInt(), 20240126); // ascending
    // The sell value is the first number after the date and the buy value the second.
    EXPECT_DOUBLE_EQ(records[0].sell, 3);
    EXPECT_DOUBLE_EQ(records[0].buy, 4);

    cursor = 20240101;
    ASSERT_EQ(stock.GetMargin(cursor, 20241231, "7203", records), 0);
    // With a far end the margin window is 140 days long: 20240101 plus 140 days is 20240520.
    EXPECT_EQ(cursor, CDate(20240101).PlusDays(140).ToInt());

    // A long period that starts before the page's weeks: every window gets
    // the whole page and the walk goes on to the end, so the weeks inside
    // the period arrive (the caller merges by date).
    cursor = 20230101;
    std::set<int> dates;
    int calls = 0;
    // Windows from 20230101 step 140 days each, to 20230521, then 20231008, then past 20240210.
    // That gives three calls, and each returns both rows of the page.
    while (cursor <= 20240210) {
        ASSERT_EQ(stock.GetMargin(cursor, 20240210, "7203", records), 0) << cursor;
        ASSERT_EQ(records.size(), 2u) << cursor;
        for (const CWebMarginRecord& r : records)
            dates.insert(r.date.ToInt());
        ++calls;
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(dates, (std::set<int>{20240126, 20240202}));
}

TEST_F(WebReadersTest, LatestPriceFromTheBrokerFormSpacedApart) {
    std::vector<long long> posted;
    server.On("/bsite/price/searchStock.do", [&](const httplib::Request&, httplib::Response& res) {
        // The arrival time of each POST is recorded so that the gap between broker requests can be
        // measured.
        posted.push_back(platform::clock::SteadyMilliseconds());
        res.set_content(
            Utf8(u8"<input name=\"ipm_product_code\" value=\"7203\"><b>現在値</b><i>2,530</i>"
                 u8"<b>始値</b><i>2,500</i><b>出来高</b><i>10</i><b>高値</b><i>2,550</i>"
                 u8"<b>安値</b><i>2,480</i>"),
            "text/html");
    });
    StringList codes{"7203"};
    CWebPriceRecords records;
    for (int i = 0; i < 2; ++i) {
        int index = 0;
        ASSERT_EQ(stock.GetLast(index, codes, records), 0);
        EXPECT_EQ(index, 1);
        ASSERT_EQ(records.size(), 1u);
        // The record's date is the latest price date derived from the fixed clock at 16:00, which
        // is the fixed day itself.
        EXPECT_EQ(records[0].date.ToInt(), 20250110);
        // "2,530" is read as 2530 with the thousands separator dropped.
        EXPECT_DOUBLE_EQ(records[0].close, 2530);
    }
    ASSERT_EQ(posted.size(), 2u);
    // Two GetLast calls in a row must be at least kBrokerSpacingMs apart at the broker, so the
    // reader waits between broker posts.
    EXPECT_GE(posted[1] - posted[0], CWebStock::kBrokerSpacingMs);
    const LocalServer::Logged post = server.Requests().back();
    EXPECT_EQ(post.method, "POST");
    // "検索" as its CP932 bytes, percent-encoded.
    EXPECT_EQ(post.body, "ipm_product_code=7203&stock_name=&id=%8C%9F%8D%F5");
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");

    int index = 0;
    // With an empty code list the call still returns 0, moves the index to 1 and leaves the
    // records empty.
    codes = {};
    EXPECT_EQ(stock.GetLast(index, codes, records), 0);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(records.empty());
}

TEST_F(WebReadersTest, LatestPriceFallsBackToTheQuoteSite) {
    StringList codes{"7203"};
    CWebPriceRecords records;
    int index = 0;
    // No broker page and no quote page (404 both): skipped without a record.
    ASSERT_EQ(stock.GetLast(index, codes, records), 0);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(records.empty());
    // The broker is asked first and the quote site only afterwards.
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/bsite/price/searchStock.do", "/stock/7203"}));

    // The quote page gives zeros for open, high and low, and 2,530 as the price.
    ServeUtf8(server, "/stock/7203",
              u8"<title>トヨタ自動車 "
              u8"(7203)</title><p>始値</p><p>0</p><p>高値</p><p>0</p><p>安値</p><p>0</p>"
              u8"<p>出来高</p><p>5</p><span data-price=\"2,530\"></span>");
    index = 0;
    ASSERT_EQ(stock.GetLast(index, codes, records), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "トヨタ自動車");
    // A low of 0 is replaced by the price, so low reads 2530.
    EXPECT_DOUBLE_EQ(records[0].low, 2530);

    // A quote page of another code is not this code's quote.
    index = 0;
    codes = {"7267"};
    // The page asked for 7267 carries 7203 in its title. The code check turns it down with -10000
    // and leaves the index at 0.
    server.On("/stock/7267", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<title>X (7203)</title>", "text/html");
    });
    EXPECT_EQ(stock.GetLast(index, codes, records), -10000);
    EXPECT_EQ(index, 0);
}

// A broker that cannot be reached (the connection refused, or no TLS
// greeting within the connect time) is not asked again in the job: the
// following brands' latest prices come from the second quote site at once,
// even once the broker's port takes connections.
TEST_F(WebReadersTest, ABrokerThatCannotBeReachedIsNotAskedAgainInTheJob) {
    const StringList codes{"7203", "7267", "6758"};
    const std::string name = Utf8(u8"銘柄");
    for (size_t i = 0; i < codes.size(); ++i) {
        const int price = 100 + static_cast<int>(i);
        // Each code gets a quote page with price 100 plus its position, so each record can be
        // matched to the code it came from.
        ServeQuotePage(server, codes[i], name.c_str(), price, 1, 1, "5", price);
    }
    std::vector<int> paused;
    stock.GetClient().pause = [&](int milliseconds) {
        paused.push_back(milliseconds);
        return true;
    };
    // A one-second connect limit bounds the pass in which the port accepts connections but never
    // greets.
    stock.GetClient().connectSeconds = 1;
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "no greeting");
        SilentPort broker;
        ASSERT_NE(broker.Port(), 0);
        // In the refused pass nothing listens at first, so connecting fails at once.
        if (!refused) broker.Listen();
        CWebSites sites = SitesOf(server);
        sites.broker = FormatText("127.0.0.1:%d", broker.Port());
        stock.SetSites(sites);
        // A new job begins with the new broker address before any code is asked.
        stock.BeginJob();
        server.ClearLog();
        CWebPriceRecords records;
        for (int index = 0; index < static_cast<int>(codes.size());) {
            SCOPED_TRACE(codes[index]);
            const int asked = index;
            ASSERT_EQ(stock.GetLast(index, codes, records), 0);
            ASSERT_EQ(index, asked + 1);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].code, codes[asked]);
            EXPECT_DOUBLE_EQ(records[0].close, 100 + asked);
            if (asked == 0) broker.Listen();
        }
        // With no greeting, exactly one connection reaches the port: the first code's. When
        // refused, none does.
        EXPECT_EQ(broker.Taken(), refused ? 0 : 1);
        EXPECT_TRUE(paused.empty());
        for (const String& code : codes)
            EXPECT_EQ(server.Targets("/stock/" + code).size(), 1u) << code;
    }
}

TEST_F(WebReadersTest, ExchangeHistoryReturnsThePageOldestFirst) {
    ServeUtf8(
        server, "/contents/historicalTbody.aspx",
        u8"<tr><th>2024/12/27</th><td>40,000</td><td>40,100</td><td>39,900</td><td>40,050</td>"
        u8"<td>7</td></tr><tr><th>2024/12/26</th><td>1</td><td>2</td><td>3</td><td>4</td></tr>");
    int cursor = 20240101;
    CWebExchangeRows rows;
    bool adjust = false;
    ASSERT_EQ(exchange.GetHistory(cursor, 20241227, "1001", rows, &adjust), 0);
    // The request always asks for the three-month page, whatever period is given.
    EXPECT_EQ(server.Requests().back().target,
              "/contents/historicalTbody.aspx?cntcode=JP&skubun=1&stkcode=1001&exctype=01&pnum=3M");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date.ToInt(), 20241226);
    // The newer row carries the volume 7 in its fifth number cell. The older row has no volume
    // cell.
    EXPECT_DOUBLE_EQ(rows[1].volume, 7);
    // The cursor moves to the day after the end 20241227.
    EXPECT_EQ(cursor, 20241228);
    // The exchange reader sets the adjust flag it is given on this page.
    EXPECT_TRUE(adjust);

    // The page's rows whatever the period asked: they merge by date.
    cursor = 20230101;
    // A 2023 period gets both 2024 rows, and the cursor still moves past its end to 20240101.
    ASSERT_EQ(exchange.GetHistory(cursor, 20231231, "1001", rows, &adjust), 0);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(cursor, 20240101);

    server.ClearLog();
    CWebExchangeRow row;
    // 7203 and ABC are both turned down with -10001 before any request is made, as the empty log
    // shows.
    EXPECT_EQ(exchange.GetLast("7203", row), -10001);
    EXPECT_EQ(exchange.GetHistory(cursor, 20231231, "ABC", rows, &adjust), -10001);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WebReadersTest, ExchangeQuoteFromThePseudoBrandAddress) {
    CSettingsDocument::GetInstance()
        .GetSection("PrivateBrand")
        .Set("QuoteURL_1101", CVariant(server.HttpsUrl("/fx/usdjpy").c_str()));
    ServeUtf8(server, "/fx/usdjpy",
              u8"<b>現在値</b><i>150.1</i><b>始値</b><i>149</i><b>高値</b><i>151</i><b>安値</"
              u8"b><i>148</i><p>.</p>");
    exchange.SetClock(FixedClock(20240115, 8)); // Monday before 9
    CWebExchangeRow row;
    ASSERT_EQ(exchange.GetLast("1101", row), 0);
    // Before 9 on Monday, the quote is dated the previous Friday.
    EXPECT_EQ(row.date.ToInt(), 20240112);
    EXPECT_DOUBLE_EQ(row.close, 150.1);
}

TEST_F(WebReadersTest, DowHistoryAsksForTwentyDays) {
    ServeUtf8(server, "/nydow/data/",
              u8"<thead></thead><tbody><tr><td>2024/01/02</td><td>1</td><td>2</td><td>3</td><td>4</"
              u8"td></tr></tbody>");
    int cursor = 20240101;
    CWebFuturesRecords rows;
    ASSERT_EQ(futures.GetDowHistory(cursor, 20240301, rows), 0);
    // A 20-day window: 2024-01-01 through 2024-01-20, in dashed dates.
    EXPECT_EQ(server.Requests().back().target,
              "/nydow/data/?start_date=2024-01-01&end_date=2024-01-20");
    EXPECT_EQ(cursor, 20240121);
    ASSERT_EQ(rows.size(), 1u);

    ServeUtf8(server, "/nydow/data/",
              u8"<thead></thead><tbody><tr><td>2024/01/02</td><td>1</td><td>2</td>");
    cursor = 20240101;
    EXPECT_EQ(futures.GetDowHistory(cursor, 20240301, rows), -10000);
    EXPECT_EQ(cursor, 20240101);
}

TEST_F(WebReadersTest, FuturesHistoryFiltersThePage) {
    ServeUtf8(server, "/data/",
              u8"<tr><th>2024/01/11</th><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td><td>6</"
              u8"td><td>7</td>"
              u8"<td>8</td></tr><tr><th>2024/01/10</th><td>10</td><td>20</td><td>30</td><td>40</"
              u8"td><td>5</td>"
              u8"<td>6</td><td>7</td><td>8</td></tr>");
    int cursor = 20240110;
    CWebFuturesRecords rows;
    // With the cursor equal to the end, only the 20240110 row is kept. Its close is the fourth
    // number, 40.
    ASSERT_EQ(futures.GetFuturesHistory(cursor, 20240110, rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].close, 40);
    EXPECT_EQ(cursor, 20240111);
    // A period before the page's rows has none of them, and is done.
    cursor = 20231201;
    ASSERT_EQ(futures.GetFuturesHistory(cursor, 20231231, rows), 0);
    EXPECT_TRUE(rows.empty());
    // The cursor still moves past the end, to 20240101.
    EXPECT_EQ(cursor, 20240101);
}

} // namespace

namespace {

TEST(PrivateBrandAddresses, CopiedFromRanzelConfWhenWebAddresses) {
    ScratchFolder folder;
    folder.Write("Ranzel.conf",
                 "HistoryURL_1101=https://fx.example.jp/usd\nQuoteURL_1101=http://fx.example.jp/q\n"
                 "QuoteURL_1102=file:///etc/passwd\nArchiveHost=archive.example.jp\n");
    // Only the two web addresses are taken. The file address and the unrelated ArchiveHost key are
    // not counted.
    EXPECT_EQ(LoadPrivateBrandAddresses(folder.File("Ranzel.conf")), 2);
    CPrivateBrandEntry entry = CPrivateBrand::GetInstance().Lookup("1101");
    EXPECT_EQ(entry.historyUrl, "https://fx.example.jp/usd");
    EXPECT_EQ(entry.quoteUrl, "http://fx.example.jp/q");
    // The file address must not become brand 1102's quote address.
    EXPECT_NE(CPrivateBrand::GetInstance().Lookup("1102").quoteUrl, "file:///etc/passwd");
}

} // namespace
