// A small data folder of chosen brands and bars for the brand-code box and
// the training simulator, a pool of its own over it, and a recorder of the
// bus messages those send.
#pragma once

#include "../library/MarketFolder.h"
#include "core/MessageBus.h"
#include "core/StockPool.h"

#include <utility>
#include <vector>

inline CDayRecord Ohlc(int date, double open, double high, double low, double close) {
    CDayRecord bar;
    bar.date = CDate(date);
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = bar.rawClose = close;
    bar.volume = 1000;
    return bar;
}

// Every message with its sender and its "Brand" parameter as text.
struct BusRecorder : CMessageListener {
    struct Message {
        String name;
        const void* sender;
        String brand;
        bool operator==(const Message&) const = default;
    };

    BusRecorder(CMessageBus& bus, std::initializer_list<const char*> names) : m_bus(bus) {
        for (const char* name : names)
            bus.Subscribe(this, name);
    }
    ~BusRecorder() override { m_bus.Unsubscribe(this); }

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override {
        messages.push_back(
            {name, sender, params.count("Brand") ? params.Get("Brand").ToString() : ""});
    }
    int Count(const char* name) const {
        int n = 0;
        for (const Message& message : messages)
            n += message.name == name;
        return n;
    }

    CMessageBus& m_bus;
    std::vector<Message> messages;
};

inline std::ostream& operator<<(std::ostream& out, const BusRecorder::Message& message) {
    return out << message.name << "(" << message.brand << ")";
}

// Brands of the folder; `bars` gives each listed code its series.
class BrandFolder {
public:
    BrandFolder() : pool(folder.Database()) {
        pool.priceFolder = folder.Daily();
        pool.marginFolder = folder.Margin();
    }

    void AddBrand(const char* code, const char* name, const CChart& bars = CChart()) {
        folder.AddBrand(code, 1, name);
        if (!bars.empty()) folder.WritePrices(code, bars);
    }
    // Replaces a brand's bars; the pool reads them again.
    void SetBars(const char* code, const CChart& bars) {
        folder.WritePrices(code, bars);
        pool.ClearCharts();
    }

    HandMadeFolder folder;
    CStockPool pool;
};
