// Builds and extends the price quick file "daily/quick2.dat" from the
// per-brand price files: loads them as a job, asks about brands with too
// little data, then writes.
#pragma once

#include <map>
#include <set>

#include "QuickFileBuilder.h"
#include "core/Chart.h"

// What the price builder reads and writes.
struct PriceQuickFile {
    using Series = CChart;
    static constexpr const char* kFolder = "daily";
    static constexpr const char* kFileName = "quick2.dat";
    static constexpr const char* kCreateTitle = "クイックDBの作成";
    static constexpr const char* kAddTitle = "クイックDBの追加";
    // Business days kept by a new file, and so read per brand.
    static constexpr int kCreateRecords = 320;

    static int Load(const String& folder, const String& code, int count, CChart& series);
    static bool FilePath(const String& folder, const String& code, String& path);
    static bool ReadHeader(const String& path, CDate& end, std::set<String>& codes);
    static int Create(const String& path, const std::map<String, CChart>& series);
    static int Append(const String& path, const std::map<String, CChart>& series);
    static String AddModeGapText(const String& code, const CDate& missing);
};

class CQuickDBCreator2 : public CQuickFileBuilder<PriceQuickFile> {
public:
    // tolerance: how many brands may miss a business day.
    CQuickDBCreator2(IEditorHost& host, const String& dataFolder, int tolerance)
        : CQuickFileBuilder(host, dataFolder, tolerance) {}
};
