// The sites' hosts and the pseudo-brands' pages from Ranzel.conf, and
// the system clock for the page readers.
#include "webdata/WebSites.h"

#include "core/PrivateBrand.h"
#include "core/SettingsDocument.h"
#include "platform/clock.h"
#include "webdata/WebHosts.h"

CWebSites CWebSites::FromHosts(const CWebHosts& hosts) {
    CWebSites sites;
    sites.quotePortal = hosts.Get("QuotePortalHost", "quote.example.jp");
    sites.quoteStocks = hosts.Get("QuoteStocksHost", "stocks.quote.example.jp");
    sites.marketSite = hosts.Get("MarketListHost", "market.example.jp");
    sites.broker = hosts.Get("BrokerHost", "broker.example.jp");
    sites.secondQuote = hosts.Get("SecondQuoteHost", "quote2.example.jp");
    sites.indexData = hosts.Get("IndexDataHost", "index.example.jp");
    sites.futuresData = hosts.Get("FuturesDataHost", "futures.example.jp");
    sites.dowData = hosts.Get("DowDataHost", "dow.example.jp");
    sites.brokerFutures = hosts.Get("BrokerFuturesHost", "broker.example.jp");
    sites.caFile = hosts.GetCAFile();
    return sites;
}

int LoadPrivateBrandAddresses(const String& confPath) {
    CPrivateBrand::GetInstance().SetPageHost(CWebSites::FromHosts(CWebHosts(confPath)).indexData);
    CVariantMap conf;
    if (!conf.LoadFile(confPath, false)) return 0;
    CVariantMap& section = CSettingsDocument::GetInstance().GetSection("PrivateBrand");
    int copied = 0;
    for (const auto& [key, value] : conf) {
        if (key.rfind("HistoryURL_", 0) != 0 && key.rfind("QuoteURL_", 0) != 0) continue;
        const String url = value.ToString();
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) continue;
        section.Set(key, value);
        ++copied;
    }
    return copied;
}

CWebClock SystemWebClock() {
    return [] { return platform::clock::LocalNow(); };
}

CDate DateOf(const std::tm& now) {
    return CDate((now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday);
}
