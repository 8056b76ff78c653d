// The index, exchange-rate and futures parsers on small pages, and their
// dating rules for the latest values.
#include "webdata/WebExchange.h"
#include "webdata/WebFutures.h"

#include "PageFixture.h"

#include <gtest/gtest.h>

namespace {

// ParseHistoryTable's flag decides whether volume is read. The first row shows it takes the last
// cell's 2000 over the 1000 before it. A row whose header cell is "-" is still returned, with an
// empty date.
TEST(WebExchangePages, HistoryTableRowsAndVolume) {
    CBufferString page;
    CWebExchangeRows rows;
    LoadPage(
        page,
        u8"<table>"
        u8"<tr><th>2024/01/10</th><td>33,000.5</td><td>33,100</td><td>32,900</td><td>33,050</td>"
        u8"<td>1,000</td><td>2,000</td></tr>"
        u8"<tr><th>-</th><td>1</td><td>2</td><td>3</td><td>4</td></tr></table>");
    ASSERT_TRUE(CWebExchange::ParseHistoryTable(page, true, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date.ToInt(), 20240110);
    EXPECT_DOUBLE_EQ(rows[0].open, 33000.5);
    EXPECT_DOUBLE_EQ(rows[0].close, 33050);
    EXPECT_DOUBLE_EQ(rows[0].volume, 2000); // the last text before the row's end
    EXPECT_TRUE(rows[1].date.IsEmpty());    // kept with an empty date
    // With the flag off, the same row gives a volume of 0, while its other values are unchanged.
    ASSERT_TRUE(CWebExchange::ParseHistoryTable(page, false, rows));
    EXPECT_DOUBLE_EQ(rows[0].volume, 0);

    LoadPage(page, u8"<p>no rows</p>");
    // A page with no rows at all is not an error. It returns true and leaves the output empty.
    EXPECT_TRUE(CWebExchange::ParseHistoryTable(page, true, rows));
    EXPECT_TRUE(rows.empty());
    LoadPage(page, u8"<tr><td>no TH</td></tr>");
    // A row that has data cells but no header cell makes the whole parse fail.
    EXPECT_FALSE(CWebExchange::ParseHistoryTable(page, true, rows));
}

TEST(WebExchangePages, QuoteNeedsOneTextAfterTheLow) {
    CBufferString page;
    const char8_t* whole =
        u8"<th>現在値</th><td>150.25</td><th>始値</th><td>149.5</td><th>高値</th><td>151</td>"
        u8"<th>安値</th><td>149</td><p>更新</p>";
    LoadPage(page, whole);
    CWebExchangeRow row;
    ASSERT_TRUE(CWebExchange::ParseQuote(page, row));
    EXPECT_DOUBLE_EQ(row.close, 150.25);
    EXPECT_DOUBLE_EQ(row.open, 149.5);
    EXPECT_DOUBLE_EQ(row.high, 151);
    EXPECT_DOUBLE_EQ(row.low, 149);
    // Cutting the page just before "<p>" leaves nothing after the low's value, so ParseQuote fails
    // even though all four values are present.
    std::u8string cut(whole);
    cut.resize(cut.find(u8"<p>"));
    LoadPage(page, cut.c_str());
    EXPECT_FALSE(CWebExchange::ParseQuote(page, row));
}

TEST(WebExchangePages, QuoteDates) {
    // Monday 2024-01-15 at 8:30 and Tuesday 2024-01-09 (after the holiday
    // Monday 8th) at 8:30.
    EXPECT_EQ(CWebExchange::QuoteDate(LocalAt(20240115, 8, 30), false).ToInt(), 20240112);
    // On a Monday at 8:30, both flag values date the quote to Friday 12th, the previous trading
    // day.
    EXPECT_EQ(CWebExchange::QuoteDate(LocalAt(20240115, 8, 30), true).ToInt(), 20240112);
    EXPECT_EQ(CWebExchange::QuoteDate(LocalAt(20240109, 8, 30), false).ToInt(), 20240105);
    // On Tuesday 9th at 8:30, the flag alone decides between Friday 5th and Monday 8th. With true,
    // the holiday Monday counts as a dated day.
    EXPECT_EQ(CWebExchange::QuoteDate(LocalAt(20240109, 8, 30), true).ToInt(), 20240108);
    // At 9:00 the quote takes its own day's date, so the cut-over lies between 8:30 and 9:00.
    EXPECT_EQ(CWebExchange::QuoteDate(LocalAt(20240109, 9, 0), false).ToInt(), 20240109);
}

// Rows run newest first. Each has a dated header cell and eight data cells. The values differ per
// row, so a test can tell which cells were read.
const char8_t kFuturesTable[] =
    u8"<table>"
    u8"<tr><th>2024/01/11</th><td>1</td><td>2</td><td>3</td><td>4</td>"
    u8"<td>5</td><td>6</td><td>7</td><td>8</td></tr>"
    u8"<tr><th>2024/01/10</th><td>10</td><td>20</td><td>30</td><td>40</td>"
    u8"<td>50</td><td>60</td><td>70</td><td>80</td></tr>"
    u8"<tr><th>2024/01/09</th><td>11</td><td>21</td><td>31</td><td>41</td>"
    u8"<td>51</td><td>61</td><td>71</td><td>81</td></tr></table>";

TEST(WebFuturesPages, TableAscendsWithinTheRange) {
    CBufferString page;
    LoadPage(page, kFuturesTable);
    CWebFuturesRecords rows;
    // Only rows from 20240109 to 20240110 are kept, and they come back oldest first. Open and
    // close come from the first and fourth cells, 11 and 41 on the 9th.
    ASSERT_TRUE(CWebFutures::ParseFuturesTable(page, 20240109, 20240110, false, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, 20240109);
    EXPECT_DOUBLE_EQ(rows[0].open, 11);
    EXPECT_DOUBLE_EQ(rows[0].close, 41);
    EXPECT_EQ(rows[1].date, 20240110);
    // With the flag set, the last four cells are read instead, so 20240111 gives open 5 and close
    // 8.
    ASSERT_TRUE(CWebFutures::ParseFuturesTable(page, 20240111, 20240111, true, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].open, 5);
    EXPECT_DOUBLE_EQ(rows[0].close, 8);
}

TEST(WebFuturesPages, DowHistoryEndsAtTbodyOrAfterARow) {
    const char8_t* page1 =
        u8"<table><thead><tr><th>日付</th></tr></thead><tbody>"
        u8"<tr><td>Jan 10, 2024</td><td>37,000.1</td><td>37,100</td><td>36,900</td>"
        u8"<td>37,050</td><td>x</td></tr>"
        u8"<tr><td>2024/01/09</td><td>1</td><td>2</td><td>3</td><td>4</td></tr>";
    CBufferString page;
    CWebFuturesRecords rows;
    // After a closing tr without the closing tbody: not read.
    LoadPage(page, page1);
    // The page stops right after a closing tr, with no closing tbody, and that page is rejected.
    EXPECT_FALSE(CWebFutures::ParseDowHistory(page, rows));
    std::u8string whole = std::u8string(page1) + u8"</tbody></table>";
    LoadPage(page, whole.c_str());
    // With tbody closed, both rows are read and returned oldest first. "Jan 10, 2024" and
    // "2024/01/09" both become dates, and "37,000.1" becomes 37000.1.
    ASSERT_TRUE(CWebFutures::ParseDowHistory(page, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, 20240109);
    EXPECT_EQ(rows[1].date, 20240110);
    EXPECT_DOUBLE_EQ(rows[1].open, 37000.1);
    EXPECT_DOUBLE_EQ(rows[1].close, 37050);
    // Ended inside the last row's closing wait: the row counts.
    std::u8string open(page1);
    open.resize(open.rfind(u8"</tr>"));
    LoadPage(page, open.c_str());
    EXPECT_TRUE(CWebFutures::ParseDowHistory(page, rows));
    EXPECT_EQ(rows.size(), 2u);
    LoadPage(page, u8"<p>no table</p>");
    // A page with no table succeeds and returns no rows.
    EXPECT_TRUE(CWebFutures::ParseDowHistory(page, rows));
    EXPECT_TRUE(rows.empty());
}

TEST(WebFuturesPages, Quotes) {
    CBufferString page;
    LoadPage(
        page,
        u8"<th>現在値</th><td>33,500</td><th>始値</th><td>33,400</td><th>高値</th><td>33,600</td>"
        u8"<th>安値</th><td>33,300</td>");
    CWebFuturesRecord row;
    ASSERT_TRUE(CWebFutures::ParseFuturesQuote(page, 20240110, row));
    EXPECT_EQ(row.date, 20240110);
    EXPECT_DOUBLE_EQ(row.low, 33300);

    LoadPage(page, u8"<a>用語</a><b>37,000</b><a>用語</a><b>36,900</b><a>用語</a><b>37,100</b>"
                   u8"<a>用語</a><b>36,800</b>");
    CWebFuturesRecord dow;
    // The four bold values are taken in the order close, open, high, low. The date is the day the
    // clock gives at 23:00.
    ASSERT_EQ(CWebFutures::ParseDowQuote(page, LocalAt(20240116, 23), dow), 0);
    EXPECT_EQ(dow.date, 20240116);
    EXPECT_DOUBLE_EQ(dow.close, 37000);
    EXPECT_DOUBLE_EQ(dow.open, 36900);
    EXPECT_DOUBLE_EQ(dow.high, 37100);
    EXPECT_DOUBLE_EQ(dow.low, 36800);
    LoadPage(page, u8"<a>用語</a><b>37,000</b>");
    // A page with only one value makes ParseDowQuote return -10000.
    EXPECT_EQ(CWebFutures::ParseDowQuote(page, LocalAt(20240116, 23), dow), -10000);
}

// Each case gives the clock reading and the date each reader should return. The futures date
// changes at 8:45. The Dow date stays on the prior trading day at 21:00 and takes Tuesday's own
// date by 23:00.
TEST(WebFuturesPages, DatingRules) {
    const struct {
        int day, hour, minute;
        int futures, dow;
    } cases[] = {
        {20240110, 8, 30, 20240109, 20240109}, // Wednesday before the session
        {20240110, 8, 45, 20240110, 20240109}, // from 8:45 the day's own
        {20240114, 12, 0, 20240112, 20240112}, // Sunday
        {20240116, 23, 0, 20240116, 20240116}, // Tuesday night: the Dow has closed
        {20240116, 21, 0, 20240116, 20240115}, // Tuesday 21:00: Monday's Dow
        {20240115, 10, 0, 20240115, 20240112}, // Monday morning: Friday's Dow
    };
    for (const auto& c : cases) {
        std::tm now = LocalAt(c.day, c.hour, c.minute);
        // The day and hour are printed with a failure to show which case broke.
        EXPECT_EQ(CWebFutures::FuturesQuoteDate(now).ToInt(), c.futures) << c.day << " " << c.hour;
        EXPECT_EQ(CWebFutures::DowQuoteDate(now).ToInt(), c.dow) << c.day << " " << c.hour;
    }
}

} // namespace
