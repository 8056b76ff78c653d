// Style key look-up of the chart windows, and the time frame of a series.
#include "chart/ChartStyle.h"

#include "core/Chart.h"
#include "core/SettingsDocument.h"

// Only a CWeekChart or a CMonthChart, or a class derived from one of them, gets its own frame;
// every other series falls back to kDay, whatever its class.
TimeFrame TimeFrameOf(const CChart& series) {
    if (dynamic_cast<const CWeekChart*>(&series)) return kWeek;
    if (dynamic_cast<const CMonthChart*>(&series)) return kMonth;
    return kDay;
}

const char* TimeFrameName(TimeFrame frame) {
    // Listed in the order of the enum, so kWeek (1) picks "Week".
    static const char* const names[] = {"Day", "Week", "Month"};
    return names[frame];
}

void CChartStyle::Bind() {
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    m_sectionName = settings.GetSection("Config").Get("ChartSection", "CandleChart").ToString();
    // The returned section is not kept: the look-up is made only so that the section exists
    // afterwards.
    settings.GetSection(m_sectionName);
}

CVariantMap& CChartStyle::GetSection() const {
    return CSettingsDocument::GetInstance().GetSection(m_sectionName);
}

// When a key is in both sections, the chart section's value wins over the one in "CurrentStyle".
CVariant CChartStyle::Get(std::string_view key, const CVariant& defaultValue) const {
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    const CVariantMap& section = settings.GetSection(m_sectionName);
    auto it = section.find(key);
    if (it != section.end()) return it->second;
    const CVariantMap& style = settings.GetSection("CurrentStyle");
    it = style.find(key);
    return it != style.end() ? it->second : defaultValue;
}
