// Period downloads against a local server whose pages hold the same rows for
// every window asked (the margin page, a history page, the Dow's table): the
// saved files hold each date once, in order, with the served values, and a
// file that already holds a date twice comes out whole. A pseudo-brand whose
// page cannot be had stops the download at its brand. Current-year archive
// files of the header alone, as an empty year or a broken file, archive
// files that cannot be had at all or come empty, a broker whose empty
// answer leaves the latest prices to the second quote site, and one that
// never answers or is not trusted, asked once a job.
#include "dbtool/BrandEditor.h"
#include "dbtool/DownloadSteps.h"
#include "dbtool/MarginEditor.h"
#include "dbtool/PriceEditor.h"

#include "../common/ScopedEnv.h"
#include "../webdata/ArchiveFixture.h"
#include "../webdata/EncodedBodies.h"
#include "../webdata/SiteFixture.h"
#include "EditorDataFolder.h"
#include "core/LittleEndian.h"
#include "core/Ranzel3.h"
#include "core/SettingsDocument.h"
#include "webdata/WebMarket.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kFirst = 20250602;
constexpr int kLast = 20261214;

// The facade as the tool builds it, the archive off and every site on the
// local server, its clock a day after the period.
std::unique_ptr<CWebMarket> ServerMarket(const LocalServer& server) {
    auto market = std::make_unique<CWebMarket>();
    market->SetArchiveFirst(false);
    market->SetSites(SitesOf(server));
    market->SetClock(FixedClock(20261215, 16));
    return market;
}

// ServerMarket whose latest-price reader notes each retry pause in `paused`
// instead of waiting it.
std::unique_ptr<CWebMarket> PauseNotingMarket(const LocalServer& server, std::vector<int>& paused) {
    auto market = ServerMarket(server);
    market->History().Stock().GetClient().pause = [&paused](int milliseconds) {
        paused.push_back(milliseconds);
        return true;
    };
    return market;
}

std::string Cell(const std::string& text) {
    return "<td>" + text + "</td>";
}

std::string Number(double value) {
    return FormatText("%.0f", value);
}

// Dates strictly ascending: no date twice, none out of order.
template <class Series> void ExpectOnePerDate(const Series& series) {
    for (size_t i = 1; i < series.size(); ++i)
        ASSERT_LT(series[i - 1].date.ToInt(), series[i].date.ToInt()) << i;
}

class WholePageDownloadTest : public EditorDataFolder {
protected:
    // How many requests asked for the path.
    size_t Asked(const std::string& path) const {
        size_t count = 0;
        for (const LocalServer::Logged& r : server.Requests())
            count += r.path == path;
        return count;
    }

    // A stock's history page, newest first: each business day from `last`
    // back to `first`, its four prices base + the date's last two digits and
    // the volume; `closes` gets each day's close.
    static std::string HistoryPage(int first, int last, double base, double volume,
                                   std::map<int, double>& closes) {
        std::string page = Utf8(u8"<table><tr><th>調整後終値*</th></tr>");
        for (CDate d(last); d.ToInt() >= first; d.PrevBusinessDay()) {
            const std::string close = Number(closes[d.ToInt()] = base + d.ToInt() % 100);
            page += "<tr>" + Cell(d.Format(0)) + Cell(close) + Cell(close) + Cell(close) +
                    Cell(close) + Cell(Number(volume)) + Cell(close) + "</tr>";
        }
        return page + "</table>";
    }
    // The margin page, newest first: each Friday from `last` back to `first`,
    // its buy balance base + the date's last two digits, the sell balance
    // fixed; `buys` gets each week's buy balance.
    static std::string MarginPage(int first, int last, double base, double sell,
                                  std::map<int, double>& buys) {
        std::string page = Utf8(u8"<table><tr><th>日付</th><th>信用倍率</th></tr>");
        for (CDate week(last); week.ToInt() >= first; week = week.MinusDays(7)) {
            const double buy = buys[week.ToInt()] = base + week.ToInt() % 100;
            page +=
                "<tr>" + Cell(week.Format(0)) + Cell(Number(sell)) + Cell(Number(buy)) + "</tr>";
        }
        return page + "</table>";
    }
    // A price download of the period from the pages, its failed tries asked
    // again without the wait between them.
    void DownloadPrices(const CDownloadPeriod& period, const std::vector<std::string>& brands) {
        auto market = ServerMarket(server);
        market->History().Stock().GetClient().retryWait = 0;
        CPriceEditor editor(host, std::move(market));
        editor.SetDataFolder(Data());
        editor.Download(period, Codes(brands));
    }
    // The brand's price file holds each served day once with its close and
    // the volume.
    void ExpectDays(const std::string& code, const std::map<int, double>& closes,
                    double volume) const {
        SCOPED_TRACE(code);
        const CChart saved = Prices(code);
        ExpectOnePerDate(saved);
        for (const auto& [date, close] : closes) {
            const CDayRecord* bar = BarOn(saved, date);
            ASSERT_NE(bar, nullptr) << date;
            EXPECT_EQ(bar->close, close) << date;
            EXPECT_EQ(bar->volume, volume) << date;
        }
    }
    // The brand's margin file holds each served week once with its balances.
    void ExpectWeeks(const std::string& code, const std::map<int, double>& buys,
                     double sell) const {
        SCOPED_TRACE(code);
        const CMargin saved = Margins(code);
        ExpectOnePerDate(saved);
        for (const auto& [date, buy] : buys) {
            const auto entry = std::find_if(saved.begin(), saved.end(),
                                            [&](const auto& m) { return m.date.ToInt() == date; });
            ASSERT_NE(entry, saved.end()) << date;
            EXPECT_EQ(entry->buy, buy) << date;
            EXPECT_EQ(entry->sell, sell) << date;
        }
    }

    // Three brands whose pages serve the period from 2026/09/01 are fetched in
    // two jobs on 2026/12/15 (a Tuesday, after the sample's last day) with the
    // archive on: each job asks for the archive's `file` once (`tries`
    // requests), the pages fill the period, and the closing box names the
    // file with `reason`. `afterJob` looks at more once a job has ended.
    void ExpectArchiveMissOncePerJob(const std::string& file, const std::string& reason,
                                     size_t tries = 1,
                                     const std::function<void(size_t job)>& afterJob = {}) {
        constexpr int kToday = 20261215;
        constexpr int kFrom = 20260901;
        const std::vector<std::string> brands{codes[0], codes[1], codes[2]};
        std::map<int, double> closes;
        const std::string history = HistoryPage(kFrom, kToday - 1, 800, 600, closes);
        for (const std::string& code : brands)
            server.Serve("/quote/" + code + "/history", history, "text/html; charset=utf-8");

        CPriceEditor prices(host, ArchiveMarket(server, kToday, 1));
        prices.SetDataFolder(Data());
        for (size_t job = 1; job <= 2; ++job) {
            SCOPED_TRACE(job);
            prices.Download(Period(kFrom, kToday - 1), Codes(brands));
            ASSERT_EQ(host.jobs.size(), job);
            EXPECT_EQ(host.jobs.back().error, "");
            EXPECT_EQ(host.jobs.back().closing,
                      "ダウンロードまたは処理を完了しました\n\n"
                      "次のアーカイブファイルを取得できなかったので、Webページを使用しました。\n" +
                          file + ": " + reason);
            EXPECT_EQ(Asked("/market/archive/v2/" + file), tries * job);
            if (afterJob) afterJob(job);
            for (const std::string& code : brands)
                ExpectDays(code, closes, 600);
        }
    }

    // Writes the records twice each, as the faulty release did.
    static void WriteTwice(const std::string& path, const std::string& records, size_t size) {
        std::string doubled;
        for (size_t at = 0; at < records.size(); at += size)
            doubled += records.substr(at, size) + records.substr(at, size);
        ASSERT_TRUE(platform::fs::WriteFileAtomic(path, doubled));
    }

    LocalServer server;
};

TEST_F(WholePageDownloadTest, MarginWeeksAreSavedOnceEach) {
    // Twenty Fridays, newest first as the page lists them.
    std::map<int, CMarginRecord> served;
    std::string page = Utf8(u8"<table><tr><th>日付</th><th>信用倍率</th></tr>");
    for (int i = 19; i >= 0; --i) {
        const CDate week = CDate(20260724).PlusDays(7 * i);
        served[week.ToInt()] = {week, 1000.0 + i, 10.0 + i};
        page +=
            "<tr>" + Cell(week.Format(0)) + Cell(Number(10 + i)) + Cell(Number(1000 + i)) + "</tr>";
    }
    page += "</table>";
    // 130A has no file yet; the listed brand's file holds each week twice.
    const std::string healed = codes[0];
    for (const std::string& code : {std::string("130A"), healed})
        server.Serve("/quote/" + code + "/history", page, "text/html; charset=utf-8");
    const CMargin stored = Margins(healed);
    ASSERT_GE(stored.size(), 30u);
    WriteTwice(MarginPath(healed), Bytes(MarginPath(healed)), kMarginRecordSize);

    CMarginEditor editor(host, ServerMarket(server));
    editor.SetDataFolder(Data());
    editor.Download(Period(kFirst, kLast), Codes({"130A", healed}));
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].error, "");
    // The period's five windows each fetch the page.
    EXPECT_EQ(Asked("/quote/130A/history"), 5u);

    const CMargin created = Margins("130A");
    ASSERT_EQ(created.size(), served.size());
    ExpectOnePerDate(created);
    for (const CMarginRecord& entry : created) {
        const CMarginRecord& page = served.at(entry.date.ToInt());
        EXPECT_EQ(entry.buy, page.buy) << entry.date.ToInt();
        EXPECT_EQ(entry.sell, page.sell) << entry.date.ToInt();
    }

    // Stored weeks stay once each; the served ones carry the page's values.
    std::map<int, CMarginRecord> expected = served;
    for (const CMarginRecord& entry : stored)
        expected.try_emplace(entry.date.ToInt(), entry);
    const CMargin merged = Margins(healed);
    ExpectOnePerDate(merged);
    ASSERT_EQ(merged.size(), expected.size());
    for (const CMarginRecord& entry : merged) {
        EXPECT_EQ(entry.buy, expected.at(entry.date.ToInt()).buy) << entry.date.ToInt();
        EXPECT_EQ(entry.sell, expected.at(entry.date.ToInt()).sell) << entry.date.ToInt();
    }
}

TEST_F(WholePageDownloadTest, PriceDaysFromRepeatedPagesAreSavedOnceEach) {
    // A stock's history: the business days of late November and December
    // 2026, newest first. The listed brand's file holds each day twice.
    const std::string stock = codes[1];
    std::map<int, double> closes;
    std::string history = Utf8(u8"<table><tr><th>調整後終値*</th></tr>");
    std::string dow = "<thead></thead><tbody>";
    std::vector<CDate> days;
    for (CDate d(20261120); d.ToInt() <= 20261211; d.NextBusinessDay())
        days.push_back(d);
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        const double close = 500 + it->ToInt() % 100;
        closes[it->ToInt()] = close;
        const std::string value = Number(close);
        history += "<tr>" + Cell(it->Format(0)) + Cell(value) + Cell(value) + Cell(value) +
                   Cell(value) + Cell("1000") + Cell(value) + "</tr>";
        dow += "<tr>" + Cell(it->Format(0)) + Cell(value) + Cell(value) + Cell(value) +
               Cell(value) + "</tr>";
    }
    history += "</table>";
    dow += "</tbody>";
    server.Serve("/quote/" + stock + "/history", history, "text/html; charset=utf-8");
    server.Serve("/nydow/data/", dow, "text/html; charset=utf-8");
    const CChart stored = Prices(stock);
    WriteTwice(PricePath(stock), Bytes(PricePath(stock)), kPriceRecordSize);

    CPriceEditor editor(host, ServerMarket(server));
    editor.SetDataFolder(Data());
    editor.Download(Period(kFirst, kLast), Codes({stock, "1004"}));
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].error, "");
    EXPECT_GT(Asked("/nydow/data/"), 20u); // windows of twenty days, each the whole table

    // The Dow's table comes whole with every window: each day its own row.
    const CChart index = Prices("1004");
    ExpectOnePerDate(index);
    for (const auto& [date, close] : closes) {
        const CDayRecord* bar = BarOn(index, date);
        ASSERT_NE(bar, nullptr) << date;
        EXPECT_EQ(bar->close, close) << date;
    }
    EXPECT_EQ(index.back().date.ToInt(), kLast);
    EXPECT_EQ(index.back().close, closes.rbegin()->second);

    // Each window takes the history page's rows of its own days: every served
    // day is saved once, with its own values.
    const CChart merged = Prices(stock);
    ExpectOnePerDate(merged);
    for (const auto& [date, close] : closes) {
        const CDayRecord* bar = BarOn(merged, date);
        ASSERT_NE(bar, nullptr) << date;
        EXPECT_EQ(bar->close, close) << date;
        EXPECT_EQ(bar->volume, 1000) << date;
    }
    EXPECT_EQ(merged.back().date.ToInt(), kLast);
    // The stock's stored days before the page stay, once each.
    for (const CDayRecord& bar : stored) {
        if (bar.date.ToInt() >= days.front().ToInt()) break;
        const CDayRecord* kept = BarOn(merged, bar.date.ToInt());
        ASSERT_NE(kept, nullptr) << bar.date.ToInt();
        EXPECT_EQ(kept->close, static_cast<double>(static_cast<float>(bar.close)));
    }
}

// Brand files that reach back before the 18 months of the period.
class WholeHistoryPageTest : public WholePageDownloadTest {
protected:
    SampleDataOptions Options() const override {
        SampleDataOptions options = WholePageDownloadTest::Options();
        options.years = 2;
        return options;
    }
};

// A quote portal that answers every window with its whole history page:
// each window takes its own days from it, so the period's files hold every
// served day with its values and nothing in the range is filled flat.
TEST_F(WholeHistoryPageTest, WindowsTakeTheirOwnDaysFromIt) {
    std::vector<CDate> days;
    for (CDate d(kFirst); d.ToInt() <= kLast; d.NextBusinessDay())
        days.push_back(d);
    std::map<int, CDayRecord> served;
    std::string page = Utf8(u8"<table><tr><th>調整後終値*</th></tr>");
    for (size_t i = days.size(); i-- > 0;) {
        CDayRecord bar;
        bar.date = days[i];
        bar.close = 1000 + static_cast<double>(i);
        bar.open = bar.close - 1;
        bar.high = bar.close + 2;
        bar.low = bar.close - 3;
        bar.volume = 100 + static_cast<double>(i);
        served[bar.date.ToInt()] = bar;
        page += "<tr>" + Cell(bar.date.Format(0)) + Cell(Number(bar.open)) +
                Cell(Number(bar.high)) + Cell(Number(bar.low)) + Cell(Number(bar.close)) +
                Cell(Number(bar.volume)) + Cell(Number(bar.close)) + "</tr>";
    }
    page += "</table>";
    ASSERT_EQ(served.size(), 375u);
    // The listed brand's file reaches back before the period; 7203 has none.
    const std::string stock = codes[0];
    const CChart stored = Prices(stock);
    ASSERT_LT(stored.front().date.ToInt(), kFirst);
    for (const std::string& code : {stock, std::string("7203")})
        server.Serve("/quote/" + code + "/history", page, "text/html; charset=utf-8");

    CPriceEditor editor(host, ServerMarket(server));
    editor.SetDataFolder(Data());
    editor.Download(Period(kFirst, kLast), Codes({stock, "7203"}));
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].error, "");

    for (const std::string& code : {stock, std::string("7203")}) {
        SCOPED_TRACE(code);
        const CChart saved = Prices(code);
        ExpectOnePerDate(saved);
        size_t inRange = 0;
        for (const CDayRecord& bar : saved) {
            const int date = bar.date.ToInt();
            if (date < kFirst || date > kLast) continue;
            ++inRange;
            const auto page = served.find(date);
            ASSERT_NE(page, served.end()) << date; // a flat bar where the page had none
            EXPECT_EQ(bar.open, page->second.open) << date;
            EXPECT_EQ(bar.high, page->second.high) << date;
            EXPECT_EQ(bar.low, page->second.low) << date;
            EXPECT_EQ(bar.close, page->second.close) << date;
            EXPECT_EQ(bar.volume, page->second.volume) << date;
        }
        EXPECT_EQ(inRange, served.size());
    }
    // Outside the period the stored bars stay as they were.
    const CChart merged = Prices(stock);
    for (const CDayRecord& bar : stored) {
        if (bar.date.ToInt() >= kFirst) break;
        const CDayRecord* kept = BarOn(merged, bar.date.ToInt());
        ASSERT_NE(kept, nullptr) << bar.date.ToInt();
        EXPECT_EQ(kept->close, bar.close) << bar.date.ToInt();
        EXPECT_EQ(kept->volume, bar.volume) << bar.date.ToInt();
    }
}

// In July a current-year archive of the header alone is a broken file, not
// an empty year: every brand's period comes from the pages, the saved files
// hold the served days and weeks, and each editor's facade downloads the
// broken file once for all its brands and windows.
TEST_F(WholePageDownloadTest, AHeaderOnlyArchiveInJulyLeavesThePeriodToThePages) {
    constexpr int kToday = 20270714; // a Wednesday, after the sample's last day
    std::string header;
    le::PutFloat(header, 2.0f);
    le::PutInt32(header, kToday);
    for (const char* kind : {"priceyear", "marginyear"})
        server.Serve(FormatText("/market/archive/v2/%s-%d.bin", kind, kToday), Gzip(header));
    auto market = ArchiveMarket(server, kToday);
    const std::vector<std::string> brands{codes[0], codes[1], codes[2]};

    std::map<int, double> closes;
    const std::string history = HistoryPage(20270401, kToday, 700, 500, closes);
    for (const std::string& code : brands)
        server.Serve("/quote/" + code + "/history", history, "text/html; charset=utf-8");
    CPriceEditor prices(host, std::move(market));
    prices.SetDataFolder(Data());
    prices.Download(Period(20270401, kToday), Codes(brands));
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].error, "");
    const std::string note = "\n\n次のアーカイブファイルを取得できなかったので、Webページを使用"
                             "しました。\n%s-%d.bin: ファイルアクセスに失敗しました。";
    EXPECT_EQ(host.jobs[0].closing, "ダウンロードまたは処理を完了しました" +
                                        FormatText(note.c_str(), "priceyear", kToday));
    EXPECT_EQ(Asked(FormatText("/market/archive/v2/priceyear-%d.bin", kToday)), 1u);
    for (const std::string& code : brands) // a page for each window
        EXPECT_GT(Asked("/quote/" + code + "/history"), 1u) << code;
    for (const std::string& code : brands)
        ExpectDays(code, closes, 500);

    std::map<int, double> buys;
    const std::string margin = MarginPage(20270402, 20270709, 3000, 20, buys);
    for (const std::string& code : brands)
        server.Serve("/quote/" + code + "/history", margin, "text/html; charset=utf-8");
    // The margin editor's own facade, as each editor of the tool has one.
    auto marginMarket = ArchiveMarket(server, kToday);
    CMarginEditor margins(host, std::move(marginMarket));
    margins.SetDataFolder(Data());
    margins.Download(Period(20270401, kToday), Codes(brands));
    ASSERT_EQ(host.jobs.size(), 2u);
    EXPECT_EQ(host.jobs[1].error, "");
    EXPECT_EQ(host.jobs[1].closing, "ダウンロードまたは処理を完了しました" +
                                        FormatText(note.c_str(), "marginyear", kToday));
    EXPECT_EQ(Asked(FormatText("/market/archive/v2/marginyear-%d.bin", kToday)), 1u);
    for (const std::string& code : brands)
        ExpectWeeks(code, buys, 20);
}

// An archive that answers 500 for every file: each download command of an
// editor asks for its file once in a job (the client's five tries), however
// many brands and page windows the job has; the next job asks again. The
// pages fill the period, and the box that closes the job names the file and
// why below its usual text.
TEST_F(WholePageDownloadTest, AnArchiveFileThatCannotBeHadIsAskedForOncePerJobAndTheBoxSaysSo) {
    constexpr int kToday = 20261215; // a Tuesday, after the sample's last day
    constexpr int kFrom = 20260901;
    server.OnOther([](const httplib::Request& req, httplib::Response& res) {
        res.status = req.path.rfind("/market/archive/", 0) == 0 ? 500 : 404;
    });
    const std::vector<std::string> brands{codes[0], codes[1], codes[2]};
    auto closing = [](const char* file) {
        return "ダウンロードまたは処理を完了しました\n\n"
               "次のアーカイブファイルを取得できなかったので、Webページを使用しました。\n" +
               std::string(file) + ": HTTPサーバーがステータスコード500を返しました";
    };
    // Runs the command twice, each time a job, and checks what each job asked
    // for and said.
    auto twice = [&](const char* file, const std::function<void()>& command) {
        SCOPED_TRACE(file);
        for (size_t job = 1; job <= 2; ++job) {
            const size_t before = host.jobs.size();
            command();
            ASSERT_EQ(host.jobs.size(), before + 1);
            EXPECT_EQ(host.jobs.back().error, "");
            EXPECT_EQ(host.jobs.back().closing, closing(file));
            EXPECT_EQ(Asked(std::string("/market/archive/v2/") + file), 5 * job) << "job " << job;
        }
    };

    std::map<int, double> closes;
    const std::string history = HistoryPage(kFrom, kToday - 1, 800, 600, closes);
    for (const std::string& code : brands)
        server.Serve("/quote/" + code + "/history", history, "text/html; charset=utf-8");
    server.On(
        "/bsite/price/searchStock.do", [](const httplib::Request& req, httplib::Response& res) {
            const std::string code = req.get_param_value("ipm_product_code");
            res.set_content("<input name=\"ipm_product_code\" value=\"" + code + "\">" +
                                Utf8(u8"<b>現在値</b><i>901</i><b>始値</b><i>902</i><b>出来高</b>"
                                     u8"<i>903</i><b>高値</b><i>904</i><b>安値</b><i>905</i>"),
                            "text/html");
        });

    // Prices of a period: a page for each window of each brand.
    CPriceEditor prices(host, ArchiveMarket(server, kToday));
    prices.SetDataFolder(Data());
    twice("priceyear-20261215.bin",
          [&] { prices.Download(Period(kFrom, kToday - 1), Codes(brands)); });
    for (const std::string& code : brands) {
        EXPECT_GT(Asked("/quote/" + code + "/history"), 2u) << code;
        ExpectDays(code, closes, 600);
    }

    // The latest day: the broker's quote of each brand.
    twice("pricelast-20261215.bin",
          [&] { prices.Download(Period(kToday, kToday, true), Codes(brands)); });
    EXPECT_EQ(Asked("/bsite/price/searchStock.do"), 2 * brands.size());
    for (const std::string& code : brands) {
        const CChart saved = Prices(code);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.back().date.ToInt(), kToday) << code;
        EXPECT_EQ(saved.back().close, 901) << code;
        EXPECT_EQ(saved.back().volume, 903) << code;
    }

    // Margins of a period, by the margin editor's own facade.
    std::map<int, double> buys;
    const std::string margin = MarginPage(20260904, 20261211, 4000, 30, buys);
    for (const std::string& code : brands)
        server.Serve("/quote/" + code + "/history", margin, "text/html; charset=utf-8");
    CMarginEditor margins(host, ArchiveMarket(server, kToday));
    margins.SetDataFolder(Data());
    twice("marginyear-20261209.bin",
          [&] { margins.Download(Period(kFrom, kToday - 1), Codes(brands)); });
    for (const std::string& code : brands)
        ExpectWeeks(code, buys, 30);
}

// The broker answers every latest-price search with no quote (an empty
// page, an error, an answer cut short): the second quote site answers for
// each brand at once, after one search a brand, in a latest-day price
// download and in the brand table's download, which asks the same search
// whether a brand is listed. The price files gain the served day, the brand
// rows the served brand data.
TEST_F(WholePageDownloadTest, ABrokerWithoutAQuoteGivesWayToTheSecondQuoteSiteAtOnce) {
    constexpr int kToday = 20261215; // the facade's clock: 16:00 of a Tuesday
    const std::vector<std::string> brands{codes[0], codes[1]};
    const char* const names[] = {"甲製作所", "乙電機"};
    const char8_t* const utf8Names[] = {u8"甲製作所", u8"乙電機"};
    for (size_t i = 0; i < brands.size(); ++i) {
        const char* code = brands[i].c_str();
        const char* name = reinterpret_cast<const char*>(utf8Names[i]);
        const int close = 501 + 10 * static_cast<int>(i);
        const std::string volume = "7,00" + std::to_string(i);
        ServeQuotePage(server, brands[i], name, close - 1, close + 2, close - 3, volume.c_str(),
                       close);
        server.Serve("/quote/" + brands[i],
                     FormatText(Utf8(u8"<div class=\"stockMainTabName\">東証P</div>"
                                     u8"<div class=\"stocksInfo clearFix\"><span>%s</span>"
                                     u8"<span>電気機器</span></div><a title=\"株価詳細\">%s</a>"
                                     u8"<dt>信用買残の売残に対する割合</dt><dd>1.5</dd>")
                                    .c_str(),
                                code, name),
                     "text/html; charset=utf-8");
    }
    // One broker search and one quote page a brand, no pause between them.
    std::vector<int> paused;
    auto expectAskedOnce = [&] {
        EXPECT_EQ(Asked("/bsite/price/searchStock.do"), brands.size());
        for (const std::string& code : brands)
            EXPECT_EQ(Asked("/stock/" + code), 1u) << code;
        EXPECT_EQ(paused, std::vector<int>());
    };

    const struct {
        const char* answer;
        std::function<void(const std::string&)> serve;
    } brokers[] = {
        {"empty", [&](const std::string& path) { server.Serve(path, "", "text/html"); }},
        {"500",
         [&](const std::string& path) {
             server.On(path,
                       [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
         }},
        {"cut", [&](const std::string& path) { server.Cut(path, "<html><body>", 4000); }},
    };
    for (const auto& broker : brokers) {
        SCOPED_TRACE(broker.answer);
        broker.serve("/bsite/price/searchStock.do");
        server.ClearLog();
        CPriceEditor prices(host, PauseNotingMarket(server, paused));
        prices.SetDataFolder(Data());
        prices.Download(Period(kToday, kToday, true), Codes(brands));
        ASSERT_FALSE(host.jobs.empty());
        EXPECT_EQ(host.jobs.back().error, "");
        EXPECT_EQ(host.jobs.back().closing, "ダウンロードまたは処理を完了しました");
        expectAskedOnce();
        for (size_t i = 0; i < brands.size(); ++i) {
            SCOPED_TRACE(brands[i]);
            const CDayRecord* bar = BarOn(Prices(brands[i]), kToday);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->open, 500 + 10 * i);
            EXPECT_EQ(bar->high, 503 + 10 * i);
            EXPECT_EQ(bar->low, 498 + 10 * i);
            EXPECT_EQ(bar->close, 501 + 10 * i);
            EXPECT_EQ(bar->volume, 7000 + i);
        }

        server.ClearLog();
        CBrandEditor table(host, PauseNotingMarket(server, paused));
        table.SetDataFolder(Data());
        table.Download(CDownloadPeriod(), Codes(brands));
        EXPECT_EQ(host.jobs.back().error, "");
        expectAskedOnce();
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(Database()));
        for (size_t i = 0; i < brands.size(); ++i) {
            SCOPED_TRACE(brands[i]);
            CBrandRecord row;
            ASSERT_TRUE(db.GetBrand(brands[i], row));
            EXPECT_EQ(row.name, names[i]);
            EXPECT_EQ(row.market, "東証P");
            EXPECT_EQ(row.business, "電気機器");
        }
    }
}

// A broker that takes every latest-price search and never answers, sends
// its page a few bytes at a time, or shows a certificate signed by an
// authority the tool does not trust, is given up once a job: the brands
// after the first go to the second quote site directly, and the next
// download command asks the broker again. The price files gain each
// brand's served day.
TEST_F(WholePageDownloadTest, ABrokerThatNeverAnswersOrIsNotTrustedIsAskedOncePerJob) {
    constexpr int kToday = 20261215; // the facade's clock: 16:00 of a Tuesday
    const std::string broker = "/bsite/price/searchStock.do";
    const std::vector<std::string> brands{codes[0], codes[1], codes[2]};
    LocalServer untrusted(LocalServer::Authority::Own);
    const struct {
        const char* answer;
        std::function<void()> serve;
        String host;
        std::function<size_t()> asked; // the searches that reached the broker
    } brokers[] = {
        {"stalled", [&] { server.Stall(broker); }, server.HttpsHost(),
         [&] { return Asked(broker); }},
        {"trickling", [&] { server.Trickle(broker, std::string(100000, 'x')); }, server.HttpsHost(),
         [&] { return Asked(broker); }},
        {"another authority's certificate", [] {}, untrusted.HttpsHost(),
         [&] { return static_cast<size_t>(untrusted.Handshakes()); }},
    };
    for (size_t b = 0; b < std::size(brokers); ++b) {
        SCOPED_TRACE(brokers[b].answer);
        brokers[b].serve();
        // Each case its own closes, so the files show this case's day.
        const auto closeOf = [&](size_t i) { return static_cast<int>(600 + 100 * b + 10 * i); };
        const std::string name = Utf8(u8"銘柄");
        for (size_t i = 0; i < brands.size(); ++i)
            ServeQuotePage(server, brands[i], name.c_str(), closeOf(i) - 1, closeOf(i) + 2,
                           closeOf(i) - 3, "900", closeOf(i));
        server.ClearLog();
        std::vector<int> paused;
        auto market = PauseNotingMarket(server, paused);
        CWebSites sites = SitesOf(server);
        sites.broker = brokers[b].host;
        market->SetSites(sites);
        market->History().Stock().GetClient().stallSeconds = 1;
        CPriceEditor prices(host, std::move(market));
        prices.SetDataFolder(Data());
        for (size_t job = 1; job <= 2; ++job) {
            SCOPED_TRACE(job);
            prices.Download(Period(kToday, kToday, true), Codes(brands));
            ASSERT_FALSE(host.jobs.empty());
            EXPECT_EQ(host.jobs.back().error, "");
            EXPECT_EQ(host.jobs.back().closing, "ダウンロードまたは処理を完了しました");
            EXPECT_EQ(brokers[b].asked(), job);
            EXPECT_EQ(paused, std::vector<int>());
            for (size_t i = 0; i < brands.size(); ++i) {
                SCOPED_TRACE(brands[i]);
                EXPECT_EQ(Asked("/stock/" + brands[i]), job);
                const CDayRecord* bar = BarOn(Prices(brands[i]), kToday);
                ASSERT_NE(bar, nullptr);
                EXPECT_EQ(bar->open, closeOf(i) - 1);
                EXPECT_EQ(bar->high, closeOf(i) + 2);
                EXPECT_EQ(bar->low, closeOf(i) - 3);
                EXPECT_EQ(bar->close, closeOf(i));
                EXPECT_EQ(bar->volume, 900);
            }
        }
    }
}

// A broker and a second quote site that both show certificates signed by
// authorities the tool does not trust: the latest-day download stops at its
// first brand, and the box names the site to check, the second quote site
// whose certificate failed last, by its key. Nothing is saved.
TEST_F(WholePageDownloadTest, BothQuoteSitesUntrustedNameTheLastSiteToCheck) {
    constexpr int kToday = 20261215; // the facade's clock: 16:00 of a Tuesday
    LocalServer broker(LocalServer::Authority::Own);
    LocalServer secondQuote(LocalServer::Authority::Own);
    std::vector<int> paused;
    auto market = PauseNotingMarket(server, paused);
    CWebSites sites = SitesOf(server);
    sites.broker = broker.HttpsHost();
    sites.secondQuote = secondQuote.HttpsHost();
    market->SetSites(sites);
    CPriceEditor prices(host, std::move(market));
    prices.SetDataFolder(Data());
    prices.Download(Period(kToday, kToday, true), Codes({codes[0], codes[1]}));
    ASSERT_FALSE(host.jobs.empty());
    const String error = DownloadFailedText(CertificateText("SecondQuoteHost"));
    EXPECT_EQ(host.jobs.back().error, error);
    EXPECT_EQ(host.jobs.back().closing,
              error + FormatText("\n\n銘柄コード%sで処理を中断しました", codes[0].c_str()));
    EXPECT_EQ(broker.Handshakes(), 1);
    EXPECT_EQ(secondQuote.Handshakes(), 1);
    for (const std::string& code : {codes[0], codes[1]})
        EXPECT_EQ(BarOn(Prices(code), kToday), nullptr) << code;
}

// An archive that takes the request for the year's price file and then
// sends nothing: the try ends at the stall time and is not made again in the
// job, so each job asks once. The pages fill the period, and the box that
// closes the job names the file and why.
TEST_F(WholePageDownloadTest, AStalledArchiveFileIsAskedForOncePerJobAndTheBoxSaysSo) {
    const std::string file = "priceyear-20261215.bin";
    server.Stall("/market/archive/v2/" + file);
    ExpectArchiveMissOncePerJob(file,
                                "ダウンロード先サイトが要求を受け付けたまま応答しませんでした。");
}

// The year's price file answered with an empty body on every try: the
// client's five tries, each job once; the pages fill the period, and the
// box says the file came empty, not that it could not be unpacked.
TEST_F(WholePageDownloadTest, AnArchiveFileAnsweredEmptyOnEveryTryLeavesThePeriodToThePages) {
    const std::string file = "priceyear-20261215.bin";
    server.Serve("/market/archive/v2/" + file, "", "application/octet-stream");
    ExpectArchiveMissOncePerJob(file, "ダウンロードしたファイルが空でした。", 5);
}

// The year's price file answered with an empty body once, whole after: the
// empty answer is a failed try, so the next try brings the file, which
// answers for every brand. No page is asked, the box says nothing of the
// archive and the price files hold the file's bars.
TEST_F(WholePageDownloadTest, AnArchiveFileAnsweredEmptyOnceIsAskedAgainAndUsed) {
    constexpr int kToday = 20261215; // a Tuesday, after the sample's last day
    constexpr int kFrom = 20261116;
    const std::vector<std::string> brands{codes[0], codes[1]};
    CArchivePriceSet year;
    for (size_t i = 0; i < brands.size(); ++i)
        for (CDate d(kFrom); d.ToInt() < kToday; d.NextBusinessDay()) {
            const double close = 300 + 100 * i + d.ToInt() % 100;
            year[brands[i]].push_back({d, close - 1, close + 2, close - 2, close, 4000.0 + i, 0});
        }
    ScratchFolder archive;
    ASSERT_TRUE(year.Save(archive.File("price.bin"), CDate(20260101), CDate(kToday)));
    const std::string gzip = GzipFile(archive.File("price.bin"));
    int calls = 0;
    server.On(FormatText("/market/archive/v2/priceyear-%d.bin", kToday),
              [&](const httplib::Request&, httplib::Response& res) {
                  res.set_content(++calls == 1 ? std::string() : gzip, "application/octet-stream");
              });

    CPriceEditor prices(host, ArchiveMarket(server, kToday));
    prices.SetDataFolder(Data());
    prices.Download(Period(kFrom, kToday - 1), Codes(brands));
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].error, "");
    EXPECT_EQ(host.jobs[0].closing, "ダウンロードまたは処理を完了しました");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(server.Targets("/quote/").empty());
    for (size_t i = 0; i < brands.size(); ++i) {
        SCOPED_TRACE(brands[i]);
        const CChart saved = Prices(brands[i]);
        ExpectOnePerDate(saved);
        for (const CDayRecord& bar : year[brands[i]]) {
            const CDayRecord* got = BarOn(saved, bar.date.ToInt());
            ASSERT_NE(got, nullptr) << bar.date.ToInt();
            EXPECT_EQ(got->open, bar.open) << bar.date.ToInt();
            EXPECT_EQ(got->close, bar.close) << bar.date.ToInt();
            EXPECT_EQ(got->volume, bar.volume) << bar.date.ToInt();
        }
    }
}

// The text of a try given up because the answer came too slowly.
const std::string kTooSlowText =
    "ダウンロード先サイトが応答をごく少しずつしか送らなかったので、受信を打ち切りました。";

// An archive whose server sends the head of the year's price file at once
// and then its body a few bytes at a time: the try ends once the stall time
// has passed and is not made again in the job. While the file arrives the
// status line names it and how much of it has come; after, the job's own
// line is back. The pages fill the period, and the closing box names the
// file and why.
TEST_F(WholePageDownloadTest, ATricklingArchiveFileIsGivenUpOncePerJobAndTheStatusLineTellsOfIt) {
    const std::string file = "priceyear-20261215.bin";
    const std::string receiving = "アーカイブファイル" + file + "をダウンロード中(3/100,000バイト)";
    std::mutex seenMutex;
    std::vector<std::string> seen; // the status line once the first piece went out
    server.Trickle("/market/archive/v2/" + file, std::string(100000, 'x'), 10, [&](size_t sent) {
        if (sent != 3) return;
        std::string status;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((status = host.lastProgress.GetStatus()) != receiving &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(status);
    });
    auto seenCount = [&] {
        std::lock_guard<std::mutex> lock(seenMutex);
        return seen.size();
    };
    ExpectArchiveMissOncePerJob(file, kTooSlowText, 1, [&](size_t job) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seenCount() < job && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            ASSERT_EQ(seen.size(), job);
            EXPECT_EQ(seen.back(), receiving);
        }
        EXPECT_EQ(host.lastProgress.GetStatus().find("アーカイブファイル"), std::string::npos)
            << host.lastProgress.GetStatus();
    });
}

// A history page that comes a few bytes at a time, or whose connection
// closes before the length its head announced, ends each try as a failed
// page does: five tries, then the download stops at that brand with the
// reason. The brand before it is saved; the brand's own file stays as it
// was, and the one after it is not asked.
TEST_F(WholePageDownloadTest, ATricklingOrCutPageEndsItsTriesAndTheDownloadStopsAtItsBrand) {
    const std::string before = codes[0], failing = codes[1], after = codes[2];
    const std::string path = "/quote/" + failing + "/history";
    std::map<int, double> closes;
    const std::string history = HistoryPage(20261116, 20261120, 700, 400, closes);
    for (const std::string& code : {before, after})
        server.Serve("/quote/" + code + "/history", history, "text/html; charset=utf-8");
    const std::string failingFile = Bytes(PricePath(failing));
    const std::string afterFile = Bytes(PricePath(after));
    const struct {
        bool trickle;
        std::string reason;
    } cases[] = {
        {true, kTooSlowText},
        {false, "ダウンロード先サイトが応答しないか、応答の途中で接続が切断されました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        if (c.trickle)
            server.Trickle(path, history, 4);
        else
            server.Cut(path, history.substr(0, 12), history.size());
        server.ClearLog();
        host.jobs.clear();
        auto market = ServerMarket(server);
        CHttpClient& client = market->History().Stock().GetClient();
        client.stallSeconds = 1;
        client.retryWait = 0;
        CPriceEditor editor(host, std::move(market));
        editor.SetDataFolder(Data());
        editor.Download(Period(20261116, 20261120), Codes({before, failing, after}));
        ASSERT_EQ(host.jobs.size(), 1u);
        const std::string error = host.jobs[0].error;
        EXPECT_EQ(error.rfind("ダウンロードに失敗したので処理を中断します。\n\n", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(Asked(path), 5u);
        EXPECT_EQ(Asked("/quote/" + after + "/history"), 0u);
        ExpectDays(before, closes, 400);
        EXPECT_EQ(Bytes(PricePath(failing)), failingFile);
        EXPECT_EQ(Bytes(PricePath(after)), afterFile);
    }
}

// A history page answered with an empty body, with a head that never ends
// or with a status line that has no code is no page: the window is asked
// again. A page that comes on a later try is taken and the job ends done
// with every served day saved; one that never comes stops the job at its
// brand, with the first window's rows fetched and the brand's file as it
// was, byte for byte: never old bars of a window beside new ones.
TEST_F(WholePageDownloadTest, AHistoryPageThatIsNoPageIsAskedAgainAndLeavesNoGap) {
    const std::string before = codes[0], failing = codes[1], after = codes[2];
    const std::string path = "/quote/" + failing + "/history";
    constexpr int kFrom = 20261102, kTo = 20261214; // two windows
    std::map<int, double> closes;
    const std::string history = HistoryPage(kFrom, kTo, 700, 400, closes);
    for (const std::string& code : {before, after})
        server.Serve("/quote/" + code + "/history", history, "text/html; charset=utf-8");
    RawServer cutHead("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", false);
    RawServer noCode("HTTP/x 404 Not Found\r\nContent-Length: 22\r\n\r\n<html>Not Found</html>",
                     false);
    const std::string failed =
        "ダウンロードに失敗したので処理を中断します。\n\n"
        "ダウンロード先サイトが応答しないか、応答の途中で接続が切断されました。";
    const struct {
        const char* what;
        const RawServer* raw; // answers the failing tries; none: an empty 200 body
        int firstFailing;     // the page's first failing request, from 1
        int failingTries;
        std::string error;
        size_t asked;
    } cases[] = {
        {"empty once", nullptr, 1, 1, "", 3},
        {"empty from the second window", nullptr, 2, 5, failed, 6},
        {"head cut", &cutHead, 2, 5, failed, 6},
        {"no code", &noCode, 2, 5, failed, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        server.On(path, [&](const httplib::Request&, httplib::Response& res) {
            ++calls;
            if (calls < c.firstFailing || calls >= c.firstFailing + c.failingTries)
                res.set_content(history, "text/html; charset=utf-8");
            else if (c.raw) {
                res.status = 302;
                res.set_header("Location", c.raw->Url());
            } else
                res.set_content("", "text/html; charset=utf-8");
        });
        server.ClearLog();
        host.jobs.clear();
        const std::string failingFile = Bytes(PricePath(failing));
        const std::string afterFile = Bytes(PricePath(after));
        DownloadPrices(Period(kFrom, kTo), {before, failing, after});
        ASSERT_EQ(host.jobs.size(), 1u);
        EXPECT_EQ(host.jobs[0].error, c.error);
        EXPECT_EQ(Asked(path), c.asked);
        ExpectDays(before, closes, 400);
        if (c.error.empty()) {
            EXPECT_EQ(host.jobs[0].closing, "ダウンロードまたは処理を完了しました");
            ExpectDays(failing, closes, 400);
            ExpectDays(after, closes, 400);
        } else {
            EXPECT_EQ(Bytes(PricePath(failing)), failingFile);
            EXPECT_EQ(Bytes(PricePath(after)), afterFile);
            EXPECT_EQ(Asked("/quote/" + after + "/history"), 0u);
        }
    }
}

// History pages sent compressed though not asked for (a server or proxy
// that compresses whatever the request says), in one encoding or two
// stacked, are read as the pages they hold: the job ends done with every
// served day of both brands saved, each window asked once. A page that is
// no whole page stops the download at its brand with its reason, the
// brand's file as it was and the brand after it not asked: one in an
// encoding that cannot be undone or that unpacks past a page's bound is
// asked once; one whose compressed stream stops short (a two-row page cut at
// half, its length true to what was sent) is asked five times, as a cut
// transfer is, and its window is never passed as done.
TEST_F(WholePageDownloadTest, HistoryPagesSentCompressedUnaskedAreRead) {
    const std::string first = codes[0], second = codes[1];
    constexpr int kFrom = 20261102, kTo = 20261214; // two windows
    std::map<int, double> closes, twoCloses;
    const std::string history = HistoryPage(kFrom, kTo, 700, 400, closes);
    const std::string twoRows = Gzip(HistoryPage(20261211, kTo, 700, 400, twoCloses));
    const std::string failed = "ダウンロードに失敗したので処理を中断します。\n\n";
    const struct {
        const char* what;
        const char* encoding;
        std::string sent;
        std::string error; // empty: read
        size_t asked;      // of the first brand's page
    } cases[] = {
        {"gzip", "gzip", Gzip(history), "", 2},
        {"br", "br", Brotli(history), "", 2},
        {"zstd", "zstd", Zstd(history), "", 2},
        {"gzip, br", "gzip, br", Brotli(Gzip(history)), "", 2},
        {"compress", "compress", history,
         failed + "ダウンロード先サイトの応答が解凍できない形式で圧縮されていました。", 1},
        {"cut at half", "gzip", twoRows.substr(0, twoRows.size() / 2),
         failed + "ダウンロード先サイトが応答しないか、応答の途中で接続が切断されました。", 5},
        {"past the bound", "gzip", GzipZeros(64u << 20),
         failed + "ダウンロード先サイトの応答が解凍するとWebページとしては大きすぎたので、"
                  "受信を打ち切りました。",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& code : {first, second})
            server.ServeEncoded("/quote/" + code + "/history", c.sent, c.encoding,
                                "text/html; charset=utf-8");
        server.ClearLog();
        host.jobs.clear();
        const std::string firstFile = Bytes(PricePath(first));
        const std::string secondFile = Bytes(PricePath(second));
        DownloadPrices(Period(kFrom, kTo), {first, second});
        ASSERT_EQ(host.jobs.size(), 1u);
        const std::string error = host.jobs[0].error;
        EXPECT_EQ(Asked("/quote/" + first + "/history"), c.asked);
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(host.jobs[0].closing, "ダウンロードまたは処理を完了しました");
            EXPECT_EQ(Asked("/quote/" + second + "/history"), 2u);
            ExpectDays(first, closes, 400);
            ExpectDays(second, closes, 400);
        } else {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_EQ(Asked("/quote/" + second + "/history"), 0u);
            EXPECT_EQ(Bytes(PricePath(first)), firstFile);
            EXPECT_EQ(Bytes(PricePath(second)), secondFile);
        }
    }
}

// Through a proxy that asks for a password (the sites' addresses are https:
// it refuses the tunnel with 407) the download stops at its first brand after
// one request, and the box names the status: the proxy's refusal is an
// answer, not a site that did not answer. No file changes.
TEST_F(WholePageDownloadTest, AProxyAskingForAPasswordStopsTheDownloadAtOnceWithItsStatus) {
    RawServer proxy("HTTP/1.1 407 Proxy Authentication Required\r\n"
                    "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n",
                    false);
    std::string address = proxy.Url();
    address.pop_back(); // no path
    const ScopedEnv https("https_proxy", address.c_str()), httpsUpper("HTTPS_PROXY", nullptr),
        all("all_proxy", nullptr), allUpper("ALL_PROXY", nullptr), none("no_proxy", nullptr),
        noneUpper("NO_PROXY", nullptr);
    const std::string first = codes[0], second = codes[1];
    std::map<int, double> closes;
    for (const std::string& code : {first, second})
        server.Serve("/quote/" + code + "/history",
                     HistoryPage(20261116, 20261120, 700, 400, closes), "text/html; charset=utf-8");
    const std::string firstFile = Bytes(PricePath(first));
    const std::string secondFile = Bytes(PricePath(second));
    DownloadPrices(Period(20261116, 20261120), {first, second});
    ASSERT_EQ(host.jobs.size(), 1u);
    const std::string error = host.jobs[0].error;
    EXPECT_EQ(error.rfind("ダウンロードに失敗したので処理を中断します。\n\n"
                          "HTTPサーバーがステータスコード407を返しました",
                          0),
              0u)
        << error;
    EXPECT_EQ(proxy.Connections(), 1);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Bytes(PricePath(first)), firstFile);
    EXPECT_EQ(Bytes(PricePath(second)), secondFile);
}

// A price download of a stock, 1001 and another stock, where 1001's page
// cannot be had: its own address gives a page without a table or does not
// answer, or the site it would be on is left out. The stock before it is
// saved; nothing is saved for 1001 or asked for the stock after it. A table
// without rows is no failure: the download goes on past 1001.
TEST_F(WholePageDownloadTest, APseudoBrandWhosePageCannotBeHadStopsTheDownloadThere) {
    const std::string before = codes[0];
    const std::string after = codes[1];
    std::string page = Utf8(u8"<table><tr><th>調整後終値*</th></tr>");
    for (CDate d(20261120); d.ToInt() >= 20261116; d.PrevDay())
        page += "<tr>" + Cell(d.Format(0)) + Cell("700") + Cell("710") + Cell("690") + Cell("705") +
                Cell("1000") + Cell("705") + "</tr>";
    page += "</table>";
    for (const std::string& code : {before, after})
        server.Serve("/quote/" + code + "/history", page, "text/html; charset=utf-8");
    ServeUtf8(server, "/moved", u8"<html><body><p>このページは移転しました</p></body></html>");
    ServeUtf8(server, "/empty", u8"<table><tbody></tbody></table>");
    const SilentPort silent;
    ASSERT_NE(silent.Port(), 0);

    const std::string failed = "ダウンロードに失敗したので処理を中断します。\n\n";
    const std::string unread = "Ranzel.confのHistoryURL_1001のページから時系列データを"
                               "読み取れませんでした。アドレスを確認してください。";
    const struct {
        std::string address; // HistoryURL_1001; empty: none, and no index data site
        std::string error;   // empty: the download goes on
    } cases[] = {
        {server.HttpsUrl("/moved"), failed + unread},
        {silent.Url(), failed + unread + "\n\nダウンロード先サイトに接続できませんでした。"},
        {"", failed + "ダウンロード先サイトのホスト名がありません(Ranzel.confのIndexDataHost)。"},
        {server.HttpsUrl("/empty"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CVariantMap& section = CSettingsDocument::GetInstance().GetSection("PrivateBrand");
        section.clear();
        if (!c.address.empty()) section.Set("HistoryURL_1001", CVariant(c.address.c_str()));
        auto market = ServerMarket(server);
        CWebSites sites = SitesOf(server);
        if (c.address.empty()) sites.indexData.clear();
        market->SetSites(sites);
        market->History().Exchange().GetClient().retryWait = 0;
        const std::string pseudoFile = Bytes(PricePath("1001"));
        const std::string afterFile = Bytes(PricePath(after));
        server.ClearLog();

        CPriceEditor editor(host, std::move(market));
        editor.SetDataFolder(Data());
        editor.Download(Period(20261116, 20261120), Codes({before, "1001", after}));
        ASSERT_FALSE(host.jobs.empty());
        EXPECT_EQ(host.jobs.back().error, c.error);

        const CDayRecord* saved = BarOn(Prices(before), 20261118);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->close, 705);
        EXPECT_EQ(Bytes(PricePath("1001")), pseudoFile);
        if (c.error.empty()) {
            ASSERT_NE(BarOn(Prices(after), 20261118), nullptr);
        } else {
            EXPECT_EQ(Bytes(PricePath(after)), afterFile);
            EXPECT_EQ(Asked("/quote/" + after + "/history"), 0u);
        }
    }
    CSettingsDocument::GetInstance().GetSection("PrivateBrand").clear();
}

// A currency code that the pseudo-brand table does not hold (1110) takes its
// QuoteURL_ key as a code of the table does: the latest-day download reads
// the page there and saves the day. Without the key it asks nothing and
// stops with a message that names the key with the code.
TEST_F(WholePageDownloadTest, ACurrencyCodeOutsideTheTableTakesItsQuoteKey) {
    ServeUtf8(server, "/try",
              u8"<b>現在値</b><i>4.25</i><b>始値</b><i>4.5</i><b>高値</b><i>4.75</i>"
              u8"<b>安値</b><i>4.125</i><p>.</p>");
    CVariantMap& section = CSettingsDocument::GetInstance().GetSection("PrivateBrand");
    for (const bool keyed : {true, false}) {
        SCOPED_TRACE(keyed ? "QuoteURL_1110 set" : "no QuoteURL_1110");
        section.clear();
        if (keyed) section.Set("QuoteURL_1110", CVariant(server.HttpsUrl("/try").c_str()));
        server.ClearLog();
        platform::fs::Remove(PricePath("1110"));
        CPriceEditor editor(host, ServerMarket(server));
        editor.SetDataFolder(Data());
        editor.Download(Period(20261215, 20261215, true), Codes({"1110"}));
        ASSERT_FALSE(host.jobs.empty());
        if (!keyed) {
            EXPECT_EQ(host.jobs.back().error,
                      "ダウンロードに失敗したので処理を中断します。\n\n"
                      "この銘柄の現在値ページのアドレスがありません(Ranzel.confのQuoteURL_1110)。");
            EXPECT_TRUE(server.Requests().empty());
            EXPECT_FALSE(platform::fs::Exists(PricePath("1110")));
            continue;
        }
        EXPECT_EQ(host.jobs.back().error, "");
        EXPECT_EQ(server.Targets(), std::vector<std::string>{"/try"});
        const CChart saved = Prices("1110");
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].date.ToInt(), 20261215);
        EXPECT_EQ(saved[0].open, 4.5);
        EXPECT_EQ(saved[0].high, 4.75);
        EXPECT_EQ(saved[0].low, 4.125);
        EXPECT_EQ(saved[0].close, 4.25);
    }
    section.clear();
}

// In the first week of a year that trades first on a Monday, the margin file
// of Wednesday January 7 holds the weeks up to Friday January 2: its header
// alone is an empty year. The pages are not asked (here they answer 404), the
// last year's weeks come from its archive and the stored weeks stay.
TEST_F(WholePageDownloadTest, AHeaderOnlyMarginFileInTheYearsFirstWeekIsAnEmptyYear) {
    constexpr int kToday = 20260107;
    const std::vector<std::string> brands{codes[0], codes[1], codes[2]};
    CArchiveMarginSet lastYear;
    std::map<std::string, CMargin> stored;
    for (size_t i = 0; i < brands.size(); ++i) {
        for (int week = 20251205; week <= 20251226; week = CDate(week).PlusDays(7).ToInt())
            lastYear[brands[i]].push_back({CDate(week), 5000.0 + i, double(week % 100)});
        stored[brands[i]] = Margins(brands[i]);
    }
    ScratchFolder archive;
    ASSERT_TRUE(lastYear.Save(archive.File("margin.bin"), CDate(20250101), CDate(20251231)));
    server.Serve("/market/archive/v2/margin-2025.bin", GzipFile(archive.File("margin.bin")));
    std::string header;
    le::PutFloat(header, 2.0f);
    le::PutInt32(header, kToday);
    server.Serve(FormatText("/market/archive/v2/marginyear-%d.bin", kToday), Gzip(header));
    auto market = ArchiveMarket(server, kToday);
    CMarginEditor margins(host, std::move(market));
    margins.SetDataFolder(Data());
    margins.Download(Period(20251201, kToday), Codes(brands));
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].error, "");
    EXPECT_EQ(host.jobs[0].closing, "ダウンロードまたは処理を完了しました"); // the archive answered
    EXPECT_EQ(Asked("/market/archive/v2/margin-2025.bin"), 1u);
    EXPECT_EQ(Asked(FormatText("/market/archive/v2/marginyear-%d.bin", kToday)), 1u);
    EXPECT_TRUE(server.Targets("/quote/").empty());
    for (const std::string& code : brands) {
        SCOPED_TRACE(code);
        const CMargin saved = Margins(code);
        ExpectOnePerDate(saved);
        std::map<int, CMarginRecord> expected;
        for (const CMarginRecord& entry : stored[code])
            expected[entry.date.ToInt()] = entry;
        for (const CMarginRecord& entry : lastYear[code])
            expected[entry.date.ToInt()] = entry;
        ASSERT_EQ(saved.size(), expected.size());
        for (const CMarginRecord& entry : saved) {
            EXPECT_EQ(entry.buy, expected.at(entry.date.ToInt()).buy) << entry.date.ToInt();
            EXPECT_EQ(entry.sell, expected.at(entry.date.ToInt()).sell) << entry.date.ToInt();
        }
    }
}

} // namespace
