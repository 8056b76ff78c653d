// CTrainingSimulator: the trading rules of the training simulator, without a
// window: stepping the stock pool's cut-off date through a brand's history,
// opening, adding to and closing positions at the close, filling exit orders
// on the next bar, and the figures the dialog shows. The dialog passes in
// what its controls hold and shows what comes back.
#pragma once

#include "core/Date.h"
#include "core/String.h"

#include <functional>

class CMessageBus;
class CStockPool;

enum TrainingState {
    kTrainingNotStarted = 0,
    kTrainingFlat = 1,
    kTrainingLong = 2,
    kTrainingShort = 3,
};

// What an operation asks of the dialog, in this order: refresh every field
// with the message, show the box, end the training.
struct TrainingOutcome {
    bool refresh = false;
    String message; // for the message line when `refresh`
    String box;     // a message box; empty for none
    bool end = false;
    CDate steppedTo; // after a step: the new date, for the disabled date picker
};

// Every field of the dialog as the current state and price give it.
struct TrainingFields {
    String unitsToTrade;        // for the units edit; empty leaves it as it is
    bool resetLeverage = false; // select the leverage list's first entry
    String brandName;           // the brand button; empty without a record
    String capital;
    String unrealised;
    String position;
    String averagePrice;      // empty while flat
    int unrealisedColour = 0; // 0x00BBGGRR
    bool unitsEnabled = false;
    bool leverageEnabled = false;
    bool exitEnabled = false;
    bool longEnabled = false;
    bool shortEnabled = false;
};

class CTrainingSimulator {
public:
    static constexpr double kStartCapital = 1000000;
    static constexpr int kMaxUnits = 10000000;

    // `chartBrand` gives the code of the brand the chart shows; messages go
    // out with `sender` (the dialog) as their sender.
    CTrainingSimulator(const void* sender, std::function<String()> chartBrand);
    CTrainingSimulator(const void* sender, std::function<String()> chartBrand, CStockPool& pool,
                       CMessageBus& bus);

    // A new training, not started, on the charted brand.
    void Reset();

    // ">": starts the training from the day after `pickerDate`, or moves one
    // trading day on and fills the exit orders. The texts are the exit limit
    // and exit stop edits.
    TrainingOutcome Step(const CDate& pickerDate, const String& limitText, const String& stopText);
    // "ロング" (isLong) or "ショート": `unitsText` units at the close.
    TrainingOutcome OpenPosition(bool isLong, const String& unitsText);
    // "イグジット": the whole position at the close.
    TrainingOutcome ClosePosition();
    // The chart went to another brand; true when the traded brand follows.
    bool ChangeBrand(const String& code);
    // The date picker changed before the start: the views show history up to it.
    void PickDate(const CDate& date);
    // The dialog closes: the cut-off date of the settings comes back, and the
    // views reload unless they are going away themselves.
    void End(bool refreshViews);

    // pct: the fund share in percent of the capital (0: fixed units); lev:
    // the leverage (0: none).
    TrainingFields GetFields(int pct, int lev) const;

    // The brand's newest close under the cut-off date; 0 without price data.
    double GetPrice() const;

    // Box texts of the edits when they lose the focus; empty when the entry is fine.
    static String CheckQuantity(const String& text);
    static String CheckExitLimit(const String& text);
    static String CheckExitStop(const String& text);
    // The colour of the unrealised profit and loss: red for a gain, blue for a
    // loss, black for none.
    static int UnrealisedColour(const String& text);

    TrainingState GetState() const { return m_state; }
    double GetCapital() const { return m_capital; }
    double GetUnits() const { return m_units; }
    double GetAveragePrice() const { return m_averagePrice; }
    const String& GetBrand() const { return m_brand; }

private:
    bool IsHolding() const { return m_state == kTrainingLong || m_state == kTrainingShort; }
    // Profit and loss of the whole position at `price`, whole yen.
    double ProfitAt(double price) const;
    // Books the profit of closing at `price` and leaves the position flat.
    double Settle(double price);
    // The exit order that the newest bar fills, as the message line tells it;
    // empty when none fills.
    String FillExitOrders(double limit, double stop);
    void SendRefresh() const;

    const void* m_sender;
    std::function<String()> m_chartBrand;
    CStockPool& m_pool;
    CMessageBus& m_bus;
    TrainingState m_state = kTrainingNotStarted;
    double m_capital = kStartCapital;
    double m_units = 0;
    double m_averagePrice = 0;
    String m_brand;
};

// The stock pool's cut-off date as the settings give it ("MaxDate" of "Config").
CDate ConfiguredCutOffDate();
