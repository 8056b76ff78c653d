// A market data facade for the table editors' tests: answers from maps a
// test fills, records every call and never reaches a network.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "webdata/WebMarket.h"

class FakeMarket : public CWebMarket {
public:
    // Scripted answers, by code. A code missing from `brands` answers 1 (not
    // at the source); a negative entry in a results map fails that call.
    std::map<std::string, CBrandRecord> brands;
    std::map<std::string, std::vector<CDivideRow>> divides;
    std::map<std::string, CWebPriceRecords> prices;    // ascending dates
    std::map<std::string, CWebMarginRecords> margins;  // ascending dates
    std::map<std::string, CWebPriceRecord> lastPrices; // else the last of `prices`
    std::set<std::string> needsAdjustment;             // GetPrices sets the flag
    std::map<std::string, int> brandResults;
    std::map<std::string, int> divideResults;
    std::map<std::string, int> priceResults;
    std::map<std::string, int> marginResults;
    int lastPricesResult = 0;         // negative: every GetLastPrices call fails
    int lastPricesBatch = 50;         // codes examined per GetLastPrices call
    std::map<int, String> errorTexts; // else "error <n>"
    int daysPerCall = 0;              // days a price or margin call covers; 0: to the year's end
    bool stall = false;               // calls succeed without moving the cursor or the index
    CWebPriceRecords strayLastPrices; // in every GetLastPrices answer, asked for or not

    // "Brand 1301", "Divide 1301", "Prices 1301 20260101", "LastPrices 0",
    // "Margin 1301 20260101", in call order.
    std::vector<std::string> calls;
    // Called at the start of every call with its entry in `calls`, so a test
    // can cancel a job at a chosen point.
    std::function<void(const std::string&)> onCall;

    FakeMarket() : CWebMarket(std::make_unique<NoArchive>()) {}

    int GetBrand(const String& code, CBrandRecord& record) override {
        Called("Brand " + code);
        if (int r = Result(brandResults, code); r < 0) return r;
        auto it = brands.find(code);
        if (it == brands.end()) return 1;
        record = it->second;
        return 0;
    }

    int GetDivide(const String& code, std::vector<CDivideRow>& rows) override {
        Called("Divide " + code);
        if (int r = Result(divideResults, code); r < 0) return r;
        rows.clear();
        auto it = divides.find(code);
        if (it != divides.end()) rows = it->second;
        return 0;
    }

    // One calendar year per call, as the archive answers: the records dated
    // from the cursor to the year's end (and not after lastDate); the cursor
    // moves to the next January 1. With daysPerCall, that many days per call,
    // the cursor moving to the day after them.
    int GetPrices(int& cursor, int lastDate, const String& code, CWebPriceRecords& records,
                  bool& adjust) override {
        Called("Prices " + code + " " + std::to_string(cursor));
        if (int r = Result(priceResults, code); r < 0) return r;
        records.clear();
        int next = 0;
        const int end = Covered(cursor, lastDate, next);
        if (auto it = prices.find(code); it != prices.end())
            for (const CWebPriceRecord& p : it->second)
                if (p.date.ToInt() >= cursor && p.date.ToInt() <= end) records.push_back(p);
        adjust = needsAdjustment.count(code) > 0;
        if (!stall) cursor = next;
        return 0;
    }

    int GetLastPrices(int& index, const StringList& codes, CWebPriceRecords& records) override {
        Called("LastPrices " + std::to_string(index));
        if (lastPricesResult < 0) return lastPricesResult;
        const int end = std::min<int>(static_cast<int>(codes.size()), index + lastPricesBatch);
        for (int i = index; i < end; ++i) {
            const std::string code = codes[i];
            if (auto it = lastPrices.find(code); it != lastPrices.end()) {
                records.push_back(it->second);
            } else if (auto p = prices.find(code); p != prices.end() && !p->second.empty()) {
                records.push_back(p->second.back());
                records.back().code = code;
            }
        }
        records.insert(records.end(), strayLastPrices.begin(), strayLastPrices.end());
        if (!stall) index = end;
        return 0;
    }

    int GetMargin(int& cursor, int lastDate, const String& code,
                  CWebMarginRecords& records) override {
        Called("Margin " + code + " " + std::to_string(cursor));
        if (int r = Result(marginResults, code); r < 0) return r;
        records.clear();
        int next = 0;
        const int end = Covered(cursor, lastDate, next);
        if (auto it = margins.find(code); it != margins.end())
            for (const CWebMarginRecord& m : it->second)
                if (m.date.ToInt() >= cursor && m.date.ToInt() <= end) records.push_back(m);
        if (!stall) cursor = next;
        return 0;
    }

    String GetErrorText(int code) const override {
        if (auto it = errorTexts.find(code); it != errorTexts.end()) return it->second;
        return "error " + std::to_string(code);
    }

    // Helpers for filling the maps.
    static CWebPriceRecord Bar(const std::string& code, int date, double close,
                               double volume = 1000) {
        CWebPriceRecord r;
        r.code = code;
        r.date = CDate(date);
        r.open = r.high = r.low = r.close = r.adjClose = close;
        r.volume = volume;
        return r;
    }
    static CWebMarginRecord Balance(int date, double buy, double sell) {
        CWebMarginRecord r;
        r.date = CDate(date);
        r.buy = buy;
        r.sell = sell;
        return r;
    }
    static CBrandRecord Brand(const std::string& code, const std::string& name) {
        CBrandRecord r;
        r.code = code;
        r.category = 1;
        r.market = "東1";
        r.business = "水産";
        r.name = name;
        r.tradeUnit = 100;
        r.lending = 2;
        r.sharesIssued = 1000000;
        r.dividend = 5;
        r.eps = 12.5;
        r.bps = 300;
        return r;
    }

private:
    // Never used: every facade operation above is answered from the maps.
    class NoArchive : public CArchiveSource {
    public:
        int GetBrand(const String&, CBrandRecord&) override { return -20000; }
        int GetDivide(const String&, std::vector<CDivideRow>&) override { return -20000; }
        int GetPrices(int&, int, const String&, CWebPriceRecords&, bool&) override {
            return -20000;
        }
        int GetLastPrices(int&, const StringList&, CWebPriceRecords&) override { return -20000; }
        int GetMargin(int&, int, const String&, CWebMarginRecords&) override { return -20000; }
        String GetErrorText(int) const override { return String(); }
    };

    // The last day a call from the cursor covers; `next` is the cursor after it.
    int Covered(int cursor, int lastDate, int& next) const {
        if (daysPerCall <= 0) {
            next = (cursor / 10000 + 1) * 10000 + 101;
            return std::min(lastDate, (cursor / 10000) * 10000 + 1231);
        }
        next = std::min(CDate(cursor).PlusDays(daysPerCall).ToInt(),
                        CDate(lastDate).PlusDays(1).ToInt());
        return CDate(next).MinusDays(1).ToInt();
    }

    void Called(const std::string& call) {
        calls.push_back(call);
        if (onCall) onCall(call);
    }
    static int Result(const std::map<std::string, int>& results, const std::string& code) {
        auto it = results.find(code);
        return it == results.end() ? 0 : it->second;
    }
};
