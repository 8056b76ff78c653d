// CCandleMargin: the margin pane, the outstanding margin buying and selling of
// the charted brand as two lines, each visible bar matched with the latest
// weekly balance that applies to it.
#pragma once

#include "chart/CandleValuePane.h"
#include "core/Margin.h"

class CCandleMargin : public CCandleValuePane {
public:
    struct Row {
        CDate date; // the bar's own date
        double buy = 0;
        double sell = 0;
    };

    static CCandleMargin& GetInstance();

    const char* GetName() const override { return "信用残"; }
    bool HasOwnPane() const override { return HasData(); }
    int GetDrawOrder() const override { return 5; }
    int GetCursorOrder() const override { return 1; }

    bool HasData() const override;
    void Calculate() override;
    void CalcRange() override;
    void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) override;

    // One row per visible bar, and the buy and sell lines from them.
    void UpdateRows();
    const std::vector<Row>& GetRows() const { return m_rows; }

    // The balances that apply to a bar of the series (0 and 0 before the
    // first entry): the latest entry on or before the bar's date, a week
    // later for a weekly series, a month later for a monthly one.
    static Row RowFor(const CMargin& margin, const CChart& series, const CDate& barDate);

private:
    CCandleMargin() = default;
    std::vector<Row> m_rows;
};
