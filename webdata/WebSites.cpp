// The sites' hosts and the pseudo-brands' pages from Ranzel.conf, and
// the system clock for the page readers.
#include "webdata/WebSites.h"

#include "core/PrivateBrand.h"
#include "core/SettingsDocument.h"
#include "platform/clock.h"
#include "webdata/WebHosts.h"

#include <iterator>
#include <string_view>

namespace {

// Each site's key in Ranzel.conf and its host when the key is absent; the
// place in this table gives the site's NoHost result.
struct SiteHost {
    String CWebSites::*site;
    const char* key;
    const char* fallback;
};
const SiteHost kSiteHosts[] = {
    {&CWebSites::quotePortal, "QuotePortalHost", "quote.example.jp"},
    {&CWebSites::quoteStocks, "QuoteStocksHost", "stocks.quote.example.jp"},
    {&CWebSites::marketSite, "MarketListHost", "market.example.jp"},
    {&CWebSites::broker, "BrokerHost", "broker.example.jp"},
    {&CWebSites::secondQuote, "SecondQuoteHost", "quote2.example.jp"},
    {&CWebSites::indexData, "IndexDataHost", "index.example.jp"},
    {&CWebSites::futuresData, "FuturesDataHost", "futures.example.jp"},
    {&CWebSites::dowData, "DowDataHost", "dow.example.jp"},
    {&CWebSites::brokerFutures, "BrokerFuturesHost", "broker.example.jp"},
};
constexpr int kSiteCount = static_cast<int>(std::size(kSiteHosts));

} // namespace

CWebSites CWebSites::FromHosts(const CWebHosts& hosts) {
    CWebSites sites;
    // A key set to nothing leaves the site without a host, so the readers
    // name it instead of trying a stand-in host.
    for (const SiteHost& s : kSiteHosts)
        sites.*s.site = hosts.Get(s.key, s.fallback);
    sites.caFile = hosts.GetCAFile();
    return sites;
}

int CWebSites::NoHost(String CWebSites::*site) const {
    if (!(this->*site).empty()) return 0;
    for (int i = 0; i < kSiteCount; ++i)
        if (kSiteHosts[i].site == site) return kWebNoSiteHost - i;
    return 0;
}

const char* CWebSites::NoHostKey(int result) {
    const int i = kWebNoSiteHost - result;
    return i >= 0 && i < kSiteCount ? kSiteHosts[i].key : nullptr;
}

String NoHostText(const char* key) {
    return FormatText("ダウンロード先サイトのホスト名がありません(Ranzel.confの%s)。", key);
}

namespace {

// The address failures lie below the readers' own results, one slot for
// each key and code, wide enough for any cause.
constexpr int kAddressFailures = -1000000;
constexpr int kCauseWidth = 20000;
constexpr int kMaxCode = 9999;
const char* const kAddressKeys[] = {"HistoryURL_", "QuoteURL_"};

} // namespace

int AddressFailure(const char* key, int code, int cause) {
    const int keyIndex = std::string_view(key) == kAddressKeys[0] ? 0 : 1;
    return kAddressFailures - ((code * 2 + keyIndex) * kCauseWidth - cause);
}

bool ReadAddressFailure(int result, CWebAddressFailure& failure) {
    if (result >= kAddressFailures) return false;
    const long long offset = static_cast<long long>(kAddressFailures) - result;
    const long long slot = offset / kCauseWidth;
    const int cause = static_cast<int>(offset % kCauseWidth);
    if (cause == 0 || slot / 2 > kMaxCode) return false;
    failure = {kAddressKeys[slot % 2], static_cast<int>(slot / 2), -cause};
    return true;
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
