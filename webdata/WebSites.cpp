// The sites' hosts and the pseudo-brands' pages from Ranzel.conf, and
// the system clock for the page readers.
#include "webdata/WebSites.h"

#include "core/PrivateBrand.h"
#include "core/SettingsDocument.h"
#include "platform/clock.h"
#include "webdata/HttpClient.h"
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
// The width of a cause's band of results: room for more sites.
constexpr int kBandWidth = 20;

int SiteIndex(String CWebSites::*site) {
    for (int i = 0; i < kSiteCount; ++i)
        if (kSiteHosts[i].site == site) return i;
    return -1;
}

int SiteResult(String CWebSites::*site, CWebSiteCause cause) {
    return kWebNoSiteHost - static_cast<int>(cause) * kBandWidth - SiteIndex(site);
}

// "ダウンロード先サイト", with its host's key when there is one.
String SiteName(const char* key) {
    return key ? FormatText("ダウンロード先サイト(Ranzel.confの%s)", key)
               : String("ダウンロード先サイト");
}

} // namespace

bool ReadSiteFailure(int result, CWebSiteFailure& failure) {
    const int offset = kWebNoSiteHost - result;
    const int band = offset / kBandWidth;
    const int site = offset % kBandWidth;
    if (offset < 0 || band > static_cast<int>(CWebSiteCause::Password) || site >= kSiteCount)
        return false;
    failure = {kSiteHosts[site].key, static_cast<CWebSiteCause>(band)};
    return true;
}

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
    if ((this->*site).empty()) return SiteResult(site, CWebSiteCause::NoHost);
    return NotAHost(site) ? SiteResult(site, CWebSiteCause::NotAHost) : 0;
}

bool CWebSites::NotAHost(String CWebSites::*site) const {
    return !(this->*site).empty() && !CWebHosts::IsHost(this->*site);
}

int CWebSites::Named(String CWebSites::*site, int result) const {
    if (result == CHttpClient::kCertificateFailed)
        return SiteResult(site, CWebSiteCause::Certificate);
    if (result == CHttpClient::kPasswordRefused) return SiteResult(site, CWebSiteCause::Password);
    return result;
}

String NoHostText(const char* key) {
    return FormatText("ダウンロード先サイトのホスト名がありません(Ranzel.confの%s)。", key);
}

String NotAHostText(const char* key) {
    return FormatText("ダウンロード先サイトのホスト名が正しくありません(Ranzel.confの%s)。", key);
}

String CertificateText(const char* key) {
    return SiteName(key) + "の証明書を検証できませんでした。証明書の発行元、有効期限、ホスト名と"
                           "CAFileの設定を確認してください。";
}

String PasswordRefusedText(const char* key) {
    return SiteName(key) + "がユーザー名とパスワードを受け付けませんでした。";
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
    // A setting that is no host gives the table no pages: the readers then
    // name the setting rather than ask what it holds.
    const CWebSites sites = CWebSites::FromHosts(CWebHosts(confPath));
    CPrivateBrand::GetInstance().SetPageHost(
        sites.NotAHost(&CWebSites::indexData) ? String() : sites.indexData);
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
