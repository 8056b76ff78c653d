// Every download that walks brands: while the source has not answered for a
// brand, the status line names that brand (not the previous one's end), and
// the box of a failure there names the brand below the job's own text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EditorFixture.h"
#include "dbtool/BrandEditor.h"
#include "dbtool/DivideEditor.h"
#include "dbtool/MarginEditor.h"
#include "dbtool/PriceEditor.h"

namespace {

constexpr int kFrom = 20261102;
constexpr int kTo = 20261214;

// Runs an editor's download over the market in the data folder.
using Download =
    std::function<void(IEditorHost&, std::unique_ptr<CWebMarket>, const std::string& folder,
                       const CDownloadPeriod&, const CBrandList&)>;

template <class Editor> Download DownloadOf() {
    return [](IEditorHost& host, std::unique_ptr<CWebMarket> market, const std::string& folder,
              const CDownloadPeriod& period, const CBrandList& brands) {
        Editor editor(host, std::move(market));
        editor.SetDataFolder(folder);
        editor.Download(period, brands);
    };
}

struct Case {
    const char* name;
    Download download;
    bool latestDayOnly;
    // Makes the market fail the request for the brand.
    std::function<void(FakeMarket&, const std::string& code)> fail;
    const char* asking; // the status while the brand is asked for; %s: the code
    const char* error;  // the job's own text; %s: the code
};

using JobBrandTest = EditorFixture;

TEST_F(JobBrandTest, TheStatusNamesTheBrandAskedForAndTheFailureBoxTheBrandItStoppedAt) {
    const std::string failed = "ダウンロードに失敗したので処理を中断します。\n\nerror -5";
    const Case cases[] = {
        {"price period", DownloadOf<CPriceEditor>(), false,
         [](FakeMarket& m, const std::string& code) { m.priceResults[code] = -5; },
         "銘柄コード%sの2026/11/1までの株価データをダウンロードしました", failed.c_str()},
        {"price latest day", DownloadOf<CPriceEditor>(), true,
         [](FakeMarket& m, const std::string&) {
             m.lastPricesBatch = 1;
             m.onCall = [&m](const std::string& call) {
                 if (call == "LastPrices 1") m.lastPricesResult = -5;
             };
         },
         "銘柄コード%sのデータをダウンロードしています", failed.c_str()},
        {"margin", DownloadOf<CMarginEditor>(), false,
         [](FakeMarket& m, const std::string& code) { m.marginResults[code] = -5; },
         "銘柄コード%sの2026/11/1までの信用残データをダウンロードしました", failed.c_str()},
        {"split", DownloadOf<CDivideEditor>(), false,
         [](FakeMarket& m, const std::string& code) { m.divideResults[code] = -5; },
         "銘柄コード%sのデータをダウンロードしています", failed.c_str()},
        {"brand", DownloadOf<CBrandEditor>(), false,
         [](FakeMarket& m, const std::string& code) { m.brandResults[code] = -5; },
         "銘柄コード%sのデータをダウンロードしています",
         "ダウンロード(銘柄コード:%s)に失敗したので処理を中断します。\n\nerror -5"},
    };
    const std::vector<std::string> codes = {"7001", "7002", "7003"};
    const std::string stopAt = codes[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.jobs.clear();
        std::unique_ptr<CWebMarket> fake = Market();
        for (const std::string& code : codes) {
            market->prices[code] = {FakeMarket::Bar(code, kFrom, 100)};
            market->margins[code] = {FakeMarket::Balance(20261106, 10, 20)};
            market->brands[code] = FakeMarket::Brand(code, "銘柄" + code);
        }
        c.fail(*market, stopAt);
        // What the line said when each request reached the source.
        std::vector<std::string> shown;
        const auto before = market->onCall;
        market->onCall = [&](const std::string& call) {
            if (before) before(call);
            shown.push_back(call + ": " + host.lastProgress.GetStatus());
        };

        c.download(host, std::move(fake), Data(), {CDate(kFrom), CDate(kTo), c.latestDayOnly},
                   List({"7001", "7002", "7003"}));

        ASSERT_EQ(host.jobs.size(), 1u);
        ASSERT_FALSE(shown.empty());
        const std::string last = shown.back();
        EXPECT_NE(last.find(stopAt), std::string::npos) << last;
        EXPECT_EQ(last.substr(last.find(": ") + 2), FormatText(c.asking, stopAt.c_str()));
        const std::string error = FormatText(c.error, stopAt.c_str());
        EXPECT_EQ(host.jobs[0].error, error);
        EXPECT_EQ(host.jobs[0].closing, error + "\n\n銘柄コード" + stopAt + "で処理を中断しました");
    }
}

// A job that fails before any brand is asked for has no brand to name, and
// one that ends well says nothing of brands.
TEST_F(JobBrandTest, NoBrandLineWithoutABrandOrAFailure) {
    CPriceEditor editor(host, Market());
    editor.SetDataFolder(Data());
    editor.Download({CDate(kFrom), CDate(kTo), false}, CBrandList());
    market->prices["7001"] = {FakeMarket::Bar("7001", kFrom, 100)};
    editor.Download({CDate(kFrom), CDate(kTo), false}, List({"7001"}));
    ASSERT_EQ(host.jobs.size(), 2u);
    EXPECT_EQ(host.jobs[0].closing, "ダウンロード対象銘柄がひとつも存在しません");
    EXPECT_EQ(host.jobs[1].closing, "ダウンロードまたは処理を完了しました");
}

} // namespace
