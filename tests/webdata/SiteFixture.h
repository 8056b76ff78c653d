// Every reader's site on the local test server, a fixed clock for the
// readers, pages served as UTF-8 as a modern site sends them, and the facade
// with the archive on the same server.
#pragma once

#include "LocalServer.h"
#include "PageFixture.h"
#include "core/String.h"
#include "webdata/WebMarket.h"
#include "webdata/WebSites.h"

#include <memory>

inline CWebSites SitesOf(const LocalServer& server) {
    CWebSites sites;
    const String https = server.HttpsHost();
    sites.quotePortal = sites.marketSite = sites.broker = sites.secondQuote = https;
    sites.indexData = sites.futuresData = sites.dowData = sites.brokerFutures = https;
    sites.quoteStocks = server.HttpHost();
    sites.caFile = server.CaFile();
    return sites;
}

inline CWebClock FixedClock(int yyyymmdd, int hour) {
    return [=] { return LocalAt(yyyymmdd, hour); };
}

inline void ServeUtf8(LocalServer& server, const std::string& path, const char8_t* page) {
    server.Serve(path, Utf8(page), "text/html; charset=utf-8");
}

// The second quote site's page of a brand: its name (UTF-8) and code, the
// day's open, high, low and volume, and the latest price.
inline void ServeQuotePage(LocalServer& server, const std::string& code, const char* name, int open,
                           int high, int low, const char* volume, int price) {
    server.Serve("/stock/" + code,
                 FormatText(Utf8(u8"<title>%s (%s)</title><p>始値</p><p>%d</p><p>高値</p>"
                                 u8"<p>%d</p><p>安値</p><p>%d</p><p>出来高</p><p>%s</p>"
                                 u8"<span data-price=\"%d\"></span>")
                                .c_str(),
                            name, code.c_str(), open, high, low, volume, price),
                 "text/html; charset=utf-8");
}

// The facade with the archive on, on the local server, its clock at 16:00 of
// `today`: each editor of the tool has one of its own. The archive's client
// gives up a try that receives nothing for `stallSeconds`.
inline std::unique_ptr<CWebMarket> ArchiveMarket(const LocalServer& server, int today,
                                                 int stallSeconds = CHttpClient::kStallSeconds) {
    auto archive = std::make_unique<CWebArchive>(server.HttpHost(), server.CaFile());
    archive->GetClient().stallSeconds = stallSeconds;
    auto market =
        std::make_unique<CWebMarket>(std::make_unique<CWebArchiveSource>(std::move(archive)));
    market->SetSites(SitesOf(server));
    market->SetClock(FixedClock(today, 16));
    return market;
}
