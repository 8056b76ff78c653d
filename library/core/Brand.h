// CBrand: one brand held by its code, whose master data and figures are
// answered on the spot from the stock pool; and the exchange's daily price
// limits with their limit-width and price-step tables.
#pragma once

#include "core/StockPool.h"
#include "core/String.h"
#include "core/Variant.h"

#include <vector>

class CBrand {
public:
    CBrand(const String& code) : code(code) {}
    CBrand(const char* code) : code(code ? code : "") {}
    CBrand(const CBrand& other) = default;
    CBrand& operator=(const CBrand& other) = default;
    virtual ~CBrand() = default;

    String GetCode() const { return code; }
    // The code without a copy, for comparisons over whole lists.
    const String& Code() const { return code; }

    // Record fields; an unknown brand gives 0 or "(不明)".
    int GetCategory() const;
    String GetName() const;
    String GetMarket() const;
    String GetBusiness() const;
    int GetUnit() const;
    int GetLending() const;
    double GetShares() const;
    double GetDividend() const;
    double GetEPS() const;
    double GetBPS() const;
    bool GetRecord(const CBrandRecord*& record) const;

    // The pool's series (cut at its cut-off date); null when it has none.
    ChartPtr GetDailyChart(int count) const;
    WeekChartPtr GetWeeklyChart(int weeks) const;
    MonthChartPtr GetMonthlyChart(int months) const;
    MarginPtr GetMargin(int count) const;

    // Figures of the latest 320 daily bars; 0 when data is missing.
    double GetLastClose() const;
    double GetVolume() const;
    double GetTradeValue() const;
    double GetChangeRate() const;
    double GetYield() const;
    double GetPER() const;
    double GetPBR() const;
    double GetMarketCap() const;
    double GetMinCost() const;
    // The day's price limits; 0 for anything but a stock with five bars.
    int GetStopHigh() const;
    int GetStopLow() const;
    // Bars 2 to 4 from the end are single-price bars with closes rising (or
    // falling) from bar 5 to bar 2: the limit width doubles.
    bool IsLimitUpStreak() const;
    bool IsLimitDownStreak() const;

    // Keyword arguments: time frame 0 daily, 1 weekly, 2 monthly; a position that is a yyyymmdd
    // date (above 0) or an offset from the latest bar (0 the latest, -1 the one before), after the
    // periods. The series goes out even when null; the result tells whether
    // the index points at a bar.
    bool ResolveBarArgs0(int timeFrame, const std::vector<int>& args, ChartPtr& series,
                         int& index) const;
    bool ResolveBarArgs1(int timeFrame, const std::vector<int>& args, ChartPtr& series, int& index,
                         int& period) const;
    bool ResolveBarArgs2(int timeFrame, const std::vector<int>& args, ChartPtr& series, int& index,
                         int& period1, int& period2) const;
    bool ResolveBarArgs3(int timeFrame, const std::vector<int>& args, ChartPtr& series, int& index,
                         int& period1, int& period2, int& period3) const;
    // Margin data is daily only: other time frames give false at once.
    bool ResolveMarginArgs(int timeFrame, const std::vector<int>& args, MarginPtr& margin,
                           int& index) const;

    // The screening keywords; defined with the keyword table in the engine.
    CVariant GetKeywordValue(int id, int timeFrame, const std::vector<int>& args) const;
    CVariant EvaluateKeywordText(const char* text) const;

private:
    const CBrandRecord* Record() const;
    ChartPtr FigureChart() const;
    int PriceLimit(bool upper) const;
    // The series and index of a position `periods` bars of look-back before it.
    bool ResolveBar(int timeFrame, int position, long long periods, ChartPtr& series,
                    int& index) const;

    String code;
};

// Limit width of a base price (the first bound above it applies).
int GetLimitWidth(int basePrice);
// Price step of a price (the first bound not below it applies).
int GetTickSize(int price);
// Up or down to a multiple of the step of the price itself.
int RoundToTick(int price, bool up);
int RoundToNearestTick(int price);
