// A market data facade answered from scripted maps, so the editors' jobs run
// without a network: prices, latest prices and margin balances per code,
// failures per code and a hook called on every request.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/String.h"
#include "webdata/WebMarket.h"

class FakeMarket : public CWebMarket {
public:
    std::map<String, CWebPriceRecords> prices;    // by code, any order of dates
    std::map<String, CWebPriceRecord> lastPrices; // the latest bar of a code
    CWebPriceRecords strayLastPrices;             // delivered with every batch
    std::map<String, CWebMarginRecords> margins;  // by code
    std::map<String, int> failures;               // code -> negative result
    bool adjusted = false;                        // prices are split-adjusted
    int daysPerCall = 10000;                      // calendar days one call covers
    int batchSize = 50;                           // codes per latest-price call
    bool stall = false;                           // succeed without moving the cursor
    std::function<void(const String& code)> onRequest;
    std::vector<String> requested; // codes in request order

    int GetPrices(int& cursor, int lastDate, const String& code, CWebPriceRecords& records,
                  bool& needsAdjustment) override {
        records.clear();
        if (int failure = Request(code)) return failure;
        const int end = Step(cursor, lastDate);
        for (const CWebPriceRecord& record : Find(prices, code))
            if (record.date.ToInt() >= cursor && record.date.ToInt() < end)
                records.push_back(record);
        needsAdjustment = adjusted;
        if (!stall) cursor = end;
        return 0;
    }

    int GetLastPrices(int& index, const StringList& codes, CWebPriceRecords& records) override {
        records.clear();
        const int last = std::min<int>(index + batchSize, static_cast<int>(codes.size()));
        for (int i = index; i < last; ++i) {
            if (int failure = Request(codes[i])) return failure;
            auto found = lastPrices.find(codes[i]);
            if (found != lastPrices.end()) records.push_back(found->second);
        }
        records.insert(records.end(), strayLastPrices.begin(), strayLastPrices.end());
        if (!stall) index = last;
        return 0;
    }

    int GetMargin(int& cursor, int lastDate, const String& code,
                  CWebMarginRecords& records) override {
        records.clear();
        if (int failure = Request(code)) return failure;
        const int end = Step(cursor, lastDate);
        for (const CWebMarginRecord& record : Find(margins, code))
            if (record.date.ToInt() >= cursor && record.date.ToInt() < end)
                records.push_back(record);
        if (!stall) cursor = end;
        return 0;
    }

    String GetErrorText(int code) const override { return FormatText("fake failure %d", code); }

    static CWebPriceRecord Bar(const String& code, int date, double close, double volume = 1000) {
        CWebPriceRecord record;
        record.code = code;
        record.date = CDate(date);
        record.open = close - 1;
        record.high = close + 2;
        record.low = close - 2;
        record.close = close;
        record.adjClose = close;
        record.volume = volume;
        return record;
    }

    static CWebMarginRecord Balance(int date, double buy, double sell) {
        CWebMarginRecord record;
        record.date = CDate(date);
        record.buy = buy;
        record.sell = sell;
        return record;
    }

private:
    template <typename Records>
    static const Records& Find(const std::map<String, Records>& map, const String& code) {
        static const Records none;
        auto found = map.find(code);
        return found == map.end() ? none : found->second;
    }

    int Request(const String& code) {
        requested.push_back(code);
        if (onRequest) onRequest(code);
        auto failure = failures.find(code);
        return failure == failures.end() ? 0 : failure->second;
    }

    // The cursor (yyyymmdd) after a call from `cursor`: daysPerCall later,
    // or the day after the last date.
    int Step(int cursor, int lastDate) const {
        CDate from(cursor);
        CDate to(lastDate);
        CDate next = from.PlusDays(daysPerCall);
        return std::min(next.ToInt(), to.PlusDays(1).ToInt());
    }
};
