// The history dispatcher's routing and batching, and the market data
// facade's archive-first rule, conversions and error texts, against the
// local server with a fake or a served archive; the pseudo-brands' pages.
#include "SiteFixture.h"
#include "ArchiveFixture.h"
#include "webdata/WebHistory.h"
#include "webdata/WebHosts.h"
#include "webdata/WebMarket.h"

#include "core/PrivateBrand.h"
#include "core/SettingsDocument.h"

#include <gtest/gtest.h>

namespace {

const char8_t kIndexPage[] =
    u8"<tr><th>2024/12/27</th><td>40,000</td><td>40,100</td><td>39,900</td><td>40,050</td>"
    u8"<td>7</td></tr><tr><th>-</th><td>1</td><td>2</td><td>3</td><td>4</td></tr>";
const char8_t kDowPage[] =
    u8"<thead></thead><tbody><tr><td>2024/01/02</td><td>1</td><td>2</td><td>3</td>"
    u8"<td>4</td></tr></tbody>";
const char8_t kStockHistory[] = u8"<table><tr><th>調整後終値*</th></tr>"
                                u8"<tr><td>2024/01/04</td><td>9</td><td>10</td><td>8</td><td>9</"
                                u8"td><td>90</td><td>4.5</td></tr></table>";

class WebHistoryTest : public ::testing::Test {
protected:
    WebHistoryTest() {
        history.SetSites(SitesOf(server));
        history.SetClock(FixedClock(20250110, 16));
        ServeUtf8(server, "/nydow/data/", kDowPage);
        ServeUtf8(server, "/contents/historicalTbody.aspx", kIndexPage);
        ServeUtf8(server, "/quote/7203/history", kStockHistory);
        ServeUtf8(server, "/data/",
                  u8"<th>2024/01/02</th><td>5</td><td>6</td><td>4</td><td>5.5</td>"
                  u8"<td>0</td><td>0</td><td>0</td><td>0</td>");
    }
    LocalServer server;
    CWebHistory history;
};

TEST_F(WebHistoryTest, RoutesEachCodeToItsReader) {
    const struct {
        const char* code;
        const char* path;
        bool adjust;
        double volume;
    } cases[] = {
        {"1004", "/nydow/data/", false, 0},
        {"1004x", "/nydow/data/", false, 0}, // read as the number 1004
        {"1051", "/data/", false, 0},
        {"1101", "/contents/historicalTbody.aspx", true, 7},
        {"1002", "/contents/historicalTbody.aspx", true, 7},
        {"7203", "/quote/7203/history", false, 90},
    };
    for (const auto& c : cases) {
        server.ClearLog();
        int cursor = 20240101;
        CWebHistoryRecords records;
        bool adjust = !c.adjust;
        ASSERT_EQ(history.GetHistory(cursor, 20241231, c.code, records, adjust), 0) << c.code;
        ASSERT_EQ(server.Requests().size(), 1u) << c.code;
        EXPECT_EQ(server.Requests()[0].path, c.path) << c.code;
        EXPECT_EQ(adjust, c.adjust) << c.code;
        ASSERT_FALSE(records.empty()) << c.code;
        const CWebHistoryRecord& last =
            std::string(c.path) == "/contents/historicalTbody.aspx" ? records[1] : records[0];
        EXPECT_DOUBLE_EQ(last.volume, c.volume) << c.code;
        EXPECT_EQ(last.code, c.code);
        // Futures, index and currency rows carry their close as adjusted close;
        // a stock row keeps the page's own.
        EXPECT_DOUBLE_EQ(last.adjClose, std::string(c.code) == "7203" ? 4.5 : last.close) << c.code;
    }
}

TEST_F(WebHistoryTest, LatestValuesServeStocksInBatchesUpToAPseudoBrand) {
    CSettingsDocument::GetInstance()
        .GetSection("PrivateBrand")
        .Set("QuoteURL_1001", CVariant(server.HttpsUrl("/n225").c_str()));
    ServeUtf8(
        server, "/n225",
        u8"<b>現在値</b><i>1</i><b>始値</b><i>2</i><b>高値</b><i>3</i><b>安値</b><i>4</i><p>.</p>");
    ServeUtf8(server, "/future/3OSE11/index",
              u8"<b>現在値</b><i>5</i><b>始値</b><i>6</i><b>高値</b><i>7</i><b>安値</b><i>8</i>");
    server.On("/bsite/price/searchStock.do", [](const httplib::Request& req,
                                                httplib::Response& res) {
        std::string code = req.get_param_value("ipm_product_code");
        res.set_content("<input name=\"ipm_product_code\" value=\"" + code + "\">" +
                            Utf8(u8"<b>現在値</b><i>9</i><b>始値</b><i>9</i><b>出来高</b><i>9</i>"
                                 u8"<b>高値</b><i>9</i><b>安値</b><i>9</i>"),
                        "text/html");
    });
    const StringList codes{"1001", "7203", "7267", "1051"};
    const char* expected[] = {"1001", "7203", "7267", "1051"};
    int index = 0;
    for (int call = 0; call < 4; ++call) {
        CWebHistoryRecords records;
        ASSERT_EQ(history.GetLast(index, codes, records), 0);
        EXPECT_EQ(index, call + 1);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].code, expected[call]);
    }

    // A pseudo-brand without pages of its own gives an empty batch: no
    // record, no request, and the index still moves.
    server.ClearLog();
    const StringList other{"1005", "7203"};
    index = 0;
    CWebHistoryRecords records{CWebHistoryRecord{}};
    ASSERT_EQ(history.GetLast(index, other, records), 0);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(server.Requests().empty());
}

// An archive that answers from fixed results and counts its calls.
class FakeArchive : public CArchiveSource {
public:
    int result = 0;
    int calls = 0;
    CWebPriceRecords prices;

    int GetBrand(const String& code, CBrandRecord& record) override {
        ++calls;
        if (result == 0) record.code = code;
        return result;
    }
    int GetDivide(const String&, std::vector<CDivideRow>& rows) override {
        ++calls;
        rows.clear();
        return result;
    }
    int GetPrices(int& cursor, int lastDate, const String&, CWebPriceRecords& records,
                  bool& adjust) override {
        ++calls;
        if (result < 0) return result;
        records = prices;
        cursor = CDate(lastDate).PlusDays(1).ToInt();
        adjust = false;
        return result;
    }
    int GetLastPrices(int& index, const StringList&, CWebPriceRecords& records) override {
        ++calls;
        if (result < 0) return result;
        records = prices;
        ++index;
        return result;
    }
    int GetMargin(int&, int, const String&, CWebMarginRecords&) override {
        ++calls;
        return result;
    }
    String GetErrorText(int code) const override { return FormatText("archive %d", code); }
};

class WebMarketTest : public ::testing::Test {
protected:
    WebMarketTest() : archive(new FakeArchive), market(std::unique_ptr<CArchiveSource>(archive)) {
        market.SetSites(SitesOf(server));
        market.SetClock(FixedClock(20250110, 16));
    }
    LocalServer server;
    FakeArchive* archive; // owned by the facade
    CWebMarket market;
};

TEST_F(WebMarketTest, ArchiveAnswersAreFinalEvenForAMissingCode) {
    archive->result = 1;
    CBrandRecord record;
    record.name = "untouched";
    EXPECT_EQ(market.GetBrand("7203", record), 1);
    EXPECT_EQ(record.name, "untouched");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WebMarketTest, ArchiveFailureOrOptionOffAsksThePages) {
    archive->result = -1002;
    CBrandRecord record;
    EXPECT_EQ(market.GetBrand("7203", record), -404); // the stock reader's answer
    EXPECT_EQ(archive->calls, 1);
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/quote/7203"}));

    archive->result = 0;
    market.SetArchiveFirst(false);
    std::vector<CDivideRow> rows;
    EXPECT_EQ(market.GetDivide("7203", rows), -404);
    EXPECT_EQ(archive->calls, 1);
}

TEST_F(WebMarketTest, PricesFromThePagesCarryCloseAsAdjustedAndNoUndatedBar) {
    market.SetArchiveFirst(false);
    ServeUtf8(server, "/quote/7203/history", kStockHistory);
    int cursor = 20240101;
    CWebPriceRecords records;
    bool adjust = true;
    ASSERT_EQ(market.GetPrices(cursor, 20240110, "7203", records, adjust), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].adjClose, records[0].close); // not the page's 4.5
    EXPECT_TRUE(records[0].name.empty());
    EXPECT_FALSE(adjust);

    // The index page's row without a date is dropped.
    ServeUtf8(server, "/contents/historicalTbody.aspx", kIndexPage);
    cursor = 20240101;
    ASSERT_EQ(market.GetPrices(cursor, 20241231, "1001", records, adjust), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date.ToInt(), 20241227);
    EXPECT_TRUE(adjust);

    // So is an undated record from the archive.
    market.SetArchiveFirst(true);
    archive->prices.resize(2);
    archive->prices[1].date = CDate(20240105);
    ASSERT_EQ(market.GetPrices(cursor, 20241231, "7203", records, adjust), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date.ToInt(), 20240105);
}

TEST_F(WebMarketTest, ErrorTexts) {
    EXPECT_EQ(market.GetErrorText(0), "成功");
    EXPECT_EQ(market.GetErrorText(1), "成功");
    EXPECT_EQ(market.GetErrorText(-20000), "archive -20000");
    EXPECT_EQ(market.GetErrorText(-404), "HTTPサーバーがステータスコード404を返しました");
    EXPECT_EQ(market.GetErrorText(-10002), CWebStock::GetErrorText(-10002));
}

TEST(WebConversions, ChartAndMarginAppendOrReplace) {
    CChart chart;
    chart.resize(3);
    CWebPriceRecords records(2);
    records[0].date = CDate(20240105);
    records[0].close = 10;
    EXPECT_EQ(ConvertToChart(records, chart, false), 1); // the undated record is left out
    ASSERT_EQ(chart.size(), 1u);
    EXPECT_DOUBLE_EQ(chart[0].close, 10);
    EXPECT_DOUBLE_EQ(chart[0].rawClose, 0);
    records[0].date = CDate(20240101);
    ConvertToChart(records, chart, true);
    ASSERT_EQ(chart.size(), 2u);
    EXPECT_EQ(chart[1].date.ToInt(), 20240101); // appended unsorted

    CMargin margin;
    CWebMarginRecords balances(1);
    balances[0].date = CDate(20240105);
    balances[0].buy = 3;
    EXPECT_EQ(ConvertToMargin(balances, margin, false), 1);
    EXPECT_DOUBLE_EQ(margin[0].buy, 3);

    CDivideRow row{"", CDate(20240401), 2};
    CDivideRow copy;
    CopyDivideRow("7203", row, copy);
    EXPECT_EQ(copy.code, "7203");
    EXPECT_EQ(copy.date.ToInt(), 20240401);
    EXPECT_DOUBLE_EQ(copy.ratio, 2);
}

} // namespace

namespace {

const char8_t kToyotaPage[] =
    u8"<div class=\"stockMainTabName\">東証P</div><div class=\"stocksInfo clearFix\">7203</div>"
    u8"<p>輸送用機器</p><a "
    u8"title=\"株価詳細\">トヨタ自動車</a><dt>信用買残の売残に対する割合</dt><dd>---</dd>";

TEST(WebMarketWithArchiveServer, UnreachableArchiveFallsBackToTheStockPage) {
    LocalServer server;
    // Port 1 on the loopback refuses connections: the archive fails with -1002.
    auto archive = std::make_unique<CWebArchive>("127.0.0.1:1");
    archive->GetClient().retryWait = 0;
    CWebMarket market(std::make_unique<CWebArchiveSource>(std::move(archive)));
    market.SetSites(SitesOf(server));
    ServeUtf8(server, "/quote/7203", kToyotaPage);
    CBrandRecord record;
    ASSERT_EQ(market.GetBrand("7203", record), 0);
    EXPECT_EQ(record.name, "トヨタ自動車");
    EXPECT_EQ(market.GetErrorText(-20000), "圧縮ファイルの解凍に失敗しました。");
}

// Archive files that no real file of their kind can be: the pages answer
// instead, and a whole file is still answered from.
TEST(WebMarketWithArchiveServer, BrokenArchivesAreAnsweredByThePages) {
    LocalServer server;
    ScratchFolder folder;
    // A facade of its own for each file: a broken year is not asked for again.
    const auto newMarket = [&] {
        auto market = std::make_unique<CWebMarket>(std::make_unique<CWebArchiveSource>(
            std::make_unique<CWebArchive>(server.HttpHost(), server.CaFile())));
        market->SetSites(SitesOf(server));
        market->SetClock(FixedClock(20250110, 16));
        return market;
    };
    ServeUtf8(server, "/quote/7203/history", kStockHistory); // close 9 on 2024/01/04
    ServeUtf8(server, "/quote/7203", kToyotaPage);

    CArchivePriceSet prices;
    CDayRecord bar;
    bar.date = CDate(20240104);
    bar.open = bar.high = bar.low = bar.close = 5;
    prices["1301"] = CChart{bar};
    prices["7203"] = CChart{bar};
    ASSERT_TRUE(prices.Save(folder.File("price.bin"), CDate(20240101), CDate(20241231)));
    const std::string price = folder.Read("price.bin");
    const struct {
        const char* what;
        std::string body;
        double close;
    } cases[] = {
        {"cut inside 7203's bar", Gzip(price.substr(0, price.size() - 1)), 9},
        {"zeros", Gzip(std::string(1 << 20, '\0')), 9},
        {"zeros past the cap", GzipZeros(CWebArchive::kMaxPriceYearBytes + 1), 9},
        {"whole", Gzip(price), 5},
    };
    for (const auto& c : cases) {
        server.Serve("/market/archive/v2/price-2024.bin", c.body);
        int cursor = 20240101;
        CWebPriceRecords records;
        bool adjust = true;
        ASSERT_EQ(newMarket()->GetPrices(cursor, 20240110, "7203", records, adjust), 0) << c.what;
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(records[0].close, c.close) << c.what;
    }

    // A brand file cut inside its last record, 7203's.
    CArchiveBrandSet brands;
    brands["1301"] = CBrandRecord{"1301", 1, "東証P", "水産", "極洋", 100, 1, 1, 1, 1, 1};
    brands["7203"] = CBrandRecord{"7203", 1, "東証P", "輸送用機器", "archive", 100, 2, 1, 1, 1, 1};
    ASSERT_TRUE(brands.Save(folder.File("brand.bin")));
    const std::string brand = folder.Read("brand.bin");
    server.Serve("/market/archive/v2/brand-20250104.bin", Gzip(brand.substr(0, brand.size() - 3)));
    CBrandRecord record;
    ASSERT_EQ(newMarket()->GetBrand("7203", record), 0);
    EXPECT_EQ(record.name, "トヨタ自動車");
}

// Before the close of the year's first trading day the current year's price
// file, and while the Friday before its Wednesday lies before that day its
// margin file, hold no record yet: every brand's answer is empty, from one
// download of each, and no page is asked. From then on a file of the header
// alone is broken, as is a body of bytes that holds no record: the pages
// answer, and the broken file is downloaded once.
TEST(WebMarketWithArchiveServer, ACurrentYearWithoutRecordsAnswersEmptyOnlyBeforeItsFirstDay) {
    ScratchFolder folder;
    ASSERT_TRUE(
        CArchivePriceSet().Save(folder.File("price.bin"), CDate(20240101), CDate(20241231)));
    ASSERT_TRUE(
        CArchiveMarginSet().Save(folder.File("margin.bin"), CDate(20240101), CDate(20241231)));
    const std::string header = folder.Read("price.bin");
    ASSERT_EQ(header.size(), 8u);
    ASSERT_EQ(folder.Read("margin.bin"), header);
    // A record of a code that names no brand: whole, but no brand's.
    const std::string unnamed = header + std::string(1 + 4 + 20, '\0');
    const struct {
        const char* what;
        int firstDay;            // the year's first trading day
        int day, hour;           // the clock
        int priceDay, marginDay; // the current-year files asked for
        std::string body;
        bool priceEmpty, marginEmpty; // answered empty by the archive, not by the pages
    } cases[] = {
        // 2024 trades first on Thursday January 4.
        {"2024, header only, before the first close", 20240104, 20240104, 15, 20240103, 20240103,
         header, true, true},
        {"2024, header only, after the first close", 20240104, 20240104, 16, 20240104, 20240103,
         header, false, true},
        {"2024, header only on Wednesday January 10", 20240104, 20240110, 16, 20240110, 20240110,
         header, false, false},
        {"2024, header only in July", 20240104, 20240710, 16, 20240710, 20240710, header, false,
         false},
        {"2024, no record names a brand", 20240104, 20240104, 15, 20240103, 20240103, unnamed,
         false, false},
        // 2026 trades first on Monday January 5: the file of Wednesday the
        // 7th holds the weeks up to Friday the 2nd.
        {"2026, header only, before the first close", 20260105, 20260105, 15, 20260102, 20251231,
         header, true, true},
        {"2026, header only on Wednesday January 7", 20260105, 20260107, 16, 20260107, 20260107,
         header, false, true},
        {"2026, header only on Wednesday January 14", 20260105, 20260114, 16, 20260114, 20260114,
         header, false, false},
        // 2023 trades first on Wednesday January 4.
        {"2023, header only on Wednesday January 4", 20230104, 20230104, 16, 20230104, 20230104,
         header, false, true},
        {"2023, header only on Wednesday January 11", 20230104, 20230111, 16, 20230111, 20230111,
         header, false, false},
    };
    const char* const brands[] = {"1301", "7203"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalServer server;
        CWebMarket market(std::make_unique<CWebArchiveSource>(
            std::make_unique<CWebArchive>(server.HttpHost(), server.CaFile())));
        market.SetSites(SitesOf(server));
        market.SetClock(FixedClock(c.day, c.hour));
        // Close 9 on the year's first trading day, no margin table.
        const std::string page = Utf8(u8"<table><tr><th>調整後終値*</th></tr><tr><td>") +
                                 CDate(c.firstDay).Format(0) +
                                 "</td><td>9</td><td>10</td><td>8</td><td>9</td><td>90</td>"
                                 "<td>4.5</td></tr></table>";
        for (const char* code : brands)
            server.Serve(FormatText("/quote/%s/history", code), page, "text/html; charset=utf-8");
        const std::string price = FormatText("/market/archive/v2/priceyear-%d.bin", c.priceDay);
        const std::string margin = FormatText("/market/archive/v2/marginyear-%d.bin", c.marginDay);
        server.Serve(price, Gzip(c.body));
        server.Serve(margin, Gzip(c.body));
        const int first = c.firstDay / 10000 * 10000 + 101, last = first + 9;
        for (const char* code : brands) {
            int cursor = first;
            CWebPriceRecords prices(1);
            bool adjust = true;
            EXPECT_EQ(market.GetPrices(cursor, last, code, prices, adjust), 0) << code;
            EXPECT_EQ(cursor, last + 1) << code;
            // The empty year, or the page's one row of the window.
            if (c.priceEmpty) {
                EXPECT_TRUE(prices.empty()) << code;
            } else {
                ASSERT_EQ(prices.size(), 1u) << code;
                EXPECT_DOUBLE_EQ(prices[0].close, 9) << code;
            }
            cursor = first;
            CWebMarginRecords margins(1);
            EXPECT_EQ(market.GetMargin(cursor, last, code, margins), 0) << code;
            EXPECT_TRUE(margins.empty()) << code;
            EXPECT_EQ(cursor, last + 1) << code;
        }
        // Each file is downloaded once; an empty year asks no page, and a
        // broken file leaves every brand to its page.
        size_t pricePages = 0, marginPages = 0;
        for (const std::string& target : server.Targets("/quote/"))
            ++(target.find("styl=margin") != std::string::npos ? marginPages : pricePages);
        EXPECT_EQ(server.Targets(price).size(), 1u);
        EXPECT_EQ(pricePages, c.priceEmpty ? 0u : 2u);
        EXPECT_EQ(server.Targets(margin).size(), 1u);
        EXPECT_EQ(marginPages, c.marginEmpty ? 0u : 2u);
    }
}

// An empty host key leaves its site out: "ArchiveHost=" asks no archive
// server and the pages answer; the archive's own message names the key.
TEST(WebMarketWithArchiveServer, AnEmptyArchiveHostLeavesTheArchiveOut) {
    LocalServer server;
    ScratchFolder folder;
    folder.Write("Ranzel.conf", "ArchiveHost=\n");
    const String host = CWebHosts(folder.File("Ranzel.conf")).GetArchiveHost();
    ASSERT_EQ(host, ""); // never the default archive host
    CWebMarket market(std::make_unique<CWebArchiveSource>(std::make_unique<CWebArchive>(host)));
    market.SetSites(SitesOf(server));
    market.SetClock(FixedClock(20250110, 16));
    ServeUtf8(server, "/quote/7203/history", kStockHistory);
    int cursor = 20240101;
    CWebPriceRecords records;
    bool adjust = true;
    ASSERT_EQ(market.GetPrices(cursor, 20240110, "7203", records, adjust), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].close, 9);
    EXPECT_TRUE(server.Targets("/market/").empty());
    EXPECT_EQ(market.GetErrorText(CWebArchive::kNoHost),
              "ダウンロード先サイトのホスト名がありません(Ranzel.confのArchiveHost)。");
}

const char8_t kQuotePage[] =
    u8"<b>現在値</b><i>1</i><b>始値</b><i>2</i><b>高値</b><i>3</i><b>安値</b><i>4</i><p>.</p>";

// The facade as the database tool makes it at start from a Ranzel.conf in
// the folder: IndexDataHost on the server or set to nothing, its
// certificate, the further lines; no address set before (other tests leave
// theirs). The archive off, the clock fixed.
std::unique_ptr<CWebMarket> StartedMarket(const LocalServer& server, const ScratchFolder& folder,
                                          bool indexHost, const std::string& lines) {
    folder.Write("Ranzel.conf", "IndexDataHost=" + (indexHost ? server.HttpsHost() : "") +
                                    "\nCAFile=" + server.CaFile() + "\n" + lines + "\n");
    CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
    LoadPrivateBrandAddresses(folder.File("Ranzel.conf"));
    auto market = std::make_unique<CWebMarket>();
    market->SetArchiveFirst(false);
    market->SetSites(CWebSites::FromHosts(CWebHosts(folder.File("Ranzel.conf"))));
    market->SetClock(FixedClock(20250110, 16));
    return market;
}

// A pseudo-brand whose HistoryURL_ and QuoteURL_ keys give full addresses is
// read from them, whether IndexDataHost is set or empty; a page there that
// cannot be read names the key.
TEST(PseudoBrandPages, AddressesOfTheirOwnKeysAreTheKeysBusiness) {
    for (const bool indexHost : {true, false}) {
        SCOPED_TRACE(indexHost ? "IndexDataHost set" : "IndexDataHost empty");
        LocalServer server;
        ScratchFolder folder;
        const auto started = StartedMarket(server, folder, indexHost,
                                           "HistoryURL_1001=" + server.HttpsUrl("/own/history") +
                                               "\nQuoteURL_1001=" + server.HttpsUrl("/own/quote"));
        CWebMarket& market = *started;
        ServeUtf8(server, "/own/history", kIndexPage);
        ServeUtf8(server, "/own/quote", kQuotePage);
        ServeUtf8(server, "/contents/historicalTbody.aspx", kIndexPage);

        int cursor = 20241201;
        CWebPriceRecords records;
        bool adjust = false;
        ASSERT_EQ(market.GetPrices(cursor, 20241231, "1001", records, adjust), 0);
        ASSERT_EQ(records.size(), 1u); // the undated row is dropped
        EXPECT_DOUBLE_EQ(records[0].close, 40050);
        int index = 0;
        ASSERT_EQ(market.GetLastPrices(index, {"1001"}, records), 0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_DOUBLE_EQ(records[0].close, 1);
        EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/own/history", "/own/quote"}));

        // A quote page at the history address, and no page at all.
        ServeUtf8(server, "/own/history", u8"<table><tr><td>現在値</td><td>1</td></tr></table>");
        ServeUtf8(server, "/own/quote", u8"<p>moved</p>");
        cursor = 20241201;
        int result = market.GetPrices(cursor, 20241231, "1001", records, adjust);
        EXPECT_EQ(market.GetErrorText(result),
                  "Ranzel.confのHistoryURL_1001のページから時系列データを読み取れませんでした。"
                  "アドレスを確認してください。");
        EXPECT_EQ(cursor, 20241201);
        index = 0;
        result = market.GetLastPrices(index, {"1001"}, records);
        EXPECT_EQ(market.GetErrorText(result),
                  "Ranzel.confのQuoteURL_1001のページから現在値を読み取れませんでした。"
                  "アドレスを確認してください。");
        EXPECT_EQ(index, 0);
    }
    CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
    CPrivateBrand::GetInstance().SetPageHost("");
}

// An address of the user's that gives no table, or where nothing listens,
// fails with a message that names its key and code, the cause below; a
// table without rows is no failure.
TEST(PseudoBrandPages, AWrongOrSilentOwnAddressNamesItsKeyAndCode) {
    LocalServer server;
    const SilentPort silent;
    ASSERT_NE(silent.Port(), 0);
    ServeUtf8(server, "/moved", u8"<html><body><p>このページは移転しました</p></body></html>");
    ServeUtf8(server, "/empty", u8"<table><thead></thead><tbody></tbody></table>");
    const String history = "Ranzel.confのHistoryURL_1001のページから時系列データを"
                           "読み取れませんでした。アドレスを確認してください。";
    const String quote = "Ranzel.confのQuoteURL_1102のページから現在値を読み取れませんでした。"
                         "アドレスを確認してください。";
    const String refused = "\n\nダウンロード先サイトに接続できませんでした。";
    const struct {
        const char* key;
        std::string url;
        String text; // empty: no failure and no rows
    } cases[] = {
        {"HistoryURL_1001", server.HttpsUrl("/moved"), history},
        {"HistoryURL_1001", server.HttpsUrl("/empty"), ""},
        {"HistoryURL_1001", silent.Url(), history + refused},
        {"HistoryURL_1001", server.HttpsUrl("/gone"),
         history + "\n\nHTTPサーバーがステータスコード404を返しました"},
        {"QuoteURL_1102", silent.Url(), quote + refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.url);
        CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
        CSettingsDocument::GetInstance()
            .GetSection("PrivateBrand")
            .Set(c.key, CVariant(c.url.c_str()));
        CWebMarket market;
        market.SetArchiveFirst(false);
        market.SetSites(SitesOf(server));
        market.SetClock(FixedClock(20250110, 16));
        market.History().Exchange().GetClient().retryWait = 0;
        const String code = std::string(c.key).substr(std::string(c.key).find('_') + 1);
        int cursor = 20241201;
        int index = 0;
        CWebPriceRecords records{CWebPriceRecord{}};
        bool adjust = false;
        const int result = std::string(c.key).rfind("Quote", 0) == 0
                               ? market.GetLastPrices(index, {code}, records)
                               : market.GetPrices(cursor, 20241231, code, records, adjust);
        if (c.text.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(records.empty());
            continue;
        }
        EXPECT_EQ(market.GetErrorText(result), c.text);
        EXPECT_EQ(cursor, 20241201);
        EXPECT_EQ(index, 0);
    }
    EXPECT_TRUE(server.Targets("/contents/").empty()); // never the index data site's page
    CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
}

// An address of the user's behind a password, whose site sends the request
// on to another of its pages behind the same password: the page is read
// there. A password that the site refuses is told, below the key and code.
TEST(PseudoBrandPages, AnOwnAddressBehindAPasswordIsReadAcrossItsSitesRedirect) {
    LocalServer server;
    const std::string credentials = "Basic YW5uOnNlY3JldA=="; // ann:secret
    server.On("/own/history",
              BehindPassword(credentials, [](const httplib::Request&, httplib::Response& res) {
                  res.status = 302;
                  res.set_header("Location", "/own/moved");
              }));
    server.On("/own/moved",
              BehindPassword(credentials, [](const httplib::Request&, httplib::Response& res) {
                  res.set_content(Utf8(kIndexPage), "text/html; charset=utf-8");
              }));
    const std::string url = server.HttpsUrl("/own/history");
    const size_t host = url.find("://") + 3;
    for (const char* user : {"ann:secret@", "ann:wrong@"}) {
        SCOPED_TRACE(user);
        CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
        CSettingsDocument::GetInstance()
            .GetSection("PrivateBrand")
            .Set("HistoryURL_1001",
                 CVariant((url.substr(0, host) + user + url.substr(host)).c_str()));
        CWebMarket market;
        market.SetArchiveFirst(false);
        market.SetSites(SitesOf(server));
        market.SetClock(FixedClock(20250110, 16));
        int cursor = 20241201;
        CWebPriceRecords records;
        bool adjust = false;
        const int result = market.GetPrices(cursor, 20241231, "1001", records, adjust);
        if (user == std::string("ann:secret@")) {
            ASSERT_EQ(result, 0) << market.GetErrorText(result);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_DOUBLE_EQ(records[0].close, 40050);
            EXPECT_EQ(server.Requests().back().target, "/own/moved");
        } else {
            EXPECT_EQ(market.GetErrorText(result),
                      "Ranzel.confのHistoryURL_1001のページから時系列データを読み取れませんでした。"
                      "アドレスを確認してください。\n\n" +
                          PasswordRefusedText());
            EXPECT_EQ(cursor, 20241201);
        }
    }
    CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
}

// The pseudo-brands' quote pages as the database tool loads them at start:
// on the index data site of Ranzel.conf unless the file names an address,
// which a currency code outside the table (1110) takes as well. A currency
// code without any quote page asks nothing and names its own key, whether
// IndexDataHost is set or empty.
TEST(PseudoBrandPages, LatestValuesFromTheSitesOfRanzelConf) {
    for (const bool indexHost : {true, false}) {
        SCOPED_TRACE(indexHost ? "IndexDataHost set" : "IndexDataHost empty");
        LocalServer server;
        ScratchFolder folder;
        const auto started = StartedMarket(server, folder, indexHost,
                                           "QuoteURL_1102=" + server.HttpsUrl("/eur") +
                                               "\nQuoteURL_1110=" + server.HttpsUrl("/try"));
        CWebMarket& market = *started;
        for (const char* path : {"/contents/marketdetail.aspx", "/eur", "/try"})
            ServeUtf8(server, path, kQuotePage);

        const StringList codes =
            indexHost ? StringList{"1002", "1101", "1102", "1110"} : StringList{"1102", "1110"};
        int index = 0;
        CWebPriceRecords records;
        while (index < static_cast<int>(codes.size())) {
            ASSERT_EQ(market.GetLastPrices(index, codes, records), 0) << index;
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].code, codes[index - 1]);
            EXPECT_DOUBLE_EQ(records[0].close, 1);
        }
        std::vector<std::string> asked{"/eur", "/try"};
        if (indexHost)
            asked.insert(
                asked.begin(),
                {"/contents/marketdetail.aspx?&cntcode=JP&skubun=0&stkcode=0000&exctype=01",
                 "/contents/marketdetail.aspx?&cntcode=US&skubun=8&stkcode=USDJPY&exctype=000"});
        EXPECT_EQ(server.Targets(), asked);

        // A currency code that neither the table nor the file gives a page.
        server.ClearLog();
        index = 0;
        const int result = market.GetLastPrices(index, {"1150"}, records);
        EXPECT_EQ(market.GetErrorText(result),
                  "この銘柄の現在値ページのアドレスがありません(Ranzel.confのQuoteURL_1150)。");
        EXPECT_EQ(index, 0);
        EXPECT_TRUE(server.Requests().empty());
    }
    CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
    CPrivateBrand::GetInstance().SetPageHost("");
}

// A host left empty in Ranzel.conf ("IndexDataHost=") is no site: the
// readers that need it ask nothing and name the empty setting, where a
// stand-in host would have been tried for many seconds.
TEST(PseudoBrandPages, AnEmptyHostSettingIsNamed) {
    LocalServer server;
    ScratchFolder folder;
    folder.Write("Ranzel.conf", "IndexDataHost=\nDowDataHost=\nQuotePortalHost=" +
                                    server.HttpsHost() + "\nCAFile=" + server.CaFile() + "\n");
    CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
    LoadPrivateBrandAddresses(folder.File("Ranzel.conf"));
    const CWebSites sites = CWebSites::FromHosts(CWebHosts(folder.File("Ranzel.conf")));
    EXPECT_EQ(sites.indexData, "");
    EXPECT_EQ(sites.quotePortal, server.HttpsHost());
    EXPECT_EQ(sites.futuresData, "futures.example.jp"); // not in the file: its default
    CWebMarket market;
    market.SetArchiveFirst(false);
    market.SetSites(sites);
    market.SetClock(FixedClock(20250110, 16));
    ServeUtf8(server, "/quote/7203/history", kStockHistory);

    const struct {
        const char* code;
        bool latest;
        const char* key;
    } cases[] = {
        {"1001", false, "IndexDataHost"}, {"1101", false, "IndexDataHost"},
        {"1001", true, "IndexDataHost"},  {"1101", true, "IndexDataHost"},
        {"1004", false, "DowDataHost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.latest ? " latest" : " history"));
        int cursor = 20250106;
        int index = 0;
        CWebPriceRecords records;
        bool adjust = false;
        const int result = c.latest ? market.GetLastPrices(index, {c.code}, records)
                                    : market.GetPrices(cursor, 20250109, c.code, records, adjust);
        ASSERT_LT(result, 0);
        EXPECT_EQ(
            market.GetErrorText(result),
            FormatText("ダウンロード先サイトのホスト名がありません(Ranzel.confの%s)。", c.key));
        EXPECT_EQ(cursor, 20250106);
        EXPECT_EQ(index, 0);
    }
    EXPECT_TRUE(server.Requests().empty());
    // A site whose host is set still answers.
    int cursor = 20240101;
    CWebPriceRecords records;
    bool adjust = true;
    EXPECT_EQ(market.GetPrices(cursor, 20240110, "7203", records, adjust), 0);
    EXPECT_EQ(records.size(), 1u);
    CPrivateBrand::GetInstance().SetPageHost("");
}

} // namespace
