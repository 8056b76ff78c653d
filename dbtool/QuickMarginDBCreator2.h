// Builds and extends the margin quick file "margin/quickmg2.dat" from the
// per-brand margin files, as the price builder does for prices.
#pragma once

#include <map>
#include <set>

#include "QuickFileBuilder.h"
#include "core/Margin.h"

// What the margin builder reads and writes.
struct MarginQuickFile {
    using Series = CMargin;
    static constexpr const char* kFolder = "margin";
    static constexpr const char* kFileName = "quickmg2.dat";
    static constexpr const char* kCreateTitle = "クイックDB(信用残)の作成";
    static constexpr const char* kAddTitle = "クイックDB(信用残)の追加";
    // Weeks kept by a new file, and so read per brand.
    static constexpr int kCreateRecords = 50;

    static int Load(const String& folder, const String& code, int count, CMargin& series);
    static bool FilePath(const String& folder, const String& code, String& path);
    static bool ReadHeader(const String& path, CDate& end, std::set<String>& codes);
    // Margin series have no business-day gaps to tolerate.
    static int Create(const String& path, const std::map<String, CMargin>& series);
    static int Append(const String& path, const std::map<String, CMargin>& series);
    static String AddModeGapText(const String& code, const CDate& missing);
};

class CQuickMarginDBCreator2 : public CQuickFileBuilder<MarginQuickFile> {
public:
    // No brand may have a gap: the margin files have none by their nature.
    CQuickMarginDBCreator2(IEditorHost& host, const String& dataFolder)
        : CQuickFileBuilder(host, dataFolder, 0) {}
};
