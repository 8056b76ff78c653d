// CCandleOscillator: the six oscillator panes (RSI, RCI, stochastics,
// Williams %R, psychological line, deviation rate) share one shape: periods
// by time frame, lines from the indicator calculator, a fixed range and grid.
// One class serves them all from a table of their constants.
#pragma once

#include "chart/CandleValuePane.h"

enum class OscillatorKind { kRSI, kRCI, kSTC, kWR, kPsyco, kKairi };

class CCandleOscillator : public CCandleValuePane {
public:
    // Every text is a printf format given the period and the unit name.
    struct LineSpec {
        int code = 0;
        int period = 0;                    // 0: the main (or short) period, 1: the long one
        const char* legend = nullptr;      // the legend row
        const char* cursorLabel = nullptr; // null: the legend row's text
        const char* colourKey = nullptr;
        const char* olderColourKey = nullptr; // read when the key is absent, or null
        int colourDefault = 0;
    };
    struct Spec {
        const char* name = nullptr;
        int drawOrder = 0;
        int cursorOrder = 0;
        const char* periodKey = nullptr;      // "RSI" reads "RSI_Day", "RSI_Week", "RSI_Month"
        const char* olderPeriodKey = nullptr; // read when the key is absent, or null
        // After the time frame; null: no second period.
        const char* periodSuffixes[2] = {"", nullptr};
        int periodDefaults[2][3] = {}; // by period, then day, week, month
        const char* title = nullptr;   // a row before the lines' rows in "CR_Chart_Char", or null
        int lineCount = 1;
        LineSpec lines[3] = {};
        double minimum = 0;
        double maximum = 100;
        int tallPane = 60; // the step is 25 from this height, 50 from middlePane, else 100;
        int middlePane = 36;
        double fixedStep = 0; // used when tallPane is 0
    };

    static CCandleOscillator& GetInstance(OscillatorKind kind);

    const char* GetName() const override { return m_spec.name; }
    int GetDrawOrder() const override { return m_spec.drawOrder; }
    int GetCursorOrder() const override { return m_spec.cursorOrder; }

    void Calculate() override;
    void CalcStep() override;
    void AdjustRange() override { SetFixedRange(m_spec.minimum, m_spec.maximum); }
    void AddCursorValues(int barIndex, CCandleCursorInfo& cursor) override;

private:
    explicit CCandleOscillator(const Spec& spec) : m_spec(spec) {}

    const Spec& m_spec;
    int m_periods[2] = {0, 0};
    String m_cursorLabels[3];
};
