// Where the chart, its plug-ins and the cursor window read their style keys:
// the chart section first, then the loaded user style, then the built-in
// default; and the time frame that chooses the period keys.
#pragma once

#include "core/VariantMap.h"

#include <string_view>

class CChart;

// The time frame of a series by its class: a CWeekChart is weekly, a
// CMonthChart monthly, any other series daily. Values index the tables of
// per-frame defaults.
enum TimeFrame { kDay, kWeek, kMonth };
TimeFrame TimeFrameOf(const CChart& series);
// "Day", "Week" or "Month": the part of the period keys that names the frame.
const char* TimeFrameName(TimeFrame frame);

class CChartStyle {
public:
    // Takes the section name from "Config"/"ChartSection" (default "CandleChart")
    // and creates that section when it is absent.
    void Bind();

    // The section is looked up on each call, so a reloaded settings document
    // never leaves a stale reference behind.
    CVariantMap& GetSection() const;
    const String& GetSectionName() const { return m_sectionName; }

    // The settings dialog writes only "CurrentStyle": a key the chart section
    // lacks is read from there before the default applies.
    CVariant Get(std::string_view key, const CVariant& defaultValue) const;
    int GetInt(std::string_view key, int defaultValue) const {
        return Get(key, defaultValue).ToInt();
    }
    double GetDouble(std::string_view key, double defaultValue) const {
        return Get(key, defaultValue).ToDouble();
    }

private:
    String m_sectionName = "CandleChart";
};
