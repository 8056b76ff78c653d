// The price quick-file builder's reader and writer calls: per-brand price
// files in, "quick2.dat" out.
#include "QuickDBCreator2.h"

#include "core/ChartLoader.h"
#include "core/QuickDB.h"

int PriceQuickFile::Load(const String& folder, const String& code, int count, CChart& series) {
    return CChartLoaderFile(folder, code, count).Load(series);
}

bool PriceQuickFile::FilePath(const String& folder, const String& code, String& path) {
    return PriceFilePath(folder, code, path);
}

bool PriceQuickFile::ReadHeader(const String& path, CDate& end, std::set<String>& codes) {
    return CQuickDB2::ReadHeader(path, nullptr, &end, &codes);
}

int PriceQuickFile::Create(const String& path, const std::map<String, CChart>& series) {
    // The load has counted every brand's gaps against the tolerance already.
    return CQuickDB2::Create(path, series, kCreateRecords, CQuickDB2::kAnyGaps);
}

int PriceQuickFile::Append(const String& path, const std::map<String, CChart>& series) {
    return CQuickDB2::Append(path, series, true);
}

String PriceQuickFile::AddModeGapText(const String& code, const CDate& missing) {
    return FragmentedSeriesText(code, missing);
}
