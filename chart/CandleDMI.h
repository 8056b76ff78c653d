// CCandleDMI: the directional movement pane, +DI, -DI and ADX of the visible
// bars on a fixed 0 to 100 scale. The rows are computed in one pass (the ADX
// of a range at once) and kept while nothing they depend on changes.
#pragma once

#include "chart/CandleValuePane.h"

#include <cstdint>

class CCandleDMI : public CCandleValuePane {
public:
    // A value below 0: the bar has none.
    struct Row {
        CDate date;
        double plusDi = -1;
        double minusDi = -1;
        double adx = -1;
    };

    static CCandleDMI& GetInstance();

    const char* GetName() const override { return "DMI"; }
    int GetDrawOrder() const override { return 14; }
    int GetCursorOrder() const override { return 14; }

    void Calculate() override;
    void CalcStep() override { m_step = FixedStep(PaneHeight(), 60, 36); }
    void AdjustRange() override { SetFixedRange(0, 100); }
    void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) override;

    // Recomputes the rows unless they were computed from the same bars for
    // the same view and period.
    void UpdateRows();
    const std::vector<Row>& GetRows() const { return m_rows; }
    // How often the rows were computed; a repaint that changes nothing keeps it.
    int GetComputeCount() const { return m_computeCount; }

private:
    CCandleDMI() = default;
    // What the rows depend on. The bars enter by their contents, never by
    // the series' address: a reloaded series may take the address of the old one.
    struct Key {
        int first = 0;
        int last = 0;
        int period = 0;
        uint64_t bars = 0;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey() const;
    void FillLines();

    int m_period = 14;
    std::vector<Row> m_rows;
    Key m_key;
    bool m_hasKey = false;
    int m_computeCount = 0;
};
