// Every reader's site on the local test server, a fixed clock for the
// readers, pages served as UTF-8 as a modern site sends them, and the facade
// with the archive on the same server.
#pragma once

#include "LocalServer.h"
#include "PageFixture.h"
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
