// Rewrite and append of a brand's price file. Append reads the old records
// and replaces the whole file, so it can never leave a cut or misaligned one.
#include "dbtool/ChartSaverFile.h"

#include "dbtool/DatedSeries.h"
#include "core/Chart.h"
#include "core/LittleEndian.h"
#include "platform/fs.h"

#include <climits>
#include <cstdint>

CChartSaverFile::CChartSaverFile(const String& folder, const String& code, bool append)
    : m_folder(folder), m_code(code), m_append(append) {}

int CChartSaverFile::Save(const CChart& chart) {
    String path;
    if (!PriceFilePath(m_folder, m_code, path)) return -1;
    CChart bars = chart;
    KeepLastOfEachDate(bars);
    bars.DropLeadingEmptyBars();

    std::string content;
    int start = 0;
    if (m_append && platform::fs::Exists(path)) {
        if (!platform::fs::ReadFile(path, content)) return -3;
        // A stray tail would put every appended record out of step.
        if (content.size() % kPriceRecordSize != 0) return -3;
        if (!content.empty()) {
            const int32_t lastStored =
                le::GetInt32(content.data() + content.size() - kPriceRecordSize);
            // No bar can follow a date at the top of the range.
            const int after = lastStored < INT32_MAX ? lastStored + 1 : lastStored;
            if (!bars.FindIndex(after, start, kFindAtOrAfter)) return 0;
        }
    }
    content.reserve(content.size() + (bars.size() - start) * kPriceRecordSize);
    for (size_t i = static_cast<size_t>(start); i < bars.size(); ++i)
        AppendPriceRecord(content, bars[i]);
    return platform::fs::WriteFileAtomic(path, content, m_held) ? 0 : -1;
}
