// The MACD pane: periods by time frame, the two lines and their range.
#include "chart/CandleMACD.h"

#include <cmath>

namespace {

constexpr int kMACDCode = 201;
constexpr int kSignalCode = 202;
constexpr int kMACDColour = 11842560;
constexpr int kSignalColour = 46080;
// The step of an empty or flat range, as the base gives it.
constexpr double kEmptyStep = 10000;

} // namespace

CCandleMACD& CCandleMACD::GetInstance() {
    static CCandleMACD instance;
    return instance;
}

void CCandleMACD::Calculate() {
    m_short = ReadInt(FrameKey("MACD", "_Short"), 5);
    m_long = ReadInt(FrameKey("MACD", "_Long"), 20);
    m_signal = ReadInt(FrameKey("MACDS"), 9);
    const String unit = UnitName();
    m_macdLabel = FormatText("MACD (%d-%d%s)", m_short, m_long, unit.c_str());
    m_signalLabel = FormatText("MACD-S (%d%s)", m_signal, unit.c_str());
    const int macdColour = ReadInt("CR_MACD", kMACDColour);
    const int signalColour = ReadInt("CR_MACDS", kSignalColour);
    AddLegend(m_macdLabel.c_str(), macdColour);
    AddLegend(m_signalLabel.c_str(), signalColour);
    m_lines = {{CalcValues(kMACDCode, m_short, m_long, 0), macdColour},
               {CalcValues(kSignalCode, m_signal, m_short, m_long), signalColour}};
}

void CCandleMACD::CalcRange() {
    // Without a visible value the range stays at 10000 to -10000.
    m_minimum = MinOf(LineValues(0), kEmptyStep);
    m_maximum = MaxOf(LineValues(0), -kEmptyStep);
}

void CCandleMACD::CalcStep() {
    m_step = std::max(std::fabs(m_minimum), std::fabs(m_maximum));
    // All visible values 0: a zero step would leave the pane without height.
    if (!(m_step > 0) || !std::isfinite(m_step)) m_step = kEmptyStep;
}

void CCandleMACD::AddCursorValues(int barIndex, CCandleCursorInfo& cursor) {
    double value = 0;
    if (CalcValue(kMACDCode, barIndex, m_short, m_long, 0, value))
        cursor.AddValue(m_macdLabel, value);
    if (CalcValue(kSignalCode, barIndex, m_signal, m_short, m_long, value))
        cursor.AddValue(m_signalLabel, value);
}
