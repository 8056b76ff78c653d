// The volume-ratio pane: its period and label by time frame, and its line.
#include "chart/CandleVR.h"

#include "chart/CandleVolume.h"

namespace {

// This indicator code goes to both the range calculation and the single-bar calculation, with only
// the first parameter set.
constexpr int kVRCode = 3;
constexpr int kPeriodDefault = 14;
constexpr int kColourDefault = 11796480;

} // namespace

CCandleVR& CCandleVR::GetInstance() {
    static CCandleVR instance;
    return instance;
}

bool CCandleVR::HasData() const {
    return CCandleVolume::HasVolumes(Series());
}

// The period comes from the key for the series' time frame, for example "VR_Week". `m_period` and
// `m_label` are kept for AddCursorValues, so Calculate must run first.
void CCandleVR::Calculate() {
    m_period = ReadInt(FrameKey("VR"), kPeriodDefault);
    m_label = FormatText("ﾎﾞﾘｭｰﾑﾚｼｵ (%d%s)", m_period, UnitName().c_str());
    const int colour = ReadInt("CR_VR", kColourDefault);
    AddLegend(m_label.c_str(), colour);
    m_lines.assign(1, {CalcValues(kVRCode, m_period, 0, 0), colour});
}

void CCandleVR::AddCursorValues(int barIndex, CCandleCursorInfo& cursor) {
    double value = 0;
    // A value is added only when the calculator returns a finite one.
    if (CalcValue(kVRCode, barIndex, m_period, 0, 0, value)) cursor.AddValue(m_label, value);
}
