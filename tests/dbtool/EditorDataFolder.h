// The editors' fixture with sample data ending on a Friday, so the days after
// it are free for downloads, and helpers that read the brand files back.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"
#include "core/PrivateBrand.h"
#include "dbtool/Worker.h"
#include "platform/fs.h"

// Regenerates the sample folder with seed 11 ending on kSampleLastDate, then gathers into `codes`
// the sorted codes of listed brands that have both a margin file and a price file; SetUp fails the
// test when fewer than three qualify.
class EditorDataFolder : public EditorFixture {
protected:
    // A yyyymmdd integer, as CDate and the market calls take dates.
    static constexpr int kSampleLastDate = 20261113; // a Friday

    // Keeps the base fixture's brand count and years and changes only the seed and the last date.
    SampleDataOptions Options() const override {
        SampleDataOptions options = EditorFixture::Options();
        options.seed = 11;
        options.lastDate = kSampleLastDate;
        return options;
    }

    void SetUp() override {
        EditorFixture::SetUp();
        // Listed brands with both files, in code order.
        for (const std::string& name : platform::fs::ListDirectory(MarginFolder())) {
            // A margin file is "mg" + code + ".dat", so substr(2, size - 6) drops the prefix and
            // the four-character suffix: "mg1301.dat" (10 chars) gives substr(2, 4) = "1301". The
            // size check keeps at least one code character and keeps size - 6 from wrapping
            // around.
            if (name.rfind("mg", 0) != 0 || name.size() < 7) continue;
            const std::string code = name.substr(2, name.size() - 6);
            // Private codes are left out even when both files exist.
            if (!IsPrivateCode(code) && platform::fs::Exists(PricePath(code)))
                codes.push_back(code);
        }
        // Sorting gives tests a fixed code order to index.
        std::sort(codes.begin(), codes.end());
        // An ASSERT in SetUp stops the test before its body runs.
        ASSERT_GE(codes.size(), 3u);
    }

    std::string Daily() const { return Data() + "/daily"; }
    std::string MarginFolder() const { return Data() + "/margin"; }
    std::string PricePath(const std::string& code) const { return Daily() + "/" + code + ".dat"; }
    std::string MarginPath(const std::string& code) const {
        return MarginFolder() + "/mg" + code + ".dat";
    }

    // The raw file contents, for comparing files byte for byte.
    static std::string Bytes(const std::string& path) {
        std::string data;
        platform::fs::ReadFile(path, data);
        return data;
    }

    CChart Prices(const std::string& code) const {
        CChart chart;
        // EXPECT, not ASSERT: a failed load records a failure naming the code and still returns
        // the chart.
        EXPECT_EQ(CChartLoaderFile(Daily(), code, 0).Load(chart), 0) << code;
        return chart;
    }
    CMargin Margins(const std::string& code) const {
        CMargin margin;
        EXPECT_EQ(CMarginLoaderFile(MarginFolder(), code, 0).Load(margin), 0) << code;
        return margin;
    }
    // Exact-date lookup; nullptr when the chart has no bar on that date.
    static const CDayRecord* BarOn(const CChart& chart, int date) {
        int index = 0;
        return chart.FindIndex(date, index, kFindExact) ? &chart[index] : nullptr;
    }

    static CDownloadPeriod Period(int from, int to, bool latestDayOnly = false) {
        return {CDate(from), CDate(to), latestDayOnly};
    }
    static CBrandList Codes(const std::vector<std::string>& list) {
        CBrandList brands;
        for (const std::string& code : list)
            brands.Add(code);
        return brands;
    }

    std::vector<std::string> codes;
};
