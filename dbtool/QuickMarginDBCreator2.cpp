// The margin quick-file builder's reader and writer calls: per-brand margin
// files in, "quickmg2.dat" out.
#include "QuickMarginDBCreator2.h"

#include "core/ChartLoader.h"
#include "core/QuickDB.h"

// Reads at most `count` margin records from the brand's file in `folder`; the builder passes its
// record count, or 0 to reread a whole file that holds a date twice.
int MarginQuickFile::Load(const String& folder, const String& code, int count, CMargin& series) {
    return CMarginLoaderFile(folder, code, count).Load(series);
}

bool MarginQuickFile::FilePath(const String& folder, const String& code, String& path) {
    return MarginFilePath(folder, code, path);
}

bool MarginQuickFile::ReadHeader(const String& path, CDate& end, std::set<String>& codes) {
    return CQuickMarginDB2::ReadHeader(path, nullptr, &end, &codes);
}

// The new file keeps kCreateRecords (50) weeks per brand; unlike the price call, no gap mode is
// passed.
int MarginQuickFile::Create(const String& path, const std::map<String, CMargin>& series) {
    return CQuickMarginDB2::Create(path, series, kCreateRecords);
}

int MarginQuickFile::Append(const String& path, const std::map<String, CMargin>& series) {
    return CQuickMarginDB2::Append(path, series);
}

// The missing day goes unused: this add-mode text names only the code, while the create-mode text
// also names the first day missing.
String MarginQuickFile::AddModeGapText(const String& code, const CDate&) {
    return FormatText("銘柄コード%sのデータは断片化しています", code.c_str());
}
