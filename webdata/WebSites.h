// The hosts of the outside sites that the page readers fetch from, and the
// clock their time rules read, both set by the owner so tests can replace
// them. Schemes and paths are fixed by each reader.
#pragma once

#include "core/Date.h"
#include "core/String.h"

#include <ctime>
#include <functional>

class CWebHosts;

// The results of a reader whose site has no host because its setting in
// Ranzel.conf is there but empty: one per site, from this one down.
inline constexpr int kWebNoSiteHost = -10100;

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

    // The hosts of "Ranzel.conf" (keys "QuotePortalHost", ...), each with its
    // default when unset and empty when its key is set to nothing.
    static CWebSites FromHosts(const CWebHosts& hosts);
    // 0 when the site (a member above, &CWebSites::indexData for one) has a
    // host; otherwise the result that names its empty setting. A reader asks
    // before it fetches, rather than wait on a host that is not there.
    int NoHost(String CWebSites::*site) const;
    // The Ranzel.conf key that a NoHost result names; null for other results.
    static const char* NoHostKey(int result);
};

// The message of a site left out by its host key set to nothing.
String NoHostText(const char* key);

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
