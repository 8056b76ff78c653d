// Every reader's site on the local test server, a fixed clock for the
// readers, and pages served as UTF-8 as a modern site sends them.
#pragma once

#include "LocalServer.h"
#include "PageFixture.h"
#include "webdata/WebSites.h"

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
