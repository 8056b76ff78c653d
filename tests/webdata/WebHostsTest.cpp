// Host settings: the keys of Ranzel.conf, defaults, a user name and password
// before the host, and values that are no host, told by the key's name.
#include "../library/ScratchFolder.h"
#include "ArchiveFixture.h"
#include "SiteFixture.h"
#include "webdata/WebExchange.h"
#include "webdata/WebFutures.h"
#include "webdata/WebHosts.h"
#include "webdata/WebMarket.h"
#include "webdata/WebStock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Two cases: a conf file that does not exist, where the archive host falls back to
// kDefaultArchiveHost and the CA file to empty, and a written file whose keys are read.
TEST(WebHosts, ReadsKeysAndFallsBackToDefaults) {
    ScratchFolder folder;
    // The file is never written, so these hosts are built from a path that does not exist.
    CWebHosts missing(folder.File("none.conf"));
    EXPECT_EQ(missing.GetArchiveHost(), CWebHosts::kDefaultArchiveHost);
    EXPECT_EQ(missing.GetCAFile(), "");

    // The first line has spaces around its equals sign, yet its value is read back bare, as the
    // check below shows.
    folder.Write("Ranzel.conf", "ArchiveHost = 127.0.0.1:8080\nCAFile=/etc/ca.pem\n"
                                "QuoteHost=quote.example.jp\n");
    CWebHosts hosts(folder.File("Ranzel.conf"));
    EXPECT_EQ(hosts.GetArchiveHost(), "127.0.0.1:8080");
    EXPECT_EQ(hosts.GetCAFile(), "/etc/ca.pem");
    EXPECT_EQ(hosts.Get("QuoteHost", "default.jp"), "quote.example.jp");
    // OtherHost is absent from the file, so Get returns the default its caller passes.
    EXPECT_EQ(hosts.Get("OtherHost", "default.jp"), "default.jp");
}

// A table of values checked against IsHost, then a check that the conf reader keeps values exactly
// as written, without checking them.
TEST(WebHosts, WhatIsAHost) {
    struct Case {
        const char* value;
        bool host;
    };
    // Accepted here: names, IPv4 and bracketed IPv6 with or without a port, and a user with an
    // optional password before "@", where percent-escapes and punctuation other than "@" and space
    // pass. Refused: empty, an empty user, a second "@", a space, the broken escape "%4", a path,
    // a scheme, port 0, an empty port and a port with trailing characters.
    const Case cases[] = {
        {"example.jp", true},
        {"127.0.0.1:65535", true},
        {"[::1]:8080", true},
        {"[::1]", true},
        {"user:pw@example.jp", true},
        {"ann:se%40cret@127.0.0.1:8080", true},
        {"ann@example.jp", true},
        {"ann:p:w;!$@example.jp", true},
        {"", false},
        {":pw@example.jp", false},
        {"ann:p@ss@example.jp", false},
        {"ann:p w@example.jp", false},
        {"ann:%4@example.jp", false},
        {"example.jp/path", false},
        {"http://example.jp", false},
        {"example.jp:0", false},
        {"example.jp:", false},
        {"exa mple.jp", false},
        {"example.jp:80x", false},
    };
    // The value is streamed into the failure message, so a failing row names itself.
    for (const Case& c : cases)
        EXPECT_EQ(CWebHosts::IsHost(c.value), c.host) << c.value;

    // A value is handed on as written, for its site to take or refuse; a key
    // set to nothing leaves its site out.
    ScratchFolder folder;
    // IndexDataHost holds a scheme that IsHost refuses, and FuturesDataHost is set to nothing.
    folder.Write("Ranzel.conf", "ArchiveHost=ann:secret@example.jp\nIndexDataHost=https://x.jp\n"
                                "FuturesDataHost=\n");
    const CWebHosts hosts(folder.File("Ranzel.conf"));
    EXPECT_EQ(hosts.GetArchiveHost(), "ann:secret@example.jp");
    EXPECT_EQ(hosts.Get("IndexDataHost", "index.example.jp"), "https://x.jp");
    // A key present but empty gives back empty, not the default passed in, unlike the absent key
    // in the first test.
    EXPECT_EQ(hosts.Get("FuturesDataHost", "futures.example.jp"), "");
}

// Every site's host key set to a user name and password before the host, as
// a URL holds them: that host is asked, with them once it asks for them,
// and its page read; a password it refuses is told, naming the key. A key
// set to what is no host (a scheme, a path) is told, naming the key, and
// nothing is asked, neither of what it holds nor of another host in its
// place. Every other site is left out by its key set to nothing.
TEST(WebHostKeys, AUserAndPasswordAreTakenAndAValueThatIsNoHostIsTold) {
    LocalServer server;
    const std::string credentials = "Basic YW5uOnNlQGNyZXQ="; // ann:se@cret
    // Page bodies keyed by request path; each site's row below reads its own entry.
    std::map<std::string, std::string> pages;
    server.OnOther(
        BehindPassword(credentials, [&](const httplib::Request& req, httplib::Response& res) {
            const auto page = pages.find(req.path);
            // A path not in the map gets 404, so a site asking for an unexpected page fails
            // instead of reading empty content.
            if (page == pages.end()) {
                res.status = 404;
                return;
            }
            // An archive file is no page: sent as it is, not compressed again.
            const bool file = req.path.starts_with("/market/archive/");
            res.set_content(page->second,
                            file ? "application/octet-stream" : "text/html; charset=utf-8");
        }));
    ScratchFolder folder;
    CArchiveBrandSet brands;
    // One brand record is saved and gzipped, so the archive site finds 7203 in the file served at
    // its dated path.
    brands["7203"] = CBrandRecord{"7203", 1, "東証P", "輸送用機器", "トヨタ", 100, 2, 1, 2, 3, 4};
    ASSERT_TRUE(brands.Save(folder.File("brand.bin")));
    pages["/market/archive/v2/brand-20240106.bin"] = GzipFile(folder.File("brand.bin"));
    // Sites whose call only has to succeed get an empty page.
    const std::string empty = "<html><body></body></html>";
    for (const char* path :
         {"/quote/7203/history", "/stocks/chart/", "/market_jp/stock_list/price/all/all/1",
          "/contents/historicalTbody.aspx", "/data/", "/nydow/data/"})
        pages[path] = empty;
    // The broker page holds a notice with no results; its row below still counts the call as done
    // once index reaches 1.
    pages["/bsite/price/searchStock.do"] = Utf8(u8"<p>対象銘柄はありません</p>");
    // This page gives open 1, high 3, low 1, volume 9 and data-price 2; its row expects a single
    // price whose close is 2.
    pages["/stock/7203"] = Utf8(u8"<title>トヨタ (7203)</title><p>始値</p><p>1</p><p>高値</p>"
                                u8"<p>3</p><p>安値</p><p>1</p><p>出来高</p><p>9</p>"
                                u8"<span data-price=\"2\"></span>");
    // The current value 4 on this page is what its row expects as the close.
    pages["/future/3OSE11/index"] = Utf8(u8"<b>現在値</b><i>4</i><b>始値</b><i>1</i><b>高値</b>"
                                         u8"<i>5</i><b>安値</b><i>1</i>");

    // Points a reader at the sites built from the hosts, fixes its clock and sets the retry wait
    // to zero so refused requests do not slow the test; it returns the same reader so a call can
    // chain on it.
    const auto reader = [](auto& r, const CWebHosts& hosts) -> auto& {
        r.SetSites(CWebSites::FromHosts(hosts));
        r.SetClock(FixedClock(20240110, 16));
        r.GetClient().retryWait = 0;
        return r;
    };
    CWebPriceRecords prices;
    CWebExchangeRows exchangeRows;
    CWebFuturesRecords futuresRows;
    CWebFuturesRecord futuresRow;
    std::vector<CDivideRow> divides;
    StringList codes;
    bool adjust = false;
    // The history calls are handed cursor, so each ask resets it and every call starts from the
    // same value.
    int cursor = 20240101;
    // Each row holds the conf key, the page path the server must see last, and a call returning 0
    // on success. Calls that read data return 1 when the result is 0 but the data differs from the
    // served page, so reading the wrong page cannot pass.
    const struct {
        const char* key;
        bool http; // the site's pages are asked for over plain http
        const char* path;
        std::function<int(const CWebHosts&)> ask;
    } sites[] = {
        {"ArchiveHost", true, "/market/archive/v2/brand-20240106.bin",
         [&](const CWebHosts& hosts) {
             CWebArchive archive(hosts);
             CBrandRecord record;
             const int result = archive.GetBrand("7203", record, LocalTime(2024, 1, 12));
             // A brand name other than the saved one turns a 0 result into 1.
             return result == 0 && record.name != "トヨタ" ? 1 : result;
         }},
        {"QuotePortalHost", false, "/quote/7203/history",
         [&](const CWebHosts& hosts) {
             CWebStock stock;
             return reader(stock, hosts).GetHistory(cursor, 20240110, "7203", prices, adjust);
         }},
        {"QuoteStocksHost", true, "/stocks/chart/",
         [&](const CWebHosts& hosts) {
             CWebStock stock;
             return reader(stock, hosts).GetDivide("7203", divides);
         }},
        {"MarketListHost", false, "/market_jp/stock_list/price/all/all/1",
         [&](const CWebHosts& hosts) {
             CWebStock stock;
             return reader(stock, hosts).GetBrandList(1, codes);
         }},
        {"BrokerHost", false, "/bsite/price/searchStock.do",
         [&](const CWebHosts& hosts) {
             CWebStock stock;
             int index = 0;
             const int result = reader(stock, hosts).GetLast(index, {"7203"}, prices);
             // Success stands only if index comes back as 1.
             return result == 0 && index != 1 ? 1 : result;
         }},
        {"SecondQuoteHost", false, "/stock/7203",
         [&](const CWebHosts& hosts) {
             CWebStock stock;
             int index = 0;
             const int result = reader(stock, hosts).GetLast(index, {"7203"}, prices);
             return result == 0 && (prices.size() != 1 || prices[0].close != 2) ? 1 : result;
         }},
        {"IndexDataHost", false, "/contents/historicalTbody.aspx",
         [&](const CWebHosts& hosts) {
             CWebExchange exchange;
             return reader(exchange, hosts)
                 .GetHistory(cursor, 20240110, "7203", exchangeRows, &adjust);
         }},
        {"FuturesDataHost", false, "/data/",
         [&](const CWebHosts& hosts) {
             CWebFutures futures;
             return reader(futures, hosts).GetFuturesHistory(cursor, 20240110, futuresRows);
         }},
        {"DowDataHost", false, "/nydow/data/",
         [&](const CWebHosts& hosts) {
             CWebFutures futures;
             return reader(futures, hosts).GetDowHistory(cursor, 20240110, futuresRows);
         }},
        {"BrokerFuturesHost", false, "/future/3OSE11/index",
         [&](const CWebHosts& hosts) {
             CWebFutures futures;
             const int result = reader(futures, hosts).GetFuturesLast(futuresRow);
             return result == 0 && futuresRow.close != 4 ? 1 : result;
         }},
    };
    // The facade serves only to turn result codes into text through GetErrorText; its archive is
    // built with an empty host.
    const CWebMarket facade(std::make_unique<CWebArchiveSource>(std::make_unique<CWebArchive>("")));
    for (const auto& site : sites) {
        SCOPED_TRACE(site.key);
        // Sites flagged http are asked on the plain port, the rest on https, trusted through the
        // server's CA file.
        const String host = site.http ? server.HttpHost() : server.HttpsHost();
        // Writes a conf holding the CA file and every site key, with only the site under test
        // given the value, then clears the log and cursor and runs that site's call on hosts read
        // afresh.
        const auto ask = [&](const String& value) {
            String conf = "CAFile=" + server.CaFile() + "\n";
            for (const auto& other : sites)
                conf += String(other.key) + "=" + (other.key == site.key ? value : "") + "\n";
            folder.Write("Ranzel.conf", conf);
            server.ClearLog();
            cursor = 20240101;
            return site.ask(CWebHosts(folder.File("Ranzel.conf")));
        };

        // The percent-escape is sent decoded, so the Authorization header must equal the
        // credentials above.
        EXPECT_EQ(ask("ann:se%40cret@" + host), 0);
        const auto log = server.Requests();
        EXPECT_FALSE(log.empty()) << "the site was not asked";
        if (!log.empty()) {
            // The last request must be the site's own page and must carry the credentials.
            EXPECT_EQ(log.back().path, site.path);
            EXPECT_EQ(log.back().Header("Authorization"), credentials);
        }

        // A wrong password must still reach the server and come back as the refused-password text
        // naming this key.
        EXPECT_EQ(facade.GetErrorText(ask("ann:wrong@" + host)), PasswordRefusedText(site.key));
        EXPECT_FALSE(server.Requests().empty());

        // Three values that IsHost refuses: a scheme, a path and a second "@". Each must give the
        // not-a-host text and leave the log empty, so no other host is tried in their place.
        for (const String& value : {String(site.http ? "http://" : "https://") + host,
                                    host + "/path", "ann:p@ss@" + host}) {
            SCOPED_TRACE(value);
            EXPECT_EQ(facade.GetErrorText(ask(value)), NotAHostText(site.key));
            EXPECT_TRUE(server.Requests().empty());
        }
    }
}

} // namespace
