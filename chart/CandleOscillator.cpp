// The six oscillator panes: their table of constants and the one shape that
// draws each of them.
#include "chart/CandleOscillator.h"

#include <iterator>

namespace {

using Spec = CCandleOscillator::Spec;

// GetInstance indexes this table by the kind's value, so the entries' order must follow the kinds.
// The "%%" in a legend comes out as "%" after FormatText. RCI's second line takes the second
// period. Kairi's tallPane of 0 makes CalcStep use its fixedStep of 10 over -25 to 25.
const Spec kSpecs[] = {
    {.name = "RSI",
     .drawOrder = 8,
     .cursorOrder = 7,
     .periodKey = "RSI",
     .periodDefaults = {{9, 10, 12}},
     .lines = {{.code = 4, .legend = "RSI (%d%s)", .colourKey = "CR_RSI", .colourDefault = 46080}}},
    {.name = "RCI",
     .drawOrder = 9,
     .cursorOrder = 8,
     .periodKey = "RCI",
     .periodSuffixes = {"_Short", "_Long"},
     .periodDefaults = {{9, 9, 9}, {13, 13, 13}},
     .lineCount = 2,
     .lines =
         {{.code = 5, .legend = "RCI (%d%s)", .colourKey = "CR_RCI_Short", .colourDefault = 46080},
          {.code = 5,
           .period = 1,
           .legend = "RCI (%d%s)",
           .colourKey = "CR_RCI_Long",
           .colourDefault = 46260}},
     .minimum = -100,
     .tallPane = 120,
     .middlePane = 72},
    {.name = "ストキャスティクス",
     .drawOrder = 10,
     .cursorOrder = 9,
     .periodKey = "STC",
     .periodDefaults = {{5, 5, 5}},
     .title = "ｽﾄｷｬｽﾃｨｸｽ (%d%s)",
     .lineCount = 3,
     .lines = {{.code = 8,
                .legend = "%%K",
                .cursorLabel = "STC %%K",
                .colourKey = "CR_STC_K",
                .colourDefault = 46260},
               {.code = 9,
                .legend = "%%D",
                .cursorLabel = "STC %%D",
                .colourKey = "CR_STC_D",
                .colourDefault = 11842560},
               {.code = 91,
                .legend = "%%SD",
                .cursorLabel = "STC %%SD",
                .colourKey = "CR_STC_SD",
                .colourDefault = 11796660}}},
    {.name = "ウィリアムズ%R",
     .drawOrder = 11,
     .cursorOrder = 10,
     .periodKey = "WR",
     .periodDefaults = {{5, 5, 5}},
     .lines = {{.code = 301,
                .legend = "ｳｨﾘｱﾑｽﾞ%%R (%d%s)",
                .colourKey = "CR_WR",
                .colourDefault = 46260}}},
    // The settings dialog offers the "Psycho" keys; older files hold "Psyco".
    {.name = "サイコロジカルライン",
     .drawOrder = 12,
     .cursorOrder = 11,
     .periodKey = "Psycho",
     .olderPeriodKey = "Psyco",
     .periodDefaults = {{12, 12, 12}},
     .lines = {{.code = 6,
                .legend = "ｻｲｺﾛｼﾞｶﾙ (%d%s)",
                .colourKey = "CR_Psycho",
                .olderColourKey = "CR_Psyco",
                .colourDefault = 11842560}}},
    {.name = "乖離率",
     .drawOrder = 6,
     .cursorOrder = 5,
     .periodKey = "Kairi",
     .periodDefaults = {{25, 13, 13}},
     .lines =
         {{.code = 2, .legend = "乖離率 (%d%s)", .colourKey = "CR_Kairi", .colourDefault = 180}},
     .minimum = -25,
     .maximum = 25,
     .tallPane = 0,
     .fixedStep = 10},
};

// The number of table entries, and so the size of the instance array.
constexpr int kKinds = static_cast<int>(std::size(kSpecs));

} // namespace

// One instance per table entry, built on the first call, each holding its own periods and labels
// between draws.
CCandleOscillator& CCandleOscillator::GetInstance(OscillatorKind kind) {
    static CCandleOscillator instances[kKinds] = {
        CCandleOscillator(kSpecs[0]), CCandleOscillator(kSpecs[1]), CCandleOscillator(kSpecs[2]),
        CCandleOscillator(kSpecs[3]), CCandleOscillator(kSpecs[4]), CCandleOscillator(kSpecs[5]),
    };
    return instances[static_cast<int>(kind)];
}

// Up to two periods are read, stopping at the first null suffix. When an older key exists, it is
// passed to ReadInt as a second key. A title goes into the legend first, in the chart's text
// colour. m_lines is cleared because every paint builds the lines again. The cursor label falls
// back to the formatted legend.
void CCandleOscillator::Calculate() {
    const TimeFrame frame = Frame();
    for (int p = 0; p < 2 && m_spec.periodSuffixes[p]; ++p) {
        const int fallback = m_spec.periodDefaults[p][frame];
        const String key = FrameKey(m_spec.periodKey, m_spec.periodSuffixes[p]);
        m_periods[p] =
            m_spec.olderPeriodKey
                ? ReadInt(key, FrameKey(m_spec.olderPeriodKey, m_spec.periodSuffixes[p]), fallback)
                : ReadInt(key, fallback);
    }
    const String unit = UnitName();
    if (m_spec.title)
        AddLegend(FormatText(m_spec.title, m_periods[0], unit.c_str()).c_str(),
                  ReadInt("CR_Chart_Char", 0));
    m_lines.clear();
    for (int n = 0; n < m_spec.lineCount; ++n) {
        const LineSpec& line = m_spec.lines[n];
        const int period = m_periods[line.period];
        const int colour = line.olderColourKey
                               ? ReadInt(line.colourKey, line.olderColourKey, line.colourDefault)
                               : ReadInt(line.colourKey, line.colourDefault);
        const String legend = FormatText(line.legend, period, unit.c_str());
        AddLegend(legend.c_str(), colour);
        m_cursorLabels[n] =
            line.cursorLabel ? FormatText(line.cursorLabel, period, unit.c_str()) : legend;
        m_lines.push_back({CalcValues(line.code, period, 0, 0), colour});
    }
}

// A nonzero tallPane lets FixedStep choose by pane height. Otherwise the spec's fixed step is
// used, as for Kairi.
void CCandleOscillator::CalcStep() {
    m_step = m_spec.tallPane ? FixedStep(PaneHeight(), m_spec.tallPane, m_spec.middlePane)
                             : m_spec.fixedStep;
}

// Each line's value at the bar is computed with its period from the last Calculate. A line adds a
// value only when CalcValue succeeds, under the label formatted then.
void CCandleOscillator::AddCursorValues(int barIndex, CCandleCursorInfo& cursor) {
    for (int n = 0; n < m_spec.lineCount; ++n) {
        const LineSpec& line = m_spec.lines[n];
        double value = 0;
        if (CalcValue(line.code, barIndex, m_periods[line.period], 0, 0, value))
            cursor.AddValue(m_cursorLabels[n], value);
    }
}
