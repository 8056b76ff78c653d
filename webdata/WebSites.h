// The hosts of the outside sites that the page readers fetch from, and the
// clock their time rules read, both set by the owner so tests can replace
// them. Schemes and paths are fixed by each reader.
#pragma once

#include "core/Date.h"
#include "core/String.h"

#include <ctime>
#include <functional>

class CWebHosts;

// The results that name a site's host key in Ranzel.conf: one band for each
// cause, one result per site in a band, from this one down (see
// ReadSiteFailure).
inline constexpr int kWebNoSiteHost = -10100;

// Why a result names a site's host key: the key is set to nothing, or to
// what is no host; the site's certificate did not verify, or the site
// refused the user name and password the key holds.
enum class CWebSiteCause { NoHost, NotAHost, Certificate, Password };
struct CWebSiteFailure {
    const char* key = nullptr; // "BrokerHost", ...
    CWebSiteCause cause = CWebSiteCause::NoHost;
};
// True, with the key and the cause, for a result that names a site.
bool ReadSiteFailure(int result, CWebSiteFailure& failure);

struct CWebSites {
    String quotePortal;   // brand, history and margin pages, the Dow quote
    String quoteStocks;   // split pages (plain HTTP)
    String marketSite;    // the stock list pages
    String broker;        // the stock search form
    String secondQuote;   // the fallback quote pages
    String indexData;     // index and exchange-rate history (HTTPS)
    String futuresData;   // the index future's history table
    String dowData;       // the Dow average's history
    String brokerFutures; // the index future's quote
    String caFile;        // certificates to trust for https; empty: the system's

    // The hosts of "Ranzel.conf" (keys "QuotePortalHost", ...) as CWebHosts
    // gives them: the default when unset, empty when set to nothing.
    static CWebSites FromHosts(const CWebHosts& hosts);
    // 0 when the site (a member above, &CWebSites::indexData for one) has a
    // host; otherwise the result that names its setting, empty or no host.
    // A reader asks before it fetches, rather than wait on a host that is
    // not there or ask another in its place.
    int NoHost(String CWebSites::*site) const;
    // Whether the site's setting holds what is no host.
    bool NotAHost(String CWebSites::*site) const;
    // A fetch's result at the site: a certificate that did not verify and a
    // user name and password that the site refused become results that name
    // the site's key, which the user must look at; the others stay.
    int Named(String CWebSites::*site, int result) const;
};

// The messages of a site's host setting that must be mended, each naming
// the key: set to nothing, set to what is no host.
String NoHostText(const char* key);
String NotAHostText(const char* key);
// The messages of a certificate that did not verify and of a user name and
// password that the site refused, naming the host's key when there is one.
String CertificateText(const char* key = nullptr);
String PasswordRefusedText(const char* key = nullptr);

// A failure at the address that a pseudo-brand's own key gives
// ("HistoryURL_1001", "QuoteURL_1001"), kept in one result so that its
// message can name the key: the cause is the HTTP client's result, or the
// reader's for a page it cannot read.
struct CWebAddressFailure {
    const char* key = nullptr; // "HistoryURL_" or "QuoteURL_"
    int code = 0;              // the pseudo-brand's number
    int cause = 0;
};
// The result for a failure (cause below 0) at the key's address of the code.
int AddressFailure(const char* key, int code, int cause);
// True, with its parts, when the result is one that AddressFailure made.
bool ReadAddressFailure(int result, CWebAddressFailure& failure);

// Gives the pseudo-brand table its pages when the database tool starts: the
// host of the index data site ("IndexDataHost" of a Ranzel.conf file, or its
// default) for the table's own paths, and the addresses that the file sets
// ("HistoryURL_<code>", "QuoteURL_<code>"; http and https only) in the
// settings section "PrivateBrand", where they replace the table's. Returns
// the number of addresses copied.
int LoadPrivateBrandAddresses(const String& confPath);

// The local time now; readers take it from here, tests set a fixed one.
using CWebClock = std::function<std::tm()>;
CWebClock SystemWebClock();

// The calendar date of a local time.
CDate DateOf(const std::tm& now);
